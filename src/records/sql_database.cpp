#include "records/sql_database.h"
#include "records/hidden_passwords.h"
#include "records/missing_driver.h"
#include "records/odbc_connection.h"
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The engine's message, every password in it hidden: a driver may quote the
// connection string it was given.
QString engineMessage(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (!database.isEmpty())
        return withPasswordsHidden(database);
    return withPasswordsHidden(driver.isEmpty() ? error.text().trimmed() : driver);
}

DbStatus failureOf(const QSqlError& error)
{
    return DbStatus::failure(engineMessage(error), error.nativeErrorCode());
}

QString uniqueConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("lentar-sql-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Booleans go to the engine as 1/0: SQL Server's bit, SQLite's integers and the 0/1
// columns of the PostgreSQL schema all take them, as they take the literal 0 that the
// reject statements write.
//
// Date-times are the workstation's wall-clock time, and the columns hold them without
// a zone: they go as that wall-clock text. Handed over as a date-time, the PostgreSQL
// driver would send the instant in UTC with a zone, which the server turns into its
// session's wall clock. SQL Server's driver sends the date and time fields as they are.
QVariant boundValue(const DbParam& param, SqlDialect dialect)
{
    if (param.type == DbType::DateTime && dialect != SqlDialect::TransactSql && !param.isNull()) {
        const QDateTime wallClock = param.value.toDateTime();
        return QVariant(wallClock.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
                        + wallClock.time().toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    if (param.type != DbType::Boolean)
        return param.value;
    if (param.isNull())
        return QVariant(QMetaType::fromType<int>());
    // PostgreSQL takes a quoted '1' into a boolean column (many plants declare their
    // flags so) as well as into a smallint one; an integer it refuses for a boolean.
    if (dialect == SqlDialect::PostgreSql)
        return QVariant(param.value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return QVariant(param.value.toBool() ? 1 : 0);
}

// The SET statements that give a PostgreSQL session the workstation's zone, most exact
// first: its zone name, then its current offset from UTC (which misses the next
// daylight-saving switch, but keeps the clock right today).
QStringList sessionZoneStatements()
{
    QStringList statements;
    QByteArray id = qgetenv("TZ");
    if (id.startsWith(':'))
        id = id.mid(1);
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        id = QTimeZone::systemTimeZoneId();
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_/+-]+$"));
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id) && plainName.match(QString::fromLatin1(id)).hasMatch())
        statements.append(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(id)));
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    statements.append(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                          .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                          .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                          .arg(minutes % 60, 2, 10, QLatin1Char('0')));
    return statements;
}

} // namespace

SqlConnection::SqlConnection(SqlSettings settings)
    : settings_(std::move(settings)), connectionName_(uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(settings_.driver, connectionName_);
    if (!settings_.host.isEmpty())
        db.setHostName(settings_.host);
    if (settings_.port > 0)
        db.setPort(settings_.port);
    if (settings_.driver == QLatin1String("QODBC")) {
        // The user name and the password go into the connection string, quoted.
        const DbOutcome<QString> name =
            qodbcDatabaseName(odbcConnectionString(settings_.name, settings_.user, settings_.password));
        if (name.ok())
            db.setDatabaseName(name.value());
        else
            unusable_ = name.error();
    } else {
        db.setDatabaseName(settings_.name);
        if (!settings_.user.isEmpty())
            db.setUserName(settings_.user);
        if (!settings_.password.isEmpty())
            db.setPassword(settings_.password);
    }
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
        return DbStatus::failure(missingDriverMessage(
            settings_.driver,
            buildTreeInstallScript(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString())));
    if (db.isOpen())
        return DbStatus::success();
    if (!unusable_.isEmpty())
        return DbStatus::failure(unusable_);
    prepared_.clear();
    inTransaction_ = false;
    if (!db.open())
        return failureOf(db.lastError());
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // SQLite checks foreign keys only when each connection asks for it.
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
            return failureOf(pragma.lastError());
    }
    if (dialect() == SqlDialect::PostgreSql) {
        // getdate() (LOCALTIMESTAMP) and the server-stamped date_operation are the
        // session's wall clock: the workstation's, not the server's, whatever zone the
        // server runs in. Meters, the window and the records all use that clock.
        QSqlQuery zone(db);
        QString refused;
        bool set = false;
        for (const QString& statement : sessionZoneStatements()) {
            if ((set = zone.exec(statement)))
                break;
            refused = engineMessage(zone.lastError());
        }
        if (!set) {
            db.close();
            return DbStatus::failure(
                QStringLiteral("Сервер БД не принял часовой пояс рабочего места: %1").arg(refused));
        }
    }
    return DbStatus::success();
}

void SqlConnection::close()
{
    inTransaction_ = false;
    prepared_.clear();  // prepared on the session that ends here
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
}

QSqlQuery* SqlConnection::preparedQuery(const QString& sql, QString& error, bool* reused)
{
    // SQLite prepares locally in microseconds, and its driver keeps the column layout
    // of the first run: a query kept over a schema change (a column added to a view
    // read with "SELECT *") would be read with the old layout. It is prepared anew each time.
    const bool keep = database().driverName() != QLatin1String("QSQLITE");
    if (auto found = prepared_.find(sql); found != prepared_.end()) {
        if (keep) {
            if (reused)
                *reused = true;
            return found->second.get();
        }
        prepared_.erase(found);
    }
    if (reused)
        *reused = false;
    if (!keep) {
        // Another connection (an administrator's) may have changed the schema since this
        // one last read it. SQLite would then prepare against the schema it remembers and,
        // on the first step, prepare again with other columns than the driver made room
        // for. Reading the schema table first makes this connection take the new schema.
        QSqlQuery refresh(database());
        refresh.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    auto query = std::make_unique<QSqlQuery>(database());
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        error = engineMessage(query->lastError());
        return nullptr;
    }
    return prepared_.emplace(sql, std::move(query)).first->second.get();
}

void SqlConnection::forgetPrepared(const QString& sql)
{
    prepared_.erase(sql);
}

void SqlConnection::forgetPrepared()
{
    prepared_.clear();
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
        return failureOf(db.lastError());
    inTransaction_ = true;
    return DbStatus::success();
}

DbStatus SqlConnection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        return failureOf(db.lastError());
    inTransaction_ = false;
    return DbStatus::success();
}

DbStatus SqlConnection::rollback()
{
    inTransaction_ = false;  // a failed rollback leaves nothing to go on with either
    QSqlDatabase db = database();
    if (!db.rollback())
        return failureOf(db.lastError());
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
        while (end < text.size() && isSqlIdentifierChar(text.at(end)))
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

bool isStalePreparedStatement(const DbStatus& status)
{
    // PostgreSQL: "cached plan must not change result type" (0A000), or a prepared
    // statement the session no longer knows (26000).
    return (status.code() == QLatin1String("0A000") && status.error().contains(QLatin1String("cached plan")))
        || status.code() == QLatin1String("26000");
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
    bool reused = false;
    const DbStatus status = runPrepared(sql, keepRows, reused);
    if (status.ok() || !reused)
        return status;
    // A statement prepared earlier in this session may have gone stale: after a column
    // was added to a table or a view was made anew, the server refuses its old plan
    // until the program would be restarted. It is dropped and prepared afresh, once.
    // Inside a transaction the failure has spoiled the transaction: inTransaction runs
    // the whole work again instead.
    connection_.forgetPrepared(sql);
    if (connection_.inTransaction())
        return status;
    return runPrepared(sql, keepRows, reused);
}

DbStatus SqlStatement::runPrepared(const QString& sql, bool keepRows, bool& reused)
{
    QString prepareError;
    QSqlQuery* prepared = connection_.preparedQuery(sql, prepareError, &reused);
    if (!prepared)
        return DbStatus::failure(prepareError);
    QSqlQuery& query = *prepared;
    // The query is used again by the next run of the same text: done with it on every path.
    const auto finished = qScopeGuard([&query] { query.finish(); });
    for (const QString& placeholder : sqlPlaceholders(sql)) {
        const DbParam* param = params_.find(placeholder);
        if (!param)
            return DbStatus::failure(QStringLiteral("%1: параметр %2 не объявлен").arg(name_, placeholder));
        query.bindValue(QLatin1Char(':') + placeholder, boundValue(*param, connection_.dialect()));
    }
    if (!query.exec())
        return failureOf(query.lastError());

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
            return failureOf(query.lastError());
        rows_ = std::move(rows);
        open_ = true;
    }
    return DbStatus::success();
}
