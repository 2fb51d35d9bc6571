// The QODBC path for real: Debian's psqlODBC driver against the test PostgreSQL server,
// by a connection string or a data source, with a driver list of the test's own
// (ODBCSYSINI), so nothing of the machine's ODBC set-up is used or changed. The dialect
// is chosen by the configuration: PostgreSql here, since the server behind the driver
// is PostgreSQL; a plant whose server is SQL Server keeps the default TransactSql.
#include "pg_test_server.h"
#include "records/sql_config.h"
#include "records/sql_database.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Looks for the psqlODBC Unicode library in the x86-64 and ARM64 multiarch directories, then the
// plain one. It returns the first path that exists, or an empty string when none does; SetUp
// treats an empty result as a missing package.
QString psqlOdbcDriver()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const QString path = QLatin1String(dir) + QStringLiteral("/psqlodbcw.so");
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// The driver list (and the data sources) of the test program. The driver manager
// reads ODBCSYSINI once per process, so one directory serves every test.
const QTemporaryDir& odbcIniDir()
{
    // Function-local statics are created once, on the first call, and the directory lasts until
    // the program exits. The ini files written into it therefore stay readable by the driver
    // manager for every test.
    static const QTemporaryDir dir;
    // Runs once. It writes the driver entry LentarPostgreSQL, which the connection strings and the
    // data source refer to, pointing at the library found above with both logs off. Only after
    // that does it set ODBCSYSINI, so the variable is in place before any QODBC connection opens.
    // If the file cannot be opened, the variable is never set and the EXPECT below fails on every
    // call.
    static const bool written = [] {
        QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[LentarPostgreSQL]\nDriver=%1\nDebug=0\nCommLog=0\n").arg(psqlOdbcDriver()).toUtf8());
        qputenv("ODBCSYSINI", dir.path().toUtf8());
        return true;
    }();
    // ASSERT_* cannot be used in a function that returns a value. A failed write therefore marks
    // the current test failed but still hands back the directory.
    EXPECT_TRUE(written);
    return dir;
}

// Each test gets its own temporary directory for configuration files, while the ODBC ini directory
// is shared by all tests in the process.
class OdbcToPostgres : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        // Stops the test with install advice when the library is absent, instead of letting the
        // connection fail with a less telling error. Calling odbcIniDir here makes sure ODBCSYSINI
        // is set before any test opens a connection.
        ASSERT_FALSE(psqlOdbcDriver().isEmpty()) << "odbc-postgresql is not installed; run scripts/install-deps.sh";
        odbcIniDir();
    }

    // The settings as a workstation's [Database] group would give them.
    SqlSettings settings(PgTestServer& pg, const QString& database, const char* dialect)
    {
        // Writes the [Database] group to a real INI file and reads it back through
        // sqlSettingsFromConfig, so the settings pass through the same parsing a workstation's do.
        // Name is a full connection string whose DRIVER= is the test's own driver entry, with the
        // server's socket directory given as Servername. A null dialect leaves the Dialect key
        // out, so the default for QODBC applies.
        const QString conf = dir.filePath(QStringLiteral("Lentar-1-2.conf"));
        QSettings config(conf, QSettings::IniFormat);
        config.beginGroup(QStringLiteral("Database"));
        config.setValue(QStringLiteral("Driver"), QStringLiteral("QODBC"));
        config.setValue(QStringLiteral("Name"), QStringLiteral("DRIVER={LentarPostgreSQL};Servername=%1;Port=%2;Database=%3")
                                                    .arg(pg.socketDir())
                                                    .arg(pg.port())
                                                    .arg(database));
        config.setValue(QStringLiteral("User"), pg.superuser());
        if (dialect)
            config.setValue(QStringLiteral("Dialect"), QLatin1String(dialect));
        config.endGroup();
        config.sync();
        const auto outcome = sqlSettingsFromConfig(config);
        // EXPECT rather than ASSERT, because this helper returns a value.
        EXPECT_TRUE(outcome.ok());
        return outcome.value();
    }
};

} // namespace

// Seeds one computer, operator, plant and meter, then runs the programming statements through
// QODBC with the PostgreSql dialect. It looks the meter up, inserts an operation and its settings
// row in one transaction, and runs both reject statements. Finally it reads the rows back with
// psql to check that each value kept its type and text through the driver.
TEST_F(OdbcToPostgres, ProgrammingAndRejectStatementsGoThrough)
{
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("odbc_test"))) << pg.error().toStdString();
    ASSERT_TRUE(pg.psql(QStringLiteral("odbc_test"),
                        QStringLiteral("INSERT INTO computer(name) VALUES('ws-1');"
                                       "INSERT INTO operator(login) VALUES('ivanov');"
                                       "INSERT INTO plant(computer_id, type_id, port) VALUES(1, 3, '3');"
                                       "INSERT INTO duzezerezudu(number, type_id) VALUES(12345, 8);")))
        << pg.error().toStdString();

    SqlConnection db(settings(pg, QStringLiteral("odbc_test"), "PostgreSql"));
    ASSERT_EQ(db.dialect(), SqlDialect::PostgreSql);
    const DbStatus opened = db.open();
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();

    // Named :placeholders each carry a declared type. The seeded meter, number 12345 of type 8, is
    // the only row, so its id is 1.
    SqlStatement check(db, QStringLiteral("QueryCheckNumber"),
                       QStringLiteral("SELECT * FROM electrometer\nWHERE number = :number\nAND type_id = :type_id"),
                       {{"number", DbType::Integer}, {"type_id", DbType::Integer}});
    check.setParam(QStringLiteral("number"), 12345);
    check.setParam(QStringLiteral("type_id"), 8);
    ASSERT_TRUE(check.open().ok());
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.field(QStringLiteral("electro_id")).asInteger(), 1);

    ASSERT_TRUE(db.beginTransaction().ok());
    SqlStatement operation(db, QStringLiteral("QueryOperation"),
                           QStringLiteral("INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)\n"
                                          "VALUES(:type_id,:electro_id,:plant_id,:person_id,:success)"),
                           {{"type_id", DbType::Integer}, {"electro_id", DbType::Integer}, {"plant_id", DbType::Integer},
                            {"person_id", DbType::Integer}, {"success", DbType::Boolean}});
    // The four integer ids are bound in a loop. Each 1 is the single seeded row of its table, and
    // type 3 is the operation type the reject query below selects on.
    for (const auto& [name, value] : {std::pair{"type_id", 3}, {"electro_id", 1}, {"plant_id", 1}, {"person_id", 1}})
        operation.setParam(QLatin1String(name), value);
    operation.setParam(QStringLiteral("success"), true);
    // The generated key of the new operation is needed by the settings row and by both reject
    // statements.
    const DbOutcome<qint64> id = operation.insertReturningId(QStringLiteral("operation_id"));
    ASSERT_TRUE(id.ok()) << id.error().toStdString();

    SqlStatement settingsRow(db, QStringLiteral("QueryIns"),
                             QStringLiteral("INSERT INTO set_lentar_dm(operation_id,version,date_time,summer,t_1_c,"
                                            "zone_0,time_0,secperday)\n"
                                            "VALUES(:operation_id,:version,:date_time,:summer,:t_1_c,:zone_0,:time_0,"
                                            ":secperday)"),
                             {{"operation_id", DbType::Integer}, {"version", DbType::Text}, {"date_time", DbType::DateTime},
                              {"summer", DbType::Boolean}, {"t_1_c", DbType::Float}, {"zone_0", DbType::Integer},
                              {"time_0", DbType::Time}, {"secperday", DbType::Float}});
    settingsRow.setParam(QStringLiteral("operation_id"), id.value());
    settingsRow.setParam(QStringLiteral("version"), QStringLiteral("4.10"));
    settingsRow.setParam(QStringLiteral("date_time"), QDateTime(QDate(2026, 3, 1), QTime(7, 8, 9)));
    settingsRow.setParam(QStringLiteral("summer"), false);
    settingsRow.setParam(QStringLiteral("t_1_c"), 1234.5);
    settingsRow.setParam(QStringLiteral("zone_0"), 2);
    settingsRow.setParam(QStringLiteral("time_0"), QTime(7, 30));
    // secperday stays NULL.
    const DbStatus inserted = settingsRow.execute();
    ASSERT_TRUE(inserted.ok()) << inserted.error().toStdString();
    ASSERT_TRUE(db.commit().ok());

    // The reject statements, translated, through the driver.
    SqlStatement today(db, QStringLiteral("QuerySelect"),
                       QStringLiteral("SELECT MAX(operation_id) FROM operation\nWHERE electro_id = :electro_id\n"
                                      "AND DATEDIFF(DAY,date_operation,getdate()) = 0\nAND type_id = 3"),
                       {{"electro_id", DbType::Integer}});
    // The query is Transact-SQL (DATEDIFF, getdate). With the PostgreSql dialect it must be
    // translated before it reaches the server, and it has to find the operation just inserted as
    // today's latest of type 3.
    today.setParam(QStringLiteral("electro_id"), 1);
    ASSERT_TRUE(today.open().ok());
    EXPECT_EQ(today.field(0).asInteger(), id.value());
    SqlStatement fail(db, QStringLiteral("QueryFail"),
                      QStringLiteral("UPDATE operation SET success = 0\nWHERE operation_id = :operation_id"),
                      {{"operation_id", DbType::Integer}});
    // Marks the programming rejected, so the read-back expects success 0 although it was inserted
    // as true.
    fail.setParam(QStringLiteral("operation_id"), id.value());
    ASSERT_TRUE(fail.execute().ok());

    // Read back by an independent client.
    QString rows;
    ASSERT_TRUE(pg.psql(QStringLiteral("odbc_test"),
                        QStringLiteral("SELECT o.success, s.version, s.date_time, s.summer, s.t_1_c, s.zone_0, s.time_0, "
                                       "s.secperday IS NULL FROM operation o JOIN set_lentar_dm s USING (operation_id)"),
                        &rows))
        << pg.error().toStdString();
    // The columns come back separated by | in select order: success 0 after the reject, then the
    // version text and the timestamp to the second. Next come summer 0, the float 1234.5
    // unrounded, zone 2, and the time with seconds added. The last column is t, because secperday
    // was never bound and stayed NULL.
    EXPECT_EQ(rows.trimmed(), QStringLiteral("0|4.10|2026-03-01 07:08:09|0|1234.5|2|07:30:00|t"));
}

TEST_F(OdbcToPostgres, TransactSqlGoesThroughUntranslated)
{
    // With the default dialect of QODBC the statements reach the server as written: a
    // SQL Server runs them; PostgreSQL refuses the Transact-SQL function and says so.
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("odbc_tsql"))) << pg.error().toStdString();
    SqlConnection db(settings(pg, QStringLiteral("odbc_tsql"), nullptr));
    // No Dialect key was written, so the QODBC connection takes TransactSql and passes statements
    // on as written.
    ASSERT_EQ(db.dialect(), SqlDialect::TransactSql);
    SqlStatement time(db, QStringLiteral("QueryTime"), QStringLiteral("SELECT getdate()"));
    const DbStatus refused = time.open();
    ASSERT_FALSE(refused.ok());
    // The refusal has to mention getdate, which shows the server's own error text reaches the
    // caller.
    EXPECT_TRUE(refused.error().contains(QStringLiteral("getdate"))) << refused.error().toStdString();
    SqlStatement count(db, QStringLiteral("QueryDoubleNumber"),
                       QStringLiteral("SELECT COUNT(*) FROM set_dm\nWHERE plm_number = :number"), {{"number", DbType::Integer}});
    count.setParam(QStringLiteral("number"), 12345);
    // The same connection still runs a plain statement after the refusal. set_dm is empty in a new
    // database, so the count is 0.
    ASSERT_TRUE(count.open().ok());
    EXPECT_EQ(count.field(0).asInteger(), 0);
}

// Creates a role with a known password and connects first with a wrong one, whose text must not
// appear in the error. It then connects with the right one, which must open.
TEST_F(OdbcToPostgres, ARefusedLoginDoesNotShowThePassword)
{
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("odbc_login"))) << pg.error().toStdString();
    ASSERT_TRUE(pg.psql(QStringLiteral("odbc_login"),
                        QStringLiteral("DROP ROLE IF EXISTS odbc_clerk; CREATE ROLE odbc_clerk LOGIN PASSWORD 'right-one'")))
        << pg.error().toStdString();
    SqlSettings wrong = settings(pg, QStringLiteral("odbc_login"), "PostgreSql");
    wrong.user = QStringLiteral("odbc_clerk");
    wrong.password = QStringLiteral("Wr0ng-xyzzy-secret");
    SqlConnection db(wrong);
    const DbStatus refused = db.open();
    ASSERT_FALSE(refused.ok());
    // Only the distinctive prefix is searched for, so any echo of the password that starts with it
    // fails the test.
    EXPECT_FALSE(refused.error().contains(QStringLiteral("Wr0ng"))) << refused.error().toStdString();

    // The copy keeps every other setting, so the two attempts differ only in the password.
    SqlSettings right = wrong;
    right.password = QStringLiteral("right-one");
    SqlConnection ok(right);
    const DbStatus opened = ok.open();
    EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
}

TEST_F(OdbcToPostgres, APasswordWithSemicolonsAndBracesReachesTheDriverWhole)
{
    // The password would add attributes of its own if pasted in unquoted: it names
    // another database. Written as an administrator writes the file, quoted.
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("odbc_quoted"))) << pg.error().toStdString();
    // The role's password holds a semicolon, an equals sign and a closing brace, the characters
    // that would end or extend an unquoted attribute in a connection string.
    ASSERT_TRUE(pg.psql(QStringLiteral("odbc_quoted"),
                        QStringLiteral("DROP ROLE IF EXISTS odbc_quoted_clerk; "
                                       "CREATE ROLE odbc_quoted_clerk LOGIN PASSWORD 'pw;DATABASE=postgres}x'")))
        << pg.error().toStdString();
    // The same server as a data source of the test's own, for a connection by DSN.
    QFile dsn(odbcIniDir().filePath(QStringLiteral("odbc.ini")));
    // Writes odbc.ini beside odbcinst.ini in the shared ODBCSYSINI directory, defining the data
    // source LentarPlant through the test's own driver entry, before any connection names it.
    ASSERT_TRUE(dsn.open(QIODevice::WriteOnly));
    dsn.write(QStringLiteral("[LentarPlant]\nDriver=LentarPostgreSQL\nServername=%1\nPort=%2\nDatabase=odbc_quoted\n")
                  .arg(pg.socketDir())
                  .arg(pg.port())
                  .toUtf8());
    dsn.close();

    // Two Name values are tried: a full connection string, quoted in the INI file, and the bare
    // data source name.
    const QByteArray byString = QStringLiteral("Name=\"DRIVER={LentarPostgreSQL};Servername=%1;Port=%2;Database=odbc_quoted\"\n")
                                    .arg(pg.socketDir())
                                    .arg(pg.port())
                                    .toUtf8();
    for (const QByteArray& name : {byString, QByteArray("Name=LentarPlant\n")}) {
        SCOPED_TRACE(name.toStdString());
        // qHash of the Name line gives each pass its own file, so the two configurations never
        // share one.
        const QString conf = dir.filePath(QStringLiteral("quoted-%1.conf").arg(qHash(name)));
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The password is written in double quotes, as an administrator writes it.
        file.write("[Database]\nDriver=QODBC\nDialect=PostgreSql\n" + name
                   + "User=odbc_quoted_clerk\nPassword=\"pw;DATABASE=postgres}x\"\n");
        file.close();
        QSettings config(conf, QSettings::IniFormat);
        const auto settings = sqlSettingsFromConfig(config);
        ASSERT_TRUE(settings.ok()) << settings.error().toStdString();

        SqlConnection db(settings.value());
        const DbStatus opened = db.open();
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        SqlStatement where(db, QStringLiteral("where"), QStringLiteral("SELECT current_database(), current_user"));
        ASSERT_TRUE(where.open().ok());
        // Landing in odbc_quoted as the right user shows the password reached the driver as one
        // value. Its DATABASE=postgres did not replace the Database attribute, and the login
        // succeeded.
        EXPECT_EQ(where.field(0).asText(), QStringLiteral("odbc_quoted"));
        EXPECT_EQ(where.field(1).asText(), QStringLiteral("odbc_quoted_clerk"));
    }
}
