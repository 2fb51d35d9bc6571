// The [Database] configuration group: defaults, the dialect from the driver or from
// the configuration, values that cannot be used, and, against a real PostgreSQL server,
// the libpq environment and ~/.pgpass filling the empty fields and a password that
// never appears in a message.
#include "pg_sql_settings.h"
#include "pg_test_server.h"
#include "records/sql_config.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

// Each text in a file of its own: QSettings caches a file it has read by its time and size.
DbOutcome<SqlSettings> fromConfig(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("Lentar-1-2-%1.conf").arg(qHash(text)));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    QSettings config(path, QSettings::IniFormat);
    return sqlSettingsFromConfig(config);
}

} // namespace

TEST(SqlConfig, DefaultsAndValues)
{
    QTemporaryDir dir;
    const auto defaults = fromConfig(dir, "Port=1\n");
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults->driver, QStringLiteral("QPSQL"));
    EXPECT_EQ(defaults->name, QStringLiteral("duzezerezudu"));
    EXPECT_EQ(defaults->port, -1);
    EXPECT_TRUE(defaults->host.isEmpty());
    EXPECT_EQ(defaults->effectiveDialect(), SqlDialect::PostgreSql);

    const auto full = fromConfig(dir, "[Database]\nDriver=qodbc\nHost=db.plant\nPort=1433\nName=Plant DB\n"
                                      "User=line\nPassword=\" s3cret \"\nOptions=SQL_ATTR_TRACE=0\n");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->driver, QStringLiteral("QODBC"));
    EXPECT_EQ(full->host, QStringLiteral("db.plant"));
    EXPECT_EQ(full->port, 1433);
    EXPECT_EQ(full->name, QStringLiteral("Plant DB"));
    EXPECT_EQ(full->user, QStringLiteral("line"));
    EXPECT_EQ(full->password, QStringLiteral(" s3cret "));
    EXPECT_EQ(full->options, QStringLiteral("SQL_ATTR_TRACE=0"));
    EXPECT_EQ(full->effectiveDialect(), SqlDialect::TransactSql);

    const auto sqlite = fromConfig(dir, "[Database]\nDriver=QSQLITE\nName=demo.sqlite\n");
    EXPECT_EQ(sqlite->effectiveDialect(), SqlDialect::Sqlite);
    // The dialect is chosen by the configuration, not by the driver.
    const auto odbcToPostgres = fromConfig(dir, "[Database]\nDriver=QODBC\nDialect=postgresql\n");
    EXPECT_EQ(odbcToPostgres->effectiveDialect(), SqlDialect::PostgreSql);
}

TEST(SqlConfig, UnusableValuesAreReportedWithTheirKey)
{
    QTemporaryDir dir;
    const struct {
        const char* text;
        const char* key;
    } cases[] = {{"[Database]\nPort=fifty\n", "Port"},
                 {"[Database]\nPort=70000\n", "Port"},
                 {"[Database]\nDialect=Oracle\n", "Dialect"},
                 // Unquoted, a comma makes a list of the value.
                 {"[Database]\nPassword=pass,word\n", "Password"}};
    for (const auto& c : cases) {
        const auto outcome = fromConfig(dir, c.text);
        ASSERT_FALSE(outcome.ok()) << c.text;
        EXPECT_TRUE(outcome.error().contains(QLatin1String(c.key))) << outcome.error().toStdString();
    }
}

TEST(SqlConfig, PostgresEnvironmentAndPgpassFillEmptyFieldsAndPasswordsStaySecret)
{
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("config_test"))) << pg.error().toStdString();
    const QString secret = QStringLiteral("Pa55-w0rd-xyzzy");
    ASSERT_TRUE(pg.psql(QStringLiteral("config_test"),
                        QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD '%1'").arg(secret)))
        << pg.error().toStdString();

    QTemporaryDir dir;
    const QString pgpass = dir.filePath(QStringLiteral("pgpass"));
    QFile pass(pgpass);
    ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
    pass.write(QStringLiteral("*:*:*:clerk:%1\n").arg(secret).toUtf8());
    pass.close();
    pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    ScopedEnv env;
    env.set("PGHOST", pg.socketDir().toUtf8());
    env.set("PGPORT", QByteArray::number(pg.port()));
    env.set("PGUSER", "clerk");
    env.set("PGPASSFILE", pgpass.toUtf8());

    // Host, port, user and password from the environment and the password file.
    const auto settings = fromConfig(dir, "[Database]\nDriver=QPSQL\nName=config_test\n");
    ASSERT_TRUE(settings.ok());
    {
        SqlConnection db(settings.value());
        const DbStatus opened = db.open();
        EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
    }

    // A wrong password in the file: refused, and the message does not carry it.
    const auto wrong = fromConfig(dir, "[Database]\nDriver=QPSQL\nName=config_test\nPassword=Wr0ng-xyzzy-secret\n");
    ASSERT_TRUE(wrong.ok());
    SqlConnection db(wrong.value());
    const DbStatus refused = db.open();
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().contains(QStringLiteral("Wr0ng"))) << refused.error().toStdString();
    EXPECT_FALSE(refused.error().contains(secret)) << refused.error().toStdString();
    EXPECT_TRUE(refused.error().contains(QStringLiteral("clerk"))) << refused.error().toStdString();
}

TEST(SqlConfig, QuotedValuesKeepTheirSemicolonsCommasAndBraces)
{
    // As the README shows them: unquoted, ';' would start a comment and ',' a list.
    QTemporaryDir dir;
    const auto odbc = fromConfig(dir, "[Database]\nDriver=QODBC\n"
                                      "Name=\"DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.plant;DATABASE=Duzezerezudu\"\n"
                                      "User=line3\nPassword=\"pw;DATABASE=postgres,}x\"\n");
    ASSERT_TRUE(odbc.ok()) << odbc.error().toStdString();
    EXPECT_EQ(odbc->name, QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.plant;DATABASE=Duzezerezudu"));
    EXPECT_EQ(odbc->password, QStringLiteral("pw;DATABASE=postgres,}x"));
    const auto escaped = fromConfig(dir, "[Database]\nPassword=\"a\\\"b\\\\c\"\n");
    ASSERT_TRUE(escaped.ok());
    EXPECT_EQ(escaped->password, QStringLiteral("a\"b\\c"));
}
