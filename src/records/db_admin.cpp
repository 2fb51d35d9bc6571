#include "records/db_admin.h"

namespace {

QString lineError(const CsvRow& row, const QString& what)
{
    return QStringLiteral("Строка %1: %2").arg(row.line).arg(what);
}

bool toInt(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// A first line that names columns instead of giving values.
bool isHeader(const CsvRow& row, AdminTable table)
{
    if (row.fields.isEmpty())
        return false;
    const QString first = row.fields.first().trimmed().toLower();
    switch (table) {
    case AdminTable::Workstations: return first == QLatin1String("name") || first == QLatin1String("computer");
    case AdminTable::Operators: return first == QLatin1String("login");
    case AdminTable::Plants: return first == QLatin1String("computer") || first == QLatin1String("name");
    case AdminTable::Meters: return first == QLatin1String("number");
    }
    return false;
}

class Loader {
public:
    explicit Loader(SqlConnection& db) : db_(db) {}

    // Runs a one-value select; the value, 0 when there is no row.
    DbOutcome<qint64> scalar(const QString& sql, const QVariantList& values)
    {
        SqlStatement s(db_, QStringLiteral("admin"), sql, params(sql, values));
        bindAll(s, values);
        if (DbStatus st = s.open(); !st.ok())
            return st;
        return s.field(0).asInteger();
    }
    DbStatus execute(const QString& sql, const QVariantList& values)
    {
        SqlStatement s(db_, QStringLiteral("admin"), sql, params(sql, values));
        bindAll(s, values);
        return s.execute();
    }

private:
    static DbParams params(const QString& sql, const QVariantList& values)
    {
        DbParams p;
        const QStringList names = sqlPlaceholders(sql);
        for (int i = 0; i < names.size(); ++i)
            p.declare(names.at(i), values.value(i).metaType().id() == QMetaType::QString ? DbType::Text : DbType::Integer);
        return p;
    }
    static void bindAll(SqlStatement& s, const QVariantList& values)
    {
        const QStringList names = sqlPlaceholders(s.text());
        for (int i = 0; i < names.size(); ++i)
            s.setParam(names.at(i), values.value(i));
    }
    SqlConnection& db_;
};

DbOutcome<bool> loadRow(Loader& loader, AdminTable table, const CsvRow& row)
{
    const QStringList& f = row.fields;
    const auto field = [&](int i) { return f.value(i).trimmed(); };
    switch (table) {
    case AdminTable::Workstations: {
        if (field(0).isEmpty())
            return DbStatus::failure(lineError(row, QStringLiteral("не указано имя компьютера")));
        auto found = loader.scalar(QStringLiteral("SELECT COUNT(*) FROM computer WHERE name = :name"), {field(0)});
        if (!found.ok() || found.value() > 0)
            return found.ok() ? DbOutcome<bool>(false) : DbOutcome<bool>(found.status());
        if (DbStatus st = loader.execute(QStringLiteral("INSERT INTO computer(name) VALUES(:name)"), {field(0)}); !st.ok())
            return st;
        return true;
    }
    case AdminTable::Operators: {
        qint64 operating = 1;
        if (field(0).isEmpty())
            return DbStatus::failure(lineError(row, QStringLiteral("не указан логин")));
        if (!field(1).isEmpty() && (!toInt(field(1), operating) || (operating != 0 && operating != 1)))
            return DbStatus::failure(lineError(row, QStringLiteral("operating должно быть 0 или 1")));
        if (operating == 1) {
            auto found = loader.scalar(
                QStringLiteral("SELECT COUNT(*) FROM operator WHERE login = :login AND operating = 1"), {field(0)});
            if (!found.ok() || found.value() > 0)
                return found.ok() ? DbOutcome<bool>(false) : DbOutcome<bool>(found.status());
        }
        if (DbStatus st = loader.execute(QStringLiteral("INSERT INTO operator(login, operating) VALUES(:login, :operating)"),
                                         {field(0), operating});
            !st.ok())
            return st;
        return true;
    }
    case AdminTable::Plants: {
        qint64 type = 3;
        if (field(0).isEmpty())
            return DbStatus::failure(lineError(row, QStringLiteral("не указано имя компьютера")));
        if (!field(2).isEmpty() && !toInt(field(2), type))
            return DbStatus::failure(lineError(row, QStringLiteral("тип установки должен быть числом")));
        QString port = field(1);
        if (port.startsWith(QLatin1String("com"), Qt::CaseInsensitive))
            port = port.mid(3);  // the statements add the "Com" themselves
        qint64 portNumber = 0;
        if (!toInt(port, portNumber) || portNumber < 1)
            return DbStatus::failure(lineError(row, QStringLiteral("номер порта должен быть числом от 1")));
        auto computer = loader.scalar(QStringLiteral("SELECT computer_id FROM computer WHERE name = :name"), {field(0)});
        if (!computer.ok())
            return computer.status();
        if (computer.value() == 0)
            return DbStatus::failure(
                lineError(row, QStringLiteral("компьютер \"%1\" не описан в БД; загрузите его раньше").arg(field(0))));
        auto found = loader.scalar(
            QStringLiteral("SELECT COUNT(*) FROM plant WHERE computer_id = :computer_id AND type_id = :type_id"),
            {computer.value(), type});
        if (!found.ok() || found.value() > 0)
            return found.ok() ? DbOutcome<bool>(false) : DbOutcome<bool>(found.status());
        const QString name = field(3);
        DbStatus st = name.isEmpty()
            ? loader.execute(QStringLiteral("INSERT INTO plant(computer_id, type_id, port) VALUES(:computer_id, :type_id, :port)"),
                             {computer.value(), type, QString::number(portNumber)})
            : loader.execute(QStringLiteral("INSERT INTO plant(computer_id, type_id, port, name) "
                                            "VALUES(:computer_id, :type_id, :port, :name)"),
                             {computer.value(), type, QString::number(portNumber), name});
        if (!st.ok())
            return st;
        return true;
    }
    case AdminTable::Meters:
        break;
    }
    return false;
}

// Meters: "number,type" or "first-last,type"; counts added rows into `result`.
DbStatus loadMeters(Loader& loader, const CsvRow& row, LoadResult& result)
{
    const QString numbers = row.fields.value(0).trimmed();
    qint64 type = 0;
    if (!toInt(row.fields.value(1), type))
        return DbStatus::failure(lineError(row, QStringLiteral("тип счетчика (type_id) должен быть числом")));
    qint64 first = 0;
    qint64 last = 0;
    const int dash = numbers.indexOf(QLatin1Char('-'), 1);
    const bool range = dash > 0;
    if (!(range ? toInt(numbers.left(dash), first) && toInt(numbers.mid(dash + 1), last) : toInt(numbers, first)))
        return DbStatus::failure(lineError(row, QStringLiteral("номер счетчика должен быть числом или диапазоном 100-199")));
    if (!range)
        last = first;
    if (first < 1 || last < first || last > 2147483647 || last - first >= 1000000)
        return DbStatus::failure(lineError(row, QStringLiteral("номера счетчиков вне допустимого диапазона")));
    for (qint64 n = first; n <= last; ++n) {
        auto found = loader.scalar(QStringLiteral("SELECT COUNT(*) FROM duzezerezudu WHERE number = :number AND type_id = :type_id"),
                                   {n, type});
        if (!found.ok())
            return found.status();
        if (found.value() > 0) {
            ++result.present;
            continue;
        }
        if (DbStatus st = loader.execute(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(:number, :type_id)"),
                                         {n, type});
            !st.ok())
            return DbStatus::failure(lineError(row, st.error()));
        ++result.added;
    }
    return DbStatus::success();
}

} // namespace

DbOutcome<std::vector<CsvRow>> parseCsv(const QString& text)
{
    std::vector<CsvRow> rows;
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    QChar separator;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        if (separator.isNull())
            separator = line.contains(QLatin1Char(';')) && !line.contains(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
        CsvRow row;
        row.line = i + 1;
        QString field;
        bool quoted = false;
        for (int k = 0; k < line.size(); ++k) {
            const QChar c = line.at(k);
            if (quoted) {
                if (c == QLatin1Char('"') && k + 1 < line.size() && line.at(k + 1) == QLatin1Char('"')) {
                    field += c;
                    ++k;
                } else if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
                quoted = true;
                field.clear();
            } else if (c == separator) {
                row.fields.append(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (quoted)
            return DbStatus::failure(QStringLiteral("Строка %1: не закрыты кавычки").arg(row.line));
        row.fields.append(field);
        rows.push_back(std::move(row));
    }
    return rows;
}

DbOutcome<LoadResult> loadRows(SqlConnection& db, AdminTable table, const std::vector<CsvRow>& rows)
{
    LoadResult result;
    if (DbStatus begun = db.beginTransaction(); !begun.ok())
        return begun;
    Loader loader(db);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        if (i == 0 && isHeader(row, table))
            continue;
        DbStatus status = DbStatus::success();
        if (table == AdminTable::Meters) {
            status = loadMeters(loader, row, result);
        } else {
            const DbOutcome<bool> added = loadRow(loader, table, row);
            status = added.status();
            if (added.ok())
                ++(added.value() ? result.added : result.present);
        }
        if (!status.ok()) {
            db.rollback();
            return status.error().startsWith(QLatin1String("Строка"))
                ? status
                : DbStatus::failure(lineError(row, status.error()));
        }
    }
    if (DbStatus committed = db.commit(); !committed.ok())
        return committed;
    return result;
}
