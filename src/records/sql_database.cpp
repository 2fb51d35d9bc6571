#include "records/sql_database.h"
#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>

namespace {

QString engineMessage(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (!database.isEmpty())
        return database;
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

QString uniqueConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("lentar-sql-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Booleans go to the engine as 1/0: SQL Server's bit, SQLite's integers and the 0/1
// columns of the PostgreSQL schema all take them, as they take the literal 0 that the
// reject statements write.
QVariant boundValue(const DbParam& param)
{
    if (param.type != DbType::Boolean)
        return param.value;
    if (param.isNull())
        return QVariant(QMetaType::fromType<int>());
    return QVariant(param.value.toBool() ? 1 : 0);
}

} // namespace

SqlConnection::SqlConnection(SqlSettings settings)
    : settings_(std::move(settings)), connectionName_(uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(settings_.driver, connectionName_);
    db.setDatabaseName(settings_.name);
    if (!settings_.host.isEmpty())
        db.setHostName(settings_.host);
    if (settings_.port > 0)
        db.setPort(settings_.port);
    if (!settings_.user.isEmpty())
        db.setUserName(settings_.user);
    if (!settings_.password.isEmpty())
        db.setPassword(settings_.password);
    if (!settings_.options.isEmpty())
        db.setConnectOptions(settings_.options);
}

SqlConnection::~SqlConnection()
{
    prepared_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase SqlConnection::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

DbStatus SqlConnection::open()
{
    QSqlDatabase db = database();
    if (!db.isValid())
        return DbStatus::failure(QStringLiteral("Драйвер БД %1 не установлен. Установите его (scripts/install-deps.sh) "
                                                "или укажите другой в настройках [Database] Driver.")
                                     .arg(settings_.driver));
    if (db.isOpen())
        return DbStatus::success();
    prepared_.clear();
    if (!db.open())
        return DbStatus::failure(engineMessage(db.lastError()));
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // SQLite checks foreign keys only when each connection asks for it.
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
            return DbStatus::failure(engineMessage(pragma.lastError()));
    }
    return DbStatus::success();
}

void SqlConnection::close()
{
    prepared_.clear();  // prepared on the session that ends here
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
}

QSqlQuery* SqlConnection::preparedQuery(const QString& sql, QString& error)
{
    if (auto found = prepared_.find(sql); found != prepared_.end())
        return found->second.get();
    auto query = std::make_unique<QSqlQuery>(database());
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        error = engineMessage(query->lastError());
        return nullptr;
    }
    return prepared_.emplace(sql, std::move(query)).first->second.get();
}

bool SqlConnection::isOpen() const
{
    return database().isOpen();
}

DbStatus SqlConnection::beginTransaction()
{
    if (DbStatus opened = open(); !opened.ok())
        return opened;
    QSqlDatabase db = database();
    if (!db.transaction())
        return DbStatus::failure(engineMessage(db.lastError()));
    return DbStatus::success();
}

DbStatus SqlConnection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        return DbStatus::failure(engineMessage(db.lastError()));
    return DbStatus::success();
}

DbStatus SqlConnection::rollback()
{
    QSqlDatabase db = database();
    if (!db.rollback())
        return DbStatus::failure(engineMessage(db.lastError()));
    return DbStatus::success();
}

QStringList sqlPlaceholders(const QString& text)
{
    QStringList names;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char(':')) {
            ++i;  // a "::" cast
            continue;
        }
        int end = i + 1;
        while (end < text.size() && isIdentifierChar(text.at(end)))
            ++end;
        if (end > i + 1) {
            const QString name = text.mid(i + 1, end - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
            i = end - 1;
        }
    }
    return names;
}

SqlStatement::SqlStatement(SqlConnection& connection, QString name, QString text, DbParams params)
    : connection_(connection), name_(std::move(name)), text_(std::move(text)), params_(std::move(params))
{
}

DbStatus SqlStatement::open()
{
    return run(translatedText(), true);
}

DbStatus SqlStatement::execute()
{
    return run(translatedText(), false);
}

DbOutcome<qint64> SqlStatement::insertReturningId(const QString& idColumn)
{
    const QString sql = insertReturningIdSql(translatedText(), idColumn, connection_.dialect());
    if (sql.isEmpty())
        return DbStatus::failure(QStringLiteral("%1: номер %2 новой строки не может быть прочитан").arg(name_, idColumn));
    const DbStatus status = run(sql, true);
    if (!status.ok())
        return status;
    const DbField id = rows_.first(0);
    const bool found = rows_.recordCount() == 1 && !id.isNull();
    close();
    if (!found)
        return DbStatus::failure(QStringLiteral("%1: сервер не вернул %2 новой строки").arg(name_, idColumn));
    return id.asInteger();
}

void SqlStatement::close()
{
    rows_ = DbRows();
    open_ = false;
}

DbStatus SqlStatement::run(const QString& sql, bool keepRows)
{
    close();
    if (DbStatus opened = connection_.open(); !opened.ok())
        return opened;

    QString prepareError;
    QSqlQuery* prepared = connection_.preparedQuery(sql, prepareError);
    if (!prepared)
        return DbStatus::failure(prepareError);
    QSqlQuery& query = *prepared;
    // The query is used again by the next run of the same text: done with it on every path.
    const auto finished = qScopeGuard([&query] { query.finish(); });
    for (const QString& placeholder : sqlPlaceholders(sql)) {
        const DbParam* param = params_.find(placeholder);
        if (!param)
            return DbStatus::failure(QStringLiteral("%1: параметр %2 не объявлен").arg(name_, placeholder));
        query.bindValue(QLatin1Char(':') + placeholder, boundValue(*param));
    }
    if (!query.exec())
        return DbStatus::failure(engineMessage(query.lastError()));

    if (keepRows) {
        const QSqlRecord record = query.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns.append(record.fieldName(i));
        DbRows rows(columns);
        while (query.next()) {
            QVariantList values;
            values.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                values.append(query.value(i));
            rows.append(std::move(values));
        }
        if (query.lastError().isValid())
            return DbStatus::failure(engineMessage(query.lastError()));
        rows_ = std::move(rows);
        open_ = true;
    }
    return DbStatus::success();
}
