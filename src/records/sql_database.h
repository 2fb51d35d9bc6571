#pragma once
// The production database through Qt SQL (QPSQL, QSQLITE, QODBC): a connection that
// opens on first use without a login dialog and stays open, transactions, and named
// statements whose ":name" parameters are always bound, never pasted into the text.
#include "records/db_outcome.h"
#include "records/db_params.h"
#include "records/db_rows.h"
#include "records/sql_dialect.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <unordered_map>
#include <QString>
#include <QStringList>

struct SqlSettings {
    QString driver = QStringLiteral("QPSQL");
    QString host;
    int port = -1;  // -1: the driver's default
    QString name = QStringLiteral("duzezerezudu");
    QString user;
    QString password;
    QString options;
    // The SQL the server speaks; unset: the driver's (dialectForDriver). A plant that
    // reaches PostgreSQL through QODBC sets PostgreSql here.
    std::optional<SqlDialect> dialect;

    SqlDialect effectiveDialect() const { return dialect.value_or(dialectForDriver(driver)); }
};

class SqlConnection {
public:
    explicit SqlConnection(SqlSettings settings);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens the connection unless it is open already.
    DbStatus open();
    void close();
    bool isOpen() const;

    DbStatus beginTransaction();
    DbStatus commit();
    DbStatus rollback();

    QSqlDatabase database() const;
    const SqlSettings& settings() const { return settings_; }

    // The query for `sql`, prepared once per session and kept until close() (on SQLite
    // prepared anew each time, see there): a statement
    // run again sends only its values, not its text (one round trip instead of three on
    // PostgreSQL). Null, with the engine's message in `error`, when it cannot be prepared.
    // `reused`, when given, tells whether the query was prepared before this call.
    QSqlQuery* preparedQuery(const QString& sql, QString& error, bool* reused = nullptr);
    // Drops the prepared query of `sql` (or every one): the next run prepares it anew.
    void forgetPrepared(const QString& sql);
    void forgetPrepared();
    // Between beginTransaction() and commit() or rollback().
    bool inTransaction() const { return inTransaction_; }
    SqlDialect dialect() const { return settings_.effectiveDialect(); }

private:
    SqlSettings settings_;
    QString connectionName_;
    QString unusable_;  // why these settings cannot be opened; empty when they can
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> prepared_;
    bool inTransaction_ = false;
};

// A failure of a statement prepared earlier in the session whose plan the server no
// longer accepts (a table or view changed under it): worth running once more after
// preparing it again.
bool isStalePreparedStatement(const DbStatus& status);

// The ":name" placeholders of a statement text, in order of first use. Quoted texts
// and PostgreSQL casts ("::") are skipped.
QStringList sqlPlaceholders(const QString& text);

// A named statement. Its text is Transact-SQL; it is translated for the connection's
// dialect (translateSql) each time it runs. Parameters are bound, never pasted in;
// Boolean parameters are bound as 1/0, as the statements also write literal 0s into
// the same columns (on PostgreSQL as the texts '1'/'0', which a smallint and a boolean
// column both take). Date-time parameters are bound as wall-clock time without zone.
class SqlStatement {
public:
    SqlStatement(SqlConnection& connection, QString name, QString text, DbParams params = {});

    const QString& name() const { return name_; }
    const QString& text() const { return text_; }
    DbParams& params() { return params_; }
    const DbParams& params() const { return params_; }
    // Every parameter NULL.
    void clearParams() { params_.clear(); }
    bool setParam(const QString& name, const QVariant& value) { return params_.set(name, value); }

    // Runs a select and keeps its rows until close().
    DbStatus open();
    // Runs an insert, update or delete.
    DbStatus execute();
    // Runs an insert of one row and gives the value of `idColumn` the server assigned to
    // it (RETURNING / OUTPUT INSERTED, per dialect): the row's own id even while other
    // workstations insert at the same time. The statement keeps no rows afterwards.
    DbOutcome<qint64> insertReturningId(const QString& idColumn);
    // The text as it goes to this connection's engine.
    QString translatedText() const { return translateSql(text_, connection_.dialect()); }
    void close();
    bool isOpen() const { return open_; }

    int recordCount() const { return rows_.recordCount(); }
    // Fields of the first row.
    DbField field(const QString& column) const { return rows_.first(column); }
    DbField field(int position) const { return rows_.first(position); }
    const DbRows& rows() const { return rows_; }

private:
    DbStatus run(const QString& sql, bool keepRows);
    DbStatus runPrepared(const QString& sql, bool keepRows, bool& reused);

    SqlConnection& connection_;
    QString name_;
    QString text_;
    DbParams params_;
    DbRows rows_;
    bool open_ = false;
};
