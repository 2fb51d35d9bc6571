// Setting.DBF that is read-only, locked by another program, damaged, or comes from
// another installation: errors carry the engine's message, nothing crashes, and the
// rows already there stay intact and readable.
#include "dbf_reader.h"
#include "records/local_log.h"
#include "file_modes.h"
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Builds one settings row whose only varying part is the number. The date is 2024-05-06, which
// falls inside the window numbers() reads and the date the bad-header test selects by.
LocalWriteInput row(qint64 number)
{
    LocalWriteInput in;
    in.number = number;
    in.version = QStringLiteral("2.1");
    in.checkPassword = true;
    in.password = QStringLiteral("123456");
    in.currentTexts = {QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("3")};
    in.now = QDateTime(QDate(2024, 5, 6), QTime(10, 0));
    return in;
}

// An unreadable file yields an empty array, so two snapshots compared with == detect any change in
// content.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper. A failed open is recorded, but the
// calling test goes on.
void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each test gets a fresh temporary directory with the table at its standard name there, seeded
// with three rows.
class TableSafety : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in declaration order, so dir already exists when inDirectory asks for its
    // path. Declaring table before dir would read an unbuilt directory.
    SettingTable table = SettingTable::inDirectory(dir.path());

    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a table
        // that lacks its seed rows.
        for (qint64 number : {101, 102, 103})
            ASSERT_EQ(LogWriteLocal(table, row(number)).outcome, LocalLogResult::Outcome::Logged);
    }
    // The insert fails with a message naming `expected`, and the file is unchanged.
    void expectRefused(const char* expected)
    {
        // The snapshot is taken before the attempt so the comparison at the end can show that a
        // refused insert changed no byte, not even the header's row count.
        const QByteArray before = contents(table.path());
        // Number 999 is not among the seeded rows, so if the refused row had been written anyway,
        // numbers() would show it.
        const LocalLogResult result = LogWriteLocal(table, row(999));
        EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(expected))) << result.message.toStdString();
        // The file by its name; the working directory is the program's own.
        EXPECT_TRUE(result.message.contains(QStringLiteral("Setting.DBF"))) << result.message.toStdString();
        // The message must not contain the absolute path of the temporary directory, only the
        // table's file name.
        EXPECT_FALSE(result.message.contains(dir.path())) << result.message.toStdString();
        EXPECT_EQ(contents(table.path()), before);
    }
    // Reads back c_number of every row dated 2000-01-01 to 2100-01-01 through the engine's own
    // filtered select. If the select fails, a non-fatal failure is recorded and an empty vector is
    // returned, because the loop checks rows.ok() first.
    std::vector<qint64> numbers()
    {
        std::vector<qint64> out;
        DbOutcome<DbRows> rows = table.selectFiltered({0, QDate(2000, 1, 1), QDate(2100, 1, 1)});
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        for (int i = 0; rows.ok() && i < rows->recordCount(); ++i)
            out.push_back(rows->field(i, QStringLiteral("c_number")).asInteger());
        return out;
    }
};

// The rows SetUp writes, in order. Tests compare against it to show that a refused write left the
// existing rows in place and in order.
const std::vector<qint64> Stored = {101, 102, 103};

} // namespace

TEST_F(TableSafety, ReadOnlyTableRefusesTheRowAndStaysReadable)
{
    // Clears every write bit, so opening the table for writing fails.
    ASSERT_TRUE(QFile::setPermissions(table.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    expectRefused("доступна только для чтения");
    EXPECT_EQ(numbers(), Stored);
    // The independent reader also counts three rows, so the header and the data agree without
    // relying on the engine under test.
    EXPECT_EQ(dbfreadRecords(table.path()).size(), 3);
}

TEST_F(TableSafety, TableLockedByAnotherProgram)
{
    // A second open file description takes an exclusive flock. The engine's own open has a
    // different description, so it cannot take the lock while this one is held.
    const int other = ::open(QFile::encodeName(table.path()).constData(), O_RDONLY);
    ASSERT_GE(other, 0);
    // LOCK_NB makes this test's own locking fail at once, rather than wait, if the file were
    // already locked.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    expectRefused("занята другой программой");
    // Reading is refused as well while the lock is held, not only appending.
    DbOutcome<DbRows> max = table.QueryMax();
    EXPECT_FALSE(max.ok());
    ::close(other);  // released: the next write goes through
    EXPECT_EQ(LogWriteLocal(table, row(104)).outcome, LocalLogResult::Outcome::Logged);
    EXPECT_EQ(numbers(), (std::vector<qint64>{101, 102, 103, 104}));
}

TEST_F(TableSafety, TruncatedMidRowKeepsTheWholeRowsReadable)
{
    const QByteArray full = contents(table.path());
    // Bytes 10 and 11 of a dBase header hold the record length, little-endian. For example, bytes
    // 0x2C and 0x01 give 44 + 256 = 300.
    const int recordLength = uchar(full[10]) | (uchar(full[11]) << 8);
    // Cuts one byte plus half a record from the end. With a record length of 300, that is size −
    // 151 bytes, so rows 101 and 102 stay whole and row 103 is incomplete.
    overwrite(table.path(), full.left(full.size() - 1 - recordLength / 2));  // half of row 3 gone
    expectRefused("повреждена");
    EXPECT_EQ(numbers(), (std::vector<qint64>{101, 102}));
    // Restoring uses the last whole row (102), whose password is the same fixed value every row
    // carries.
    DbOutcome<RestoredSettings> restored = restoreLastSettingsLocal(table);
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored->password, QStringLiteral("123456"));
}

TEST_F(TableSafety, DataPastTheCountedRowsIsNotOverwritten)
{
    // A header that counts one row less than the file holds (an append cut short
    // before its header was updated): the uncounted row must not be written over.
    QByteArray bytes = contents(table.path());
    // Byte 4 is the low byte of the dBase 32-bit row count. Three rows fit in that byte, so
    // writing 2 there makes the header count two rows while row 103's bytes stay in the file.
    bytes[4] = char(2);
    overwrite(table.path(), bytes);
    // Appending at the counted position would land on row 103's bytes, so the engine must refuse
    // the write instead.
    expectRefused("повреждена");
    EXPECT_EQ(numbers(), (std::vector<qint64>{101, 102}));
}

TEST_F(TableSafety, BadHeaderIsAnErrorForEveryStatement)
{
    const QByteArray good = contents(table.path());
    // Each variant starts from the intact file and changes exactly one byte, so each variant has
    // one fault only.
    const auto withByte = [&](int index, char value) {
        QByteArray bytes = good;
        bytes[index] = value;
        return bytes;
    };
    const QByteArray damaged[] = {
        good.left(20),                        // shorter than a header
        withByte(10, char(good[10] + 1)),     // row length disagrees with the fields
        withByte(8, 0),                       // header length 0 (low byte)
        QByteArray(4096, 'x'),                // not a dBase file at all
    };
    // Each variant replaces the whole file. The insert, the max query, the select by date and the
    // restore must each report an error for every variant.
    for (const QByteArray& bytes : damaged) {
        overwrite(table.path(), bytes);
        expectRefused("повреждена");
        EXPECT_FALSE(table.QueryMax().ok());
        EXPECT_FALSE(table.QuerySelect(QDate(2024, 5, 6)).ok());
        EXPECT_FALSE(restoreLastSettingsLocal(table).ok());
    }
}

TEST(ForeignTable, ColumnsAreFoundByName)
{
    // Another installation's file: columns in another order, lower-case names, wider
    // columns and one more column of its own.
    QTemporaryDir dir;
    // The path is built directly because the file must exist, in the foreign layout, before any
    // SettingTable opens it.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Setting.DBF"));
    std::vector<DbfColumn> columns;
    // Walking the layout backwards puts every column at a different position than the program's
    // own table, so a lookup by position would read the wrong fields.
    for (auto it = settingColumns().rbegin(); it != settingColumns().rend(); ++it) {
        const DbfKind kind = it->type == SettingColumnType::Text   ? DbfKind::Text
                             : it->type == SettingColumnType::Date ? DbfKind::Date
                             : it->type == SettingColumnType::Boolean ? DbfKind::Logical
                                                                      : DbfKind::Number;
        // Only text and numeric columns are widened. Date and logical columns keep their widths,
        // which dBase fixes.
        const bool widened = kind == DbfKind::Text || kind == DbfKind::Number;
        columns.push_back({QString::fromLatin1(it->name), kind, it->width + (widened ? 2 : 0), it->decimals});
    }
    // This column is unknown to the program; after the write it must read back empty.
    columns.push_back({QStringLiteral("operator"), DbfKind::Text, 20, 0});
    ASSERT_TRUE(DbfFile(path).createIfMissing(columns).ok());

    SettingTable table(path);
    const LocalLogResult result = LogWriteLocal(table, row(4242));
    ASSERT_EQ(result.outcome, LocalLogResult::Outcome::Logged) << result.message.toStdString();
    // The existing file was used as it was, not replaced by a newly created table.
    EXPECT_FALSE(result.tableCreated);
    // The table was created empty, so row 0 is the one just written.
    const QJsonObject stored = dbfreadRecords(path).at(0).toObject();
    EXPECT_EQ(stored.value("c_number").toInt(), 4242);
    EXPECT_EQ(stored.value("pass").toString(), "123456");
    EXPECT_EQ(stored.value("version").toString(), "2.1");
    EXPECT_EQ(stored.value("operator").toString(), QString());
    // QueryMax finds the number through the column's name, even though the column sits at another
    // position and is wider.
    EXPECT_EQ(table.QueryMax()->first(0).asInteger(), 4242);
    EXPECT_EQ(restoreLastSettingsLocal(table)->password, QStringLiteral("123456"));
}

TEST(ForeignTable, MissingColumnIsReportedByName)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Setting.DBF"));
    // Only two of the layout's columns exist. Both the write and a plain read must fail, naming
    // the missing field.
    std::vector<DbfColumn> columns = {{QStringLiteral("C_NUMBER"), DbfKind::Number, 10, 0},
                                      {QStringLiteral("DATE_REC"), DbfKind::Date, 8, 0}};
    ASSERT_TRUE(DbfFile(path).createIfMissing(columns).ok());
    SettingTable table(path);
    const LocalLogResult result = LogWriteLocal(table, row(1));
    EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("нет поля"))) << result.message.toStdString();
    DbOutcome<DbRows> max = table.QueryMax();
    ASSERT_FALSE(max.ok());
    EXPECT_TRUE(max.error().contains(QStringLiteral("нет поля")));
}

namespace {

// A table of every column of the layout, as `edit` changes the list.
QString foreignTable(const QTemporaryDir& dir, const std::function<void(std::vector<DbfColumn>&)>& edit)
{
    // Same file name as the program uses, so SettingTable opens it as its own table.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Setting.DBF"));
    std::vector<DbfColumn> columns;
    for (const SettingColumn& c : settingColumns()) {
        const DbfKind kind = c.type == SettingColumnType::Text      ? DbfKind::Text
                             : c.type == SettingColumnType::Date    ? DbfKind::Date
                             : c.type == SettingColumnType::Boolean ? DbfKind::Logical
                                                                    : DbfKind::Number;
        // Upper-case names with the program's types and widths, so the only difference from the
        // expected layout is what edit changes.
        columns.push_back({QString::fromLatin1(c.name).toUpper(), kind, c.width, c.decimals});
    }
    // The edit is applied before creation, so the file on disk is born already altered.
    edit(columns);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
    // return void.
    EXPECT_TRUE(DbfFile(path).createIfMissing(columns).ok());
    return path;
}

// Every statement refuses the table with a message holding each of `parts`, and an
// append leaves the file as it was.
void expectTableRefused(const QString& path, const QStringList& parts, const LocalWriteInput& write)
{
    SettingTable table(path);
    // The snapshot covers the write only; the later statements are read-only.
    const QByteArray before = contents(path);
    const LocalLogResult result = LogWriteLocal(table, write);
    EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
    const DbOutcome<DbRows> max = table.QueryMax();
    const DbOutcome<RestoredSettings> restored = restoreLastSettingsLocal(table);
    const DbOutcome<DbRows> browsed = table.selectFiltered({0, QDate(2000, 1, 1), QDate(2100, 1, 1)});
    EXPECT_FALSE(max.ok());
    EXPECT_FALSE(restored.ok());
    EXPECT_FALSE(browsed.ok());
    // Every part must appear in all four messages, from the write, the max query, the restore and
    // the browse, so no statement falls back to a generic error.
    for (const QString& part : parts)
        for (const QString& message : {result.message, max.error(), restored.error(), browsed.error()})
            EXPECT_TRUE(message.contains(part)) << message.toStdString() << " lacks " << part.toStdString();
    EXPECT_EQ(contents(path), before);
}

} // namespace

TEST(ForeignTable, MissingColumnRefusesTheWriteEvenWhenTheRowLeavesItEmpty)
{
    // No PASS column, and a write that sets no password.
    QTemporaryDir dir;
    const QString path = foreignTable(dir, [](auto& columns) {
        std::erase_if(columns, [](const DbfColumn& c) { return c.name == QLatin1String("PASS"); });
    });
    LocalWriteInput write = row(7);
    // With checkPassword off, the row would leave PASS empty. The table is still refused, because
    // the check concerns the table's columns, not the row's values.
    write.checkPassword = false;
    expectTableRefused(path, {QStringLiteral("Setting.DBF"), QStringLiteral("нет поля PASS")}, write);
}

TEST(ForeignTable, ColumnsOfAnotherKindAreRefusedByNameAndType)
{
    // A text C_NUMBER would make "+" take "99" for larger than "104".
    QTemporaryDir dir;
    const QString path = foreignTable(dir, [](auto& columns) {
        for (DbfColumn& c : columns)
            if (c.name == QLatin1String("C_NUMBER"))
                c = {c.name, DbfKind::Text, 10, 0};
    });
    // Two rows are appended through DbfFile directly, past the engine's checks, with "104" and
    // "99" stored as text.
    QHash<QString, QVariant> stored;
    stored.insert(QStringLiteral("c_number"), QStringLiteral("104"));
    stored.insert(QStringLiteral("date_rec"), QDate(2024, 5, 6));
    ASSERT_TRUE(DbfFile(path).append(stored).ok());
    stored.insert(QStringLiteral("c_number"), QStringLiteral("99"));
    ASSERT_TRUE(DbfFile(path).append(stored).ok());
    // The message must name the column and the dBase type letter C for character data.
    expectTableRefused(path, {QStringLiteral("C_NUMBER"), QStringLiteral("тип C")}, row(105));
}

TEST(ForeignTable, MemoAndUnknownColumnTypesAreRefused)
{
    // The file as another program left it: one more column whose type this program
    // does not write (a memo holds a pointer into a .DBT file, not text).
    for (const char type : {'M', 'B', 'G', '@'}) {
        QTemporaryDir dir;
        const QString path = foreignTable(dir, [](auto& columns) {
            columns.push_back({QStringLiteral("NOTES"), DbfKind::Text, 10, 0});
        });
        QByteArray bytes = contents(path);
        // NOTES was pushed last, so its index equals the number of layout columns.
        const int notes = int(settingColumns().size());
        // The file header takes 32 bytes, and each column descriptor takes 32 more with the type
        // letter at offset 11. With 20 layout columns, that is 32 + 640 + 11 = 683.
        bytes[32 + 32 * notes + 11] = type;
        overwrite(path, bytes);
        expectTableRefused(path, {QStringLiteral("NOTES"), QStringLiteral("тип %1").arg(QLatin1Char(type))}, row(1));
    }
}

TEST(ForeignTable, ANarrowerVersionColumnRefusesALongVersion)
{
    QTemporaryDir dir;
    // Only VERSION changes, to a width of 5 characters.
    const QString path = foreignTable(dir, [](auto& columns) {
        for (DbfColumn& c : columns)
            if (c.name == QLatin1String("VERSION"))
                c.width = 5;
    });
    SettingTable table(path);
    LocalWriteInput write = row(1);
    // "10.100" is six characters, one more than the column holds. It must be refused with the
    // column named, not cut short.
    write.version = QStringLiteral("10.100");
    const LocalLogResult result = LogWriteLocal(table, write);
    EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("VERSION"))) << result.message.toStdString();
    // Exactly five characters fit, and the same table then accepts the write.
    write.version = QStringLiteral("10.10");
    EXPECT_EQ(LogWriteLocal(table, write).outcome, LocalLogResult::Outcome::Logged);
}

TEST(NotATable, AFifoOrADirectoryIsRefusedWithoutBlocking)
{
    for (const bool fifo : {true, false}) {
        QTemporaryDir dir;
        SettingTable table = SettingTable::inDirectory(dir.path());
        const QByteArray name = QFile::encodeName(table.path());
        // The first pass puts a FIFO at the table's path and the second a directory. The
        // permission bits do not matter here; only the object's existence does.
        ASSERT_EQ(fifo ? ::mkfifo(name.constData(), 0666) : ::mkdir(name.constData(), 0777), 0);

        // An open that blocks on the FIFO is released by opening its other end, so a
        // failure shows as a failure rather than a hung test.
        auto outcome = std::async(std::launch::async, [&] {
            // Both calls run on the worker thread, so if an open on a FIFO waits for a writer,
            // only that thread is held.
            return std::make_pair(table.createIfMissing(), restoreLastSettingsLocal(table));
        });
        if (outcome.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Opening the write end without blocking completes a reader's pending open on the
            // FIFO, which lets the worker finish before the test fails.
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            outcome.wait();
            ::close(writer);
            FAIL() << "opening " << (fifo ? "a FIFO" : "a directory") << " blocked";
        }
        const auto [created, restored] = outcome.get();
        // ok with false means no error was reported and no table was made, since something already
        // occupies the name.
        EXPECT_TRUE(created.ok() && !created.value());
        ASSERT_FALSE(restored.ok());
        EXPECT_TRUE(restored.error().contains(QStringLiteral("Setting.DBF не является файлом таблицы")))
            << restored.error().toStdString();
        const LocalLogResult result = LogWriteLocal(table, row(1));
        EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
        EXPECT_TRUE(result.message.contains(QStringLiteral("не является файлом таблицы"))) << result.message.toStdString();
    }
}

TEST(NotATable, ALinkUnderTheTablesNameIsRefusedAndItsTargetLeftAlone)
{
    // Another user's table, reached through a link planted under the name.
    QTemporaryDir theirs;
    // The target is a real table in another directory, holding one row.
    SettingTable target = SettingTable::inDirectory(theirs.path());
    ASSERT_EQ(LogWriteLocal(target, row(7)).outcome, LocalLogResult::Outcome::Logged);
    const QByteArray before = contents(target.path());
    QTemporaryDir dir;
    SettingTable table = SettingTable::inDirectory(dir.path());
    // On Unix, QFile::link makes a symbolic link under the table's name.
    ASSERT_TRUE(QFile::link(target.path(), table.path()));

    const auto restored = restoreLastSettingsLocal(table);
    ASSERT_FALSE(restored.ok());
    EXPECT_TRUE(restored.error().contains(QStringLiteral("Setting.DBF — символическая ссылка"))) << restored.error().toStdString();
    const LocalLogResult result = LogWriteLocal(table, row(8));
    EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("символическая ссылка"))) << result.message.toStdString();
    // The refused write left the linked file byte for byte as it was.
    EXPECT_EQ(contents(target.path()), before);
}

TEST(TableModes, ACreatedTableIsClosedToOthersAndOpenToTheGroupTheUmaskAllows)
{
    // The table keeps meter passwords: never for others; the group as the umask says.
    for (const auto& [mask, mode] : {std::pair{022, 0640}, {002, 0660}, {077, 0600}}) {
        QTemporaryDir dir;
        SettingTable table = SettingTable::inDirectory(dir.path());
        // The umask is set before the first write, because that write creates the table and so
        // fixes its mode.
        const ScopedUmask umask(mask);
        ASSERT_EQ(LogWriteLocal(table, row(1)).outcome, LocalLogResult::Outcome::Logged);
        // std::oct prints the mask in octal in the failure message, matching how the masks are
        // written above.
        EXPECT_EQ(fileMode(table.path()), mode) << "umask " << std::oct << mask;
    }
}
