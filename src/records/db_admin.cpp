/*
 * Turns CSV text into rows and loads them into the reference tables of four file kinds, with the
 * whole file inside one transaction. parseCsv splits the text into lines and fields and fixes the
 * separator from the first non-blank line. loadRows then checks an optional header against the
 * kind's column table from fileKind and checks each line's column count. It hands each line to
 * loadRow or, for meters, to loadMeters, which go through Loader to look a row up before inserting
 * it and count it as added or present. The first failure rolls everything back and comes back as a
 * message naming the line.
 */
#include "records/db_admin.h"

namespace {

// Prefixes a message with the 1-based file line, as "Строка 7: ..."; loadRows looks for this
// prefix so a message is not prefixed twice.
QString lineError(const CsvRow& row, const QString& what)
{
    return QStringLiteral("Строка %1: %2").arg(row.line).arg(what);
}

// Parses trimmed decimal text into a 64-bit integer; empty text, letters or a fraction such as
// "1.5" give false and leave value at 0.
bool toInt(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// The columns of each file kind, each by the names a header may give it, and how many
// of them a line must have at least.
struct FileKind {
    const char* what;                   // "файла рабочих мест"
    std::vector<QStringList> columns;   // first name: the one messages use
    // Columns from index `required` on are optional: a line may leave them off but never give more
    // than columns.size().
    int required;
};

// Each table is built once, on the first call. Workstations accept "name" or "computer" as their
// one column's header; plants need computer and port, with type_id and plant name optional. The
// Meters case and any unlisted value both end at the meters table.
const FileKind& fileKind(AdminTable table)
{
    static const FileKind workstations{"файла рабочих мест", {{QStringLiteral("name"), QStringLiteral("computer")}}, 1};
    static const FileKind operators{"файла операторов", {{QStringLiteral("login")}, {QStringLiteral("operating")}}, 1};
    static const FileKind plants{"файла установок",
                                 {{QStringLiteral("computer"), QStringLiteral("name")},
                                  {QStringLiteral("port")},
                                  {QStringLiteral("type_id")},
                                  {QStringLiteral("name"), QStringLiteral("plant")}},
                                 2};
    static const FileKind meters{"файла счетчиков", {{QStringLiteral("number")}, {QStringLiteral("type_id")}}, 2};
    switch (table) {
    case AdminTable::Workstations: return workstations;
    case AdminTable::Operators: return operators;
    case AdminTable::Plants: return plants;
    case AdminTable::Meters: break;
    }
    return meters;
}

// Lists the kind's columns by their first names with the optional ones bracketed; plants give
// "computer,port,[type_id],[name]".
QString columnList(const FileKind& kind)
{
    QStringList names;
    for (std::size_t i = 0; i < kind.columns.size(); ++i)
        names.append(int(i) < kind.required ? kind.columns[i].first()
                                             : QLatin1Char('[') + kind.columns[i].first() + QLatin1Char(']'));
    return names.join(QLatin1Char(','));
}

// "Строка 3, столбец 2 (operating): ..."
QString columnError(const CsvRow& row, AdminTable table, int column, const QString& what)
{
    const FileKind& kind = fileKind(table);
    // `column` is 0-based and shown 1-based; it must index kind.columns, which holds because
    // column counts are checked before any value is read.
    return QStringLiteral("Строка %1, столбец %2 (%3): %4")
        .arg(row.line)
        .arg(column + 1)
        .arg(kind.columns[std::size_t(column)].first(), what);
}

// A line whose every field is a column name of some file kind: a header, not values.
bool looksLikeHeader(const CsvRow& row)
{
    // Every field is searched among all four kinds, so a single field known to none of them, such
    // as a number, makes the line data; an empty row is never a header.
    for (const QString& field : row.fields) {
        bool known = false;
        for (AdminTable t : {AdminTable::Workstations, AdminTable::Operators, AdminTable::Plants, AdminTable::Meters})
            for (const QStringList& names : fileKind(t).columns)
                known = known || names.contains(field.trimmed().toLower());
        if (!known)
            return false;
    }
    return !row.fields.isEmpty();
}

// The header of a file of another kind (a meters file loaded as workstations, say) is
// refused: its lines would be loaded as something they are not.
DbStatus checkHeader(const CsvRow& row, AdminTable table)
{
    const FileKind& kind = fileKind(table);
    // A header fits only with an allowed number of columns, each trimmed and lower-cased name
    // belonging to the column in its position: for meters "number,type_id" fits, while a plants
    // header "name,port" fails at its first column.
    bool fits = row.fields.size() >= kind.required && row.fields.size() <= int(kind.columns.size());
    for (int i = 0; fits && i < row.fields.size(); ++i)
        fits = kind.columns[std::size_t(i)].contains(row.fields.at(i).trimmed().toLower());
    if (fits)
        return DbStatus::success();
    QStringList named;
    for (const QString& field : row.fields)
        named.append(field.trimmed());
    return DbStatus::failure(QStringLiteral("Строка %1: заголовок называет столбцы %2, а у %3 столбцы %4. "
                                            "Проверьте, тот ли это файл.")
                                 .arg(row.line)
                                 .arg(named.join(QLatin1Char(',')), QString::fromUtf8(kind.what), columnList(kind)));
}

// Each line has the kind's columns, no fewer than required and none beyond them.
DbStatus checkColumnCount(const CsvRow& row, AdminTable table)
{
    const FileKind& kind = fileKind(table);
    const int count = int(row.fields.size());
    if (count >= kind.required && count <= int(kind.columns.size()))
        return DbStatus::success();
    // Example: an operators line "ivanov,1,x" has 3 fields, more than the 2 columns, so the
    // message points at column 3; a plants line with only a computer name has 1 field, under the 2
    // required, and the message names column 2, port.
    if (count > int(kind.columns.size()))
        return DbStatus::failure(QStringLiteral("Строка %1, столбец %2: лишний столбец; у %3 столбцы %4")
                                     .arg(row.line)
                                     .arg(kind.columns.size() + 1)
                                     .arg(QString::fromUtf8(kind.what), columnList(kind)));
    return DbStatus::failure(QStringLiteral("Строка %1, столбец %2 (%3): столбца нет; у %4 столбцы %5")
                                 .arg(row.line)
                                 .arg(count + 1)
                                 .arg(kind.columns[std::size_t(count)].first(), QString::fromUtf8(kind.what),
                                      columnList(kind)));
}

class Loader {
public:
    // Holds the connection by reference, so the connection must outlive the Loader.
    explicit Loader(SqlConnection& db) : db_(db) {}

    // Runs a one-value select; the value, 0 when there is no row.
    DbOutcome<qint64> scalar(const QString& sql, const QVariantList& values)
    {
        // Parameters are declared from the values and then bound from the same list; both pair the
        // i-th name that sqlPlaceholders returns with the i-th value, so values must follow the
        // placeholders' order in the text.
        SqlStatement s(db_, QStringLiteral("admin"), sql, params(sql, values));
        bindAll(s, values);
        if (DbStatus st = s.open(); !st.ok())
            return st;
        // asInteger reads a NULL as 0.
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
        // A QString value declares a Text parameter and anything else an Integer one; a name
        // beyond the end of the list gets an invalid QVariant and so Integer.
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
    // A missing field reads as empty text, so an optional column left off is the same as one left
    // blank.
    const auto field = [&](int i) { return f.value(i).trimmed(); };
    switch (table) {
    case AdminTable::Workstations: {
        if (field(0).isEmpty())
            return DbStatus::failure(columnError(row, table, 0, QStringLiteral("не указано имя компьютера")));
        auto found = loader.scalar(QStringLiteral("SELECT COUNT(*) FROM computer WHERE name = :name"), {field(0)});
        // An existing row ends the line as present (false); a failed lookup passes its status on.
        if (!found.ok() || found.value() > 0)
            return found.ok() ? DbOutcome<bool>(false) : DbOutcome<bool>(found.status());
        if (DbStatus st = loader.execute(QStringLiteral("INSERT INTO computer(name) VALUES(:name)"), {field(0)}); !st.ok())
            return st;
        return true;
    }
    case AdminTable::Operators: {
        // Defaults to 1 when the column is absent or blank; "2" or "yes" are refused below.
        qint64 operating = 1;
        if (field(0).isEmpty())
            return DbStatus::failure(columnError(row, table, 0, QStringLiteral("не указан логин")));
        if (!field(1).isEmpty() && (!toInt(field(1), operating) || (operating != 0 && operating != 1)))
            return DbStatus::failure(columnError(row, table, 1, QStringLiteral("должно быть 0 или 1")));
        // An operator already listed in the same state, active or not, is present: an
        // inactive login is not added again at every load.
        auto found = loader.scalar(
            QStringLiteral("SELECT COUNT(*) FROM operator WHERE login = :login AND operating = :operating"),
            {field(0), operating});
        if (!found.ok() || found.value() > 0)
            return found.ok() ? DbOutcome<bool>(false) : DbOutcome<bool>(found.status());
        if (DbStatus st = loader.execute(QStringLiteral("INSERT INTO operator(login, operating) VALUES(:login, :operating)"),
                                         {field(0), operating});
            !st.ok())
            return st;
        return true;
    }
    case AdminTable::Plants: {
        // type_id is 3 when the column is absent or blank.
        qint64 type = 3;
        if (field(0).isEmpty())
            return DbStatus::failure(columnError(row, table, 0, QStringLiteral("не указано имя компьютера")));
        if (!field(2).isEmpty() && !toInt(field(2), type))
            return DbStatus::failure(columnError(row, table, 2, QStringLiteral("тип установки должен быть числом")));
        QString port = field(1);
        // "COM5", "com5" and "5" all become port 5, while "COM0" or "COMx" fail the check below.
        if (port.startsWith(QLatin1String("com"), Qt::CaseInsensitive))
            port = port.mid(3);  // the statements add the "Com" themselves
        qint64 portNumber = 0;
        if (!toInt(port, portNumber) || portNumber < 1)
            return DbStatus::failure(columnError(row, table, 1, QStringLiteral("номер порта должен быть числом от 1")));
        auto computer = loader.scalar(QStringLiteral("SELECT computer_id FROM computer WHERE name = :name"), {field(0)});
        if (!computer.ok())
            return computer.status();
        if (computer.value() == 0)
            return DbStatus::failure(columnError(
                row, table, 0, QStringLiteral("компьютер \"%1\" не описан в БД; загрузите его раньше").arg(field(0))));
        // A plant is identified by its workstation and type only, so a second line for the same
        // pair with another port or name counts as present and changes nothing.
        auto found = loader.scalar(
            QStringLiteral("SELECT COUNT(*) FROM plant WHERE computer_id = :computer_id AND type_id = :type_id"),
            {computer.value(), type});
        if (!found.ok() || found.value() > 0)
            return found.ok() ? DbOutcome<bool>(false) : DbOutcome<bool>(found.status());
        const QString name = field(3);
        // The port is bound as decimal text, so Loader declares its parameter as Text.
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
    // Meters always have both columns (required is 2), so the type must parse; an empty type
    // fails.
    const QString numbers = row.fields.value(0).trimmed();
    qint64 type = 0;
    if (!toInt(row.fields.value(1), type))
        return DbStatus::failure(
            columnError(row, AdminTable::Meters, 1, QStringLiteral("тип счетчика должен быть числом")));
    qint64 first = 0;
    qint64 last = 0;
    // The dash is searched from index 1, so a leading minus reads as a sign: "-5" is one number
    // and then fails the range check below.
    const int dash = numbers.indexOf(QLatin1Char('-'), 1);
    const bool range = dash > 0;
    if (!(range ? toInt(numbers.left(dash), first) && toInt(numbers.mid(dash + 1), last) : toInt(numbers, first)))
        return DbStatus::failure(columnError(row, AdminTable::Meters, 0,
                                             QStringLiteral("номер счетчика должен быть числом или диапазоном 100-199")));
    if (!range)
        last = first;
    // Example: "100-199" gives first 100 and last 199, 100 meters; "5-3" and "0" are refused, as
    // is any range of a million numbers or more.
    if (first < 1 || last < first || last > 2147483647 || last - first >= 1000000)
        return DbStatus::failure(
            columnError(row, AdminTable::Meters, 0, QStringLiteral("номера счетчиков вне допустимого диапазона")));
    // Each number is looked up and inserted on its own, so a partly present range adds just the
    // missing numbers and counts the rest as present.
    for (qint64 n = first; n <= last; ++n) {
        auto found = loader.scalar(QStringLiteral("SELECT COUNT(*) FROM duzezerezudu WHERE number = :number AND type_id = :type_id"),
                                   {n, type});
        // A lookup failure goes back without a line prefix, which loadRows adds.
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

// The separator the file is not using; meeting it outside quotes refuses the line.
QChar otherSeparator(QChar separator)
{
    return separator == QLatin1Char(';') ? QLatin1Char(',') : QLatin1Char(';');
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
        // The first non-blank line fixes the separator, ';' only if it has a ';' and no ',':
        // "name;port" gives ';', while "a;b,c" gives ',' and that line is then refused at its ';'.
        if (separator.isNull())
            separator = line.contains(QLatin1Char(';')) && !line.contains(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
        CsvRow row;
        row.line = i + 1;
        QString field;
        bool quoted = false;
        for (int k = 0; k < line.size(); ++k) {
            const QChar c = line.at(k);
            if (quoted) {
                // Inside quotes a doubled quote stands for one quote and a separator is plain
                // text; the closing quote does not end the field, so "ab"cd reads as abcd.
                if (c == QLatin1Char('"') && k + 1 < line.size() && line.at(k + 1) == QLatin1Char('"')) {
                    field += c;
                    ++k;
                } else if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
                // A quote opens a quoted field only when nothing but spaces precedes it, and those
                // spaces are dropped; a quote later in unquoted text is kept as a character.
                quoted = true;
                field.clear();
            } else if (c == separator) {
                row.fields.append(field);
                field.clear();
            } else if (c == otherSeparator(separator)) {
                // A line separated otherwise than the first would be read as one field.
                return DbStatus::failure(QStringLiteral("Строка %1, столбец %2: разделитель \"%3\", а столбцы "
                                                        "файла разделяет \"%4\" (по первой строке). Разделите "
                                                        "все строки одинаково или возьмите значение в кавычки.")
                                             .arg(row.line)
                                             .arg(row.fields.size() + 1)
                                             .arg(c)
                                             .arg(separator));
            } else {
                field += c;
            }
        }
        // Quotes cannot span lines because the text was split at line breaks first.
        if (quoted)
            return DbStatus::failure(QStringLiteral("Строка %1: не закрыты кавычки").arg(row.line));
        // The last field is appended even when empty, so "a," gives the two fields "a" and "".
        row.fields.append(field);
        rows.push_back(std::move(row));
    }
    return rows;
}

DbOutcome<LoadResult> loadRows(SqlConnection& db, AdminTable table, const std::vector<CsvRow>& rows)
{
    LoadResult result;
    // The transaction begins before any row is read; if it cannot begin, nothing has been written
    // and no rollback is needed.
    if (DbStatus begun = db.beginTransaction(); !begun.ok())
        return begun;
    Loader loader(db);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        // Only the first row given, the first non-blank line, can be a header; a header-like line
        // further down is loaded as data.
        if (i == 0 && looksLikeHeader(row)) {
            if (DbStatus header = checkHeader(row, table); !header.ok()) {
                db.rollback();
                return header;
            }
            continue;
        }
        // The count is checked first so that loadRow, loadMeters and columnError can index the
        // required fields and the kind's columns.
        DbStatus status = checkColumnCount(row, table);
        if (status.ok() && table == AdminTable::Meters) {
            status = loadMeters(loader, row, result);
        } else if (status.ok()) {
            const DbOutcome<bool> added = loadRow(loader, table, row);
            status = added.status();
            // The conditional selects which counter to increment: true means inserted, false means
            // already present.
            if (added.ok())
                ++(added.value() ? result.added : result.present);
        }
        if (!status.ok()) {
            db.rollback();
            // Messages from the checks and the loaders already begin with "Строка "; database
            // messages do not, and get the line prefixed here.
            return status.error().startsWith(QStringLiteral("Строка "))
                ? status
                : DbStatus::failure(lineError(row, status.error()));
        }
    }
    // A commit failure is returned as it is, without a line.
    if (DbStatus committed = db.commit(); !committed.ok())
        return committed;
    return result;
}
