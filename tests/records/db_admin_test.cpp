// Loading the plant's reference rows from CSV (SQLite and a real PostgreSQL server),
// and the lentar-db command itself on a SQLite file.
#include "pg_sql_settings.h"
#include "pg_test_server.h"
#include "records/db_admin.h"
#include "records/sql_schema.h"
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test runs once per SQL dialect against a fresh database connection, with helpers that load
// CSV text into a table and read query results back as text.
class AdminLoad : public ::testing::TestWithParam<SqlDialect> {
protected:
    QTemporaryDir dir;
    // Owned by the fixture and made anew for each test; every helper below works through it.
    std::unique_ptr<SqlConnection> db;

    void SetUp() override
    {
        // PostgreSQL tests use the shared test server and a database named admin_test; an ASSERT
        // here stops the test when the server is not running or the database cannot be made, and
        // prints the server's error.
        if (GetParam() == SqlDialect::PostgreSql) {
            PgTestServer& pg = testPostgres();
            ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
            ASSERT_TRUE(pg.createDatabase(QStringLiteral("admin_test"))) << pg.error().toStdString();
            db = std::make_unique<SqlConnection>(pgTestSettings(pg, QStringLiteral("admin_test")));
            // The PostgreSQL branch returns here, so createProductionSchema below runs only for
            // SQLite.
            return;
        }
        SqlSettings settings;
        settings.driver = QStringLiteral("QSQLITE");
        // The SQLite file lives in the fixture's temporary directory, so every test starts from a
        // new, empty file.
        settings.name = dir.filePath(QStringLiteral("duzezerezudu.sqlite"));
        db = std::make_unique<SqlConnection>(settings);
        ASSERT_TRUE(createProductionSchema(*db).ok());
    }
    // Parses the CSV text first and returns its error unchanged, so a malformed file never reaches
    // loadRows; otherwise loadRows reports how many rows were added and how many were already
    // present.
    DbOutcome<LoadResult> load(AdminTable table, const char* csv)
    {
        const auto rows = parseCsv(QString::fromUtf8(csv));
        if (!rows.ok())
            return rows.status();
        return loadRows(*db, table, rows.value());
    }
    // Runs a query and flattens its result for comparison: the fields of a row are joined by '|'
    // and the rows by a newline, so two rows of login and operating read "ivanov|1\npetrov|0".
    QString rows(const char* sql)
    {
        SqlStatement s(*db, QStringLiteral("read"), QLatin1String(sql));
        // EXPECT rather than ASSERT, since this helper returns a value; the failing SQL is printed
        // with the message.
        EXPECT_TRUE(s.open().ok()) << sql;
        QStringList out;
        for (int r = 0; r < s.rows().recordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < s.rows().columns().size(); ++c)
                fields.append(s.rows().field(r, c).asText());
            out.append(fields.join(QLatin1Char('|')));
        }
        return out.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_P(AdminLoad, LoadsEveryTableAndSkipsWhatIsThere)
{
    auto ws = load(AdminTable::Workstations, "name\nws-1\n\n\"line 2; east\"\n");
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    EXPECT_EQ(ws->added, 2);
    // The semicolon on the header line sets the separator; sidorov has no operating column, and
    // the rows checked below show him stored as 1.
    auto ops = load(AdminTable::Operators, "login;operating\nivanov;1\npetrov;0\nsidorov\n");
    ASSERT_TRUE(ops.ok()) << ops.error().toStdString();
    EXPECT_EQ(ops->added, 3);
    // Plants name their workstation by computer name, which is matched to the rows loaded above;
    // the expected rows show COM3 stored as port 3, and the first line's missing type_id and name
    // come back as 3 and empty.
    auto plants = load(AdminTable::Plants, "computer,port,type_id,name\nws-1,COM3\n\"line 2; east\",12,3,Участок 2\n");
    ASSERT_TRUE(plants.ok()) << plants.error().toStdString();
    EXPECT_EQ(plants->added, 2);
    // A range counts both ends: 12340-12349 is 10 meters, and 100 makes 11.
    auto meters = load(AdminTable::Meters, "number,type_id\n12340-12349,8\n100,6\n");
    ASSERT_TRUE(meters.ok()) << meters.error().toStdString();
    EXPECT_EQ(meters->added, 11);

    EXPECT_EQ(rows("SELECT name FROM computer ORDER BY computer_id"), QStringLiteral("ws-1\nline 2; east"));
    EXPECT_EQ(rows("SELECT login, operating FROM operator ORDER BY person_id"),
              QStringLiteral("ivanov|1\npetrov|0\nsidorov|1"));
    EXPECT_EQ(rows("SELECT c.name, p.port, p.type_id, p.name FROM plant p JOIN computer c USING (computer_id) "
                   "ORDER BY plant_id"),
              QStringLiteral("ws-1|3|3|\nline 2; east|12|3|Участок 2"));
    EXPECT_EQ(rows("SELECT COUNT(*), MIN(number), MAX(number) FROM electrometer WHERE type_id = 8"),
              QStringLiteral("10|12340|12349"));

    // Loading a file again after it grew adds only the new rows.
    meters = load(AdminTable::Meters, "12340-12351,8\n");
    // 12340-12351 covers 12 numbers: the 10 from the first load count as present and only 12350
    // and 12351 are added; this text has no header line and is still read as number,type_id.
    ASSERT_TRUE(meters.ok());
    EXPECT_EQ(meters->added, 2);
    EXPECT_EQ(meters->present, 10);
}

TEST_P(AdminLoad, ABadLineLoadsNothingAndIsNamed)
{
    // One workstation is loaded first, so plant lines naming ws-1 can pass and the final counts
    // show that failed loads removed nothing.
    ASSERT_TRUE(load(AdminTable::Workstations, "ws-1\n").ok());
    // Each case gives the table, the CSV text and the prefix the error must start with, which
    // names the first bad line.
    const struct {
        AdminTable table;
        const char* csv;
        const char* line;
    } cases[] = {
        {AdminTable::Plants, "ws-1,3\nws-404,4\n", "Строка 2"},          // unknown workstation
        {AdminTable::Plants, "ws-1,COMx\n", "Строка 1"},                 // port not a number
        {AdminTable::Meters, "12345,8\n12346,eight\n", "Строка 2"},      // type not a number
        {AdminTable::Meters, "200-100,8\n", "Строка 1"},                  // range backwards
        {AdminTable::Operators, "ivanov,1\nivanov,1\nx,2\n", "Строка 3"},  // operating not 0/1
        {AdminTable::Workstations, "ws-2\n\"unclosed\n", "Строка 2"},
    };
    // The lines before the bad one are valid, yet the counts after the loop show that none of them
    // were kept.
    for (const auto& c : cases) {
        const auto loaded = load(c.table, c.csv);
        ASSERT_FALSE(loaded.ok()) << c.csv;
        EXPECT_TRUE(loaded.error().startsWith(QString::fromUtf8(c.line))) << loaded.error().toStdString();
    }
    // Good lines of a failing file, such as ws-2 or the first ivanov, are not kept: every table is
    // as it was before the loop, with only the one workstation.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM plant"), QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM duzezerezudu"), QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM operator"), QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM computer"), QStringLiteral("1"));
}

// A wrong file is refused before any row is written, and the error names both the line and the
// column, adding the column's name where the loader knows it.
TEST_P(AdminLoad, WrongFilesAreRefusedWholeWithTheLineAndColumn)
{
    ASSERT_TRUE(load(AdminTable::Workstations, "ws-1\n").ok());
    const struct {
        const char* what;
        AdminTable table;
        const char* csv;
        const char* message;
    } cases[] = {
        {"a meters file loaded as workstations", AdminTable::Workstations, "number,type_id\n100,8\n",
         "Строка 1: заголовок называет столбцы number,type_id, а у файла рабочих мест столбцы name."},
        {"meters without a header loaded as workstations", AdminTable::Workstations, "100,8\n",
         "Строка 1, столбец 2: лишний столбец"},
        {"a line with an extra column", AdminTable::Meters, "100,8\n101,8,x\n", "Строка 2, столбец 3: лишний столбец"},
        {"a line short of a column", AdminTable::Plants, "ws-1,3\nws-1\n", "Строка 2, столбец 2 (port): столбца нет"},
        {"a later line with the other separator", AdminTable::Operators, "ivanov\npetrov;0\n",
         "Строка 2, столбец 1: разделитель \";\", а столбцы файла разделяет \",\""},
        {"both separators on the first line", AdminTable::Operators, "ivanov,1;x\n", "Строка 1, столбец 2: разделитель"},
        {"operating neither 0 nor 1", AdminTable::Operators, "ivanov,1\nx,2\n", "Строка 2, столбец 2 (operating)"},
        {"a meter type that is no number", AdminTable::Meters, "12345,8\n12346,eight\n", "Строка 2, столбец 2 (type_id)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto loaded = load(c.table, c.csv);
        // ASSERT stops at the first case that loads unexpectedly, so later cases never run against
        // changed tables.
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().startsWith(QString::fromUtf8(c.message))) << loaded.error().toStdString();
    }
    // The loop must leave every table as it was: only the one workstation loaded above.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM computer"), QStringLiteral("1"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM operator"), QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM duzezerezudu"), QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM plant"), QStringLiteral("0"));
}

// Loading the same operators twice must add nothing, including petrov, whose operating is 0, and
// must leave the stored flags as they were.
TEST_P(AdminLoad, InactiveLoginsAreNotAddedAgainAtTheNextLoad)
{
    const char* file = "login;operating\nivanov;1\npetrov;0\n";
    ASSERT_TRUE(load(AdminTable::Operators, file).ok());
    const auto again = load(AdminTable::Operators, file);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    // Both logins are counted as present on the second load, whatever their operating value.
    EXPECT_EQ(again->added, 0);
    EXPECT_EQ(again->present, 2);
    EXPECT_EQ(rows("SELECT login, operating FROM operator ORDER BY person_id"), QStringLiteral("ivanov|1\npetrov|0"));
}

// Every TEST_P runs on both engines; the lambda names each instantiation through sqlDialectName,
// so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, AdminLoad, ::testing::Values(SqlDialect::Sqlite, SqlDialect::PostgreSql),
                         [](const auto& info) { return sqlDialectName(info.param).toStdString(); });

#ifdef LENTAR_DB_COMMAND
namespace {

// Runs lentar-db; its exit status (-1 for a crash), and what it printed in `out`.
int run(const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    // Merged channels put both standard output and standard error into `out`.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(LENTAR_DB_COMMAND), args);
    // Waits at most 60 seconds for the command to end.
    p.waitForFinished(60000);
    if (out)
        *out = p.readAll();
    // A crash gives -1, so callers can tell it from any exit code the command returns.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Same as above, with the output decoded from the local 8-bit encoding for tests that compare
// text.
int run(const QStringList& args, QString* out)
{
    QByteArray bytes;
    const int status = run(args, &bytes);
    *out = QString::fromLocal8Bit(bytes);
    return status;
}

// A configuration file whose [Database] is the SQLite file `database`.
QString sqliteConfig(const QTemporaryDir& dir, const QString& database)
{
    const QString conf = dir.filePath(QStringLiteral("Lentar-1-2.conf"));
    // Opening for writing creates the file or empties it, so QSettings starts from an empty
    // configuration.
    QFile(conf).open(QIODevice::WriteOnly);
    // QSettings writes the two values to disk when config is destroyed at the end of this
    // function, before the caller hands the path to lentar-db.
    QSettings config(conf, QSettings::IniFormat);
    config.setValue(QStringLiteral("Database/Driver"), QStringLiteral("QSQLITE"));
    config.setValue(QStringLiteral("Database/Name"), database);
    return conf;
}

} // namespace

// Runs the built command on a SQLite file: --help must name load-meters, init must create the
// tables, and load-meters must add the five meters 5000-5004 from the CSV file.
TEST(AdminCommand, CreatesTheTablesAndLoadsAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.sqlite"));
    const QString conf = sqliteConfig(dir, file);
    QFile csv(dir.filePath(QStringLiteral("meters.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("number,type_id\n5000-5004,8\n");
    csv.close();

    QString out;
    EXPECT_EQ(run({QStringLiteral("--help")}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("load-meters"))) << out.toStdString();
    // init runs before any load, since the loads need the tables it creates.
    ASSERT_EQ(run({QStringLiteral("--config"), conf, QStringLiteral("init")}, &out), 0) << out.toStdString();
    ASSERT_EQ(run({QStringLiteral("--config"), conf, QStringLiteral("load-meters"), csv.fileName()}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("5 added"))) << out.toStdString();
    // A second init refuses: the tables are there.
    EXPECT_NE(run({QStringLiteral("--config"), conf, QStringLiteral("init")}, &out), 0);
    // A subcommand the command does not know fails with a nonzero status.
    EXPECT_NE(run({QStringLiteral("--config"), conf, QStringLiteral("load-nothing"), csv.fileName()}, &out), 0);

    // The count is read through a separate connection to the same file, so it checks what
    // lentar-db stored rather than what it printed.
    SqlSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.name = file;
    SqlConnection db(settings);
    SqlStatement count(db, QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) FROM electrometer WHERE type_id = 8"));
    ASSERT_TRUE(count.open().ok());
    EXPECT_EQ(count.field(0).asInteger(), 5);
}

// Text taken from the CSV contents, from a file name and from the command line must come back with
// every control character written as a \x escape.
TEST(AdminCommand, ControlCharactersFromItsInputAreEscapedInWhatItPrints)
{
    QTemporaryDir dir;
    const QString conf = sqliteConfig(dir, dir.filePath(QStringLiteral("db.sqlite")));
    ASSERT_EQ(run({QStringLiteral("--config"), conf, QStringLiteral("init")}), 0);
    // A computer name that clears the screen and rings the bell, in a message that
    // quotes it; a file name that turns the text red, in the success line.
    QFile plants(dir.filePath(QStringLiteral("plants.csv")));
    ASSERT_TRUE(plants.open(QIODevice::WriteOnly));
    // The literal is split after \x9b because a \x escape takes every hex digit that follows, and
    // \x9b1 would be a single escape; the expected output shows the two-byte sequence before it as
    // \x9b.
    plants.write("computer,port\n\x1b[2J\x07ws\xc2\x9b" "1,3\n");
    plants.close();
    // The file name itself holds an escape sequence, which must appear escaped in the success
    // line.
    QFile meters(dir.filePath(QStringLiteral("meters\x1b[31m.csv")));
    ASSERT_TRUE(meters.open(QIODevice::WriteOnly));
    meters.write("number,type_id\n5000,8\n");
    meters.close();

    QByteArray out;
    // The plants load fails, and its error message quotes the computer name with each control
    // character escaped.
    EXPECT_NE(run({QStringLiteral("--config"), conf, QStringLiteral("load-plants"), plants.fileName()}, &out), 0);
    EXPECT_TRUE(out.contains("\\x1b[2J\\x07ws\\x9b1")) << out.toStdString();
    ASSERT_EQ(run({QStringLiteral("--config"), conf, QStringLiteral("load-meters"), meters.fileName()}, &out), 0);
    EXPECT_TRUE(out.contains("meters\\x1b[31m.csv: 1 added")) << out.toStdString();
    // An unknown subcommand is echoed back in its error, escaped in the same way.
    ASSERT_NE(run({QStringLiteral("--config"), conf, QStringLiteral("load-\x1b]0;title\x07")}, &out), 0);
    EXPECT_TRUE(out.contains("load-\\x1b]0;title\\x07")) << out.toStdString();
    // Scans every byte of the last run's output: only a newline may be below 0x20, and the cast to
    // unsigned char keeps bytes of UTF-8 text, which are 0x80 or more, from reading as negative.
    for (const char c : out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "control byte " << int(c) << " in " << out.toStdString();
}
#endif
