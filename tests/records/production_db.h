#pragma once
// A fresh production database for one test, on SQLite (a temporary file) or on the test
// program's real PostgreSQL server, holding the shipped schema, with helpers that seed
// and read rows the way a plant's administrator or an independent report would.
#include "pg_sql_settings.h"
#include "pg_test_server.h"
#include "records/sql_database.h"
#include "records/sql_schema.h"
#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLocale>
#include <gtest/gtest.h>

// The workstation's regional settings in these tests: the plant's Russian desktop.
inline const QLocale Russian(QLocale::Russian, QLocale::Russia);
#include <memory>

enum class Engine { Sqlite, Postgres };

inline std::string engineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

class ProductionDb {
public:
    // The database named after the running test; a failure is reported and leaves
    // `db` null.
    explicit ProductionDb(Engine engine)
    {
        SqlSettings settings;
        if (engine == Engine::Sqlite) {
            settings.driver = QStringLiteral("QSQLITE");
            settings.dialect = SqlDialect::Sqlite;
            settings.name = dir.filePath(QStringLiteral("duzezerezudu.sqlite"));
        } else {
            PgTestServer& server = testPostgres();
            const QString name = databaseName();
            if (!server.isRunning() || !server.createDatabase(name)) {
                ADD_FAILURE() << "PostgreSQL: " << server.error().toStdString();
                return;
            }
            settings = pgTestSettings(server, name);
        }
        settings_ = settings;
        db = std::make_unique<SqlConnection>(settings);
        if (engine == Engine::Sqlite) {
            const DbStatus created = createProductionSchema(*db);
            if (!created.ok()) {
                ADD_FAILURE() << "schema: " << created.error().toStdString();
                db.reset();
            }
        }
    }

    // Another workstation's connection to the same database.
    std::unique_ptr<SqlConnection> another() const { return std::make_unique<SqlConnection>(settings_); }

    // Runs a statement; its rows, or a failure of the test.
    DbRows rows(const QString& sql, DbParams params = {}, std::initializer_list<std::pair<const char*, QVariant>> values = {})
    {
        SqlStatement q(*db, QStringLiteral("check"), sql, std::move(params));
        for (const auto& [name, value] : values)
            q.setParam(QLatin1String(name), value);
        const DbStatus status = q.open();
        EXPECT_TRUE(status.ok()) << sql.toStdString() << ": " << status.error().toStdString();
        return q.rows();
    }
    qint64 value(const QString& sql) { return rows(sql).first(0).asInteger(); }
    void exec(const QString& sql)
    {
        SqlStatement q(*db, QStringLiteral("seed"), sql);
        const DbStatus status = q.execute();
        ASSERT_TRUE(status.ok()) << sql.toStdString() << ": " << status.error().toStdString();
    }
    // Inserts a row and gives its key.
    qint64 insert(const QString& sql, const char* key)
    {
        SqlStatement q(*db, QStringLiteral("seed"), sql);
        const DbOutcome<qint64> id = q.insertReturningId(QLatin1String(key));
        EXPECT_TRUE(id.ok()) << sql.toStdString() << ": " << id.error().toStdString();
        return id.ok() ? id.value() : 0;
    }

    qint64 computer(const QString& name)
    {
        return insert(QStringLiteral("INSERT INTO computer(name) VALUES('%1')").arg(name), "computer_id");
    }
    qint64 person(const QString& login, int operating = 1)
    {
        return insert(QStringLiteral("INSERT INTO operator(login, operating) VALUES('%1', %2)").arg(login).arg(operating),
                      "person_id");
    }
    qint64 plant(qint64 computerId, const QString& port, int typeId = 3)
    {
        return insert(QStringLiteral("INSERT INTO plant(computer_id, type_id, port) VALUES(%1, %2, '%3')")
                          .arg(computerId)
                          .arg(typeId)
                          .arg(port),
                      "plant_id");
    }
    // Runs `sql` as it stands on `connection` (this database's by default), not prepared
    // (PostgreSQL prepares no DDL), as an administrator's tool does.
    DbStatus runAsIs(const QString& sql, SqlConnection* connection = nullptr)
    {
        SqlConnection& on = connection ? *connection : *db;
        if (DbStatus opened = on.open(); !opened.ok())
            return opened;
        QSqlQuery query(on.database());
        if (!query.exec(sql))
            return DbStatus::failure(query.lastError().text());
        return DbStatus::success();
    }
    // An administrator's statements on a connection of their own.
    void administer(const QStringList& statements)
    {
        const std::unique_ptr<SqlConnection> admin = another();
        for (const QString& sql : statements) {
            const DbStatus done = runAsIs(sql, admin.get());
            ASSERT_TRUE(done.ok()) << sql.toStdString() << ": " << done.error().toStdString();
        }
    }

    qint64 meter(qint64 number, int typeId = 8)
    {
        return insert(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(%1, %2)").arg(number).arg(typeId),
                      "electro_id");
    }

    QTemporaryDir dir;
    std::unique_ptr<SqlConnection> db;

private:
    // One database per test, named after it (the server belongs to this test program).
    static QString databaseName()
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const QByteArray full = QByteArray(test->test_suite_name()) + '.' + test->name();
        return QStringLiteral("production_%1")
            .arg(QString::fromLatin1(QCryptographicHash::hash(full, QCryptographicHash::Md5).toHex()));
    }
    SqlSettings settings_;
};
