#pragma once
// The production database through Qt SQL (QPSQL, QSQLITE, QODBC): a connection that
// opens on first use without a login dialog and stays open, transactions, and named
// statements whose ":name" parameters are always bound, never pasted into the text.
#include "records/db_outcome.h"
#include "records/db_params.h"
#include "records/db_rows.h"
#include <QSqlDatabase>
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

private:
    SqlSettings settings_;
    QString connectionName_;
};

// The ":name" placeholders of a statement text, in order of first use. Quoted texts
// and PostgreSQL casts ("::") are skipped.
QStringList sqlPlaceholders(const QString& text);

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
    void close();
    bool isOpen() const { return open_; }

    int recordCount() const { return rows_.recordCount(); }
    // Fields of the first row.
    DbField field(const QString& column) const { return rows_.first(column); }
    DbField field(int position) const { return rows_.first(position); }
    const DbRows& rows() const { return rows_; }

private:
    DbStatus run(bool keepRows);

    SqlConnection& connection_;
    QString name_;
    QString text_;
    DbParams params_;
    DbRows rows_;
    bool open_ = false;
};
