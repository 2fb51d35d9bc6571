// lentar-db's CSV reader and loader: a file as an administrator might make it by hand
// (wrong kind, extra columns, mixed separators, broken quotes), loaded into a fresh
// SQLite production database. The first byte picks the kind of file.
//
// Oracles: a refusal always names its line ("Строка N") and leaves the database
// empty; read rows have rising line numbers and at least one field; a loaded file
// added exactly the rows it reports, each with the columns its kind allows.
#include "fuzz_support.h"
#include "records/db_admin.h"
#include "records/sql_schema.h"
#include <QCoreApplication>

namespace {

qint64 count(SqlConnection& db, const char* table)
{
    SqlStatement s(db, QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    FUZZ_CHECK(s.open().ok(), "the table is readable");
    return s.field(0).asInteger();
}

const char* tableOf(AdminTable table)
{
    switch (table) {
    case AdminTable::Workstations: return "computer";
    case AdminTable::Operators: return "operator";
    case AdminTable::Plants: return "plant";
    case AdminTable::Meters: break;
    }
    return "duzezerezudu";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    const AdminTable table = AdminTable(in.byte() % 4);
    const QString text = QString::fromUtf8(in.bytes(in.remaining()));

    const DbOutcome<std::vector<CsvRow>> rows = parseCsv(text);
    if (!rows.ok()) {
        FUZZ_CHECK(rows.error().startsWith(QStringLiteral("Строка ")), "a refused file names the line");
        return 0;
    }
    int previous = 0;
    for (const CsvRow& row : rows.value()) {
        FUZZ_CHECK(row.line > previous, "line numbers rise");
        FUZZ_CHECK(!row.fields.isEmpty(), "a row has a field");
        previous = row.line;
    }

    // A meter range inserts a row per number: wide ones only make the run slow.
    if (table == AdminTable::Meters)
        for (const CsvRow& row : rows.value()) {
            const QStringList ends = row.fields.first().trimmed().split(QLatin1Char('-'));
            if (ends.size() == 2 && ends.at(1).toLongLong() - ends.at(0).toLongLong() > 1000)
                return 0;
        }

    // One in-memory database for the run, emptied before each input but for the
    // workstation that plants may refer to. It lives as long as the process and is
    // never destroyed: at exit the driver's objects would otherwise outlive the
    // application object and be reported by the leak check.
    static SqlConnection& db = *new SqlConnection([] {
        SqlSettings settings;
        settings.driver = QStringLiteral("QSQLITE");
        settings.name = QStringLiteral(":memory:");
        return settings;
    }());
    static const bool created = createProductionSchema(db).ok();
    FUZZ_CHECK(created, "the schema is made");
    for (const char* sql : {"DELETE FROM plant", "DELETE FROM operator", "DELETE FROM duzezerezudu",
                            "DELETE FROM computer WHERE name <> 'ws-1'",
                            "INSERT INTO computer(name) SELECT 'ws-1' WHERE NOT EXISTS (SELECT 1 FROM computer)"}) {
        SqlStatement reset(db, QStringLiteral("reset"), QLatin1String(sql));
        FUZZ_CHECK(reset.execute().ok(), "the database is emptied");
    }
    const qint64 before = count(db, tableOf(table));

    const DbOutcome<LoadResult> loaded = loadRows(db, table, rows.value());
    if (!loaded.ok()) {
        FUZZ_CHECK(loaded.error().startsWith(QStringLiteral("Строка ")), "a refused file names the line");
        FUZZ_CHECK(count(db, tableOf(table)) == before, "a refused file loads nothing");
        return 0;
    }
    FUZZ_CHECK(count(db, tableOf(table)) == before + loaded->added, "the rows added are the rows reported");
    const int maxColumns = table == AdminTable::Workstations ? 1 : table == AdminTable::Plants ? 4 : 2;
    for (const CsvRow& row : rows.value())
        FUZZ_CHECK(row.fields.size() <= maxColumns, "a loaded line has no column beyond its kind's");
    return 0;
}
