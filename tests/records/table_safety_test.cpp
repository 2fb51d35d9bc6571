// Setting.DBF that is read-only, locked by another program, damaged, or comes from
// another installation: errors carry the engine's message, nothing crashes, and the
// rows already there stay intact and readable.
#include "dbf_reader.h"
#include "records/local_log.h"
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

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

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class TableSafety : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingTable table = SettingTable::inDirectory(dir.path());

    void SetUp() override
    {
        for (qint64 number : {101, 102, 103})
            ASSERT_EQ(LogWriteLocal(table, row(number)).outcome, LocalLogResult::Outcome::Logged);
    }
    // The insert fails with a message naming `expected`, and the file is unchanged.
    void expectRefused(const char* expected)
    {
        const QByteArray before = contents(table.path());
        const LocalLogResult result = LogWriteLocal(table, row(999));
        EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
        EXPECT_TRUE(result.message.contains(QLatin1String(expected))) << result.message.toStdString();
        EXPECT_EQ(contents(table.path()), before);
    }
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

const std::vector<qint64> Stored = {101, 102, 103};

} // namespace

TEST_F(TableSafety, ReadOnlyTableRefusesTheRowAndStaysReadable)
{
    ASSERT_TRUE(QFile::setPermissions(table.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    expectRefused("read-only");
    EXPECT_EQ(numbers(), Stored);
    EXPECT_EQ(dbfreadRecords(table.path()).size(), 3);
}

TEST_F(TableSafety, TableLockedByAnotherProgram)
{
    const int other = ::open(QFile::encodeName(table.path()).constData(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    expectRefused("locked by another program");
    DbOutcome<DbRows> max = table.QueryMax();
    EXPECT_FALSE(max.ok());
    ::close(other);  // released: the next write goes through
    EXPECT_EQ(LogWriteLocal(table, row(104)).outcome, LocalLogResult::Outcome::Logged);
    EXPECT_EQ(numbers(), (std::vector<qint64>{101, 102, 103, 104}));
}

TEST_F(TableSafety, TruncatedMidRowKeepsTheWholeRowsReadable)
{
    const QByteArray full = contents(table.path());
    const int recordLength = uchar(full[10]) | (uchar(full[11]) << 8);
    overwrite(table.path(), full.left(full.size() - 1 - recordLength / 2));  // half of row 3 gone
    expectRefused("damaged");
    EXPECT_EQ(numbers(), (std::vector<qint64>{101, 102}));
    DbOutcome<RestoredSettings> restored = restoreLastSettingsLocal(table);
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored->password, QStringLiteral("123456"));
}

TEST_F(TableSafety, DataPastTheCountedRowsIsNotOverwritten)
{
    // A header that counts one row less than the file holds (an append cut short
    // before its header was updated): the uncounted row must not be written over.
    QByteArray bytes = contents(table.path());
    bytes[4] = char(2);
    overwrite(table.path(), bytes);
    expectRefused("damaged");
    EXPECT_EQ(numbers(), (std::vector<qint64>{101, 102}));
}

TEST_F(TableSafety, BadHeaderIsAnErrorForEveryStatement)
{
    const QByteArray good = contents(table.path());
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
    for (const QByteArray& bytes : damaged) {
        overwrite(table.path(), bytes);
        expectRefused("damaged");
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
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Setting.DBF"));
    std::vector<DbfColumn> columns;
    for (auto it = settingColumns().rbegin(); it != settingColumns().rend(); ++it) {
        const DbfKind kind = it->type == SettingColumnType::Text   ? DbfKind::Text
                             : it->type == SettingColumnType::Date ? DbfKind::Date
                             : it->type == SettingColumnType::Boolean ? DbfKind::Logical
                                                                      : DbfKind::Number;
        const bool widened = kind == DbfKind::Text || kind == DbfKind::Number;
        columns.push_back({QString::fromLatin1(it->name), kind, it->width + (widened ? 2 : 0), it->decimals});
    }
    columns.push_back({QStringLiteral("operator"), DbfKind::Text, 20, 0});
    ASSERT_TRUE(DbfFile(path).createIfMissing(columns).ok());

    SettingTable table(path);
    const LocalLogResult result = LogWriteLocal(table, row(4242));
    ASSERT_EQ(result.outcome, LocalLogResult::Outcome::Logged) << result.message.toStdString();
    EXPECT_FALSE(result.tableCreated);
    const QJsonObject stored = dbfreadRecords(path).at(0).toObject();
    EXPECT_EQ(stored.value("c_number").toInt(), 4242);
    EXPECT_EQ(stored.value("pass").toString(), "123456");
    EXPECT_EQ(stored.value("version").toString(), "2.1");
    EXPECT_EQ(stored.value("operator").toString(), QString());
    EXPECT_EQ(table.QueryMax()->first(0).asInteger(), 4242);
    EXPECT_EQ(restoreLastSettingsLocal(table)->password, QStringLiteral("123456"));
}

TEST(ForeignTable, MissingColumnIsReportedByName)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Setting.DBF"));
    std::vector<DbfColumn> columns = {{QStringLiteral("C_NUMBER"), DbfKind::Number, 10, 0},
                                      {QStringLiteral("DATE_REC"), DbfKind::Date, 8, 0}};
    ASSERT_TRUE(DbfFile(path).createIfMissing(columns).ok());
    SettingTable table(path);
    const LocalLogResult result = LogWriteLocal(table, row(1));
    EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("no column"))) << result.message.toStdString();
    DbOutcome<DbRows> max = table.QueryMax();
    ASSERT_FALSE(max.ok());
    EXPECT_TRUE(max.error().contains(QStringLiteral("no column")));
}
