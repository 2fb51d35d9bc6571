// The local settings log through the real path: LogWriteLocal appends to Setting.DBF,
// and python3-dbfread reads the file back.
#include "dbf_reader.h"
#include "records/local_log.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A write with every group ticked and a three-tariff schedule.
LocalWriteInput fullWrite()
{
    // Each value is chosen to land in a column of its own; FullWriteFillsEveryColumn lists what
    // each becomes.
    LocalWriteInput in;
    in.checkIndi = in.checkTime = in.checkCorrect = in.checkPassword = in.checkShedule = true;
    in.number = 12345;
    in.version = QStringLiteral("1.5");
    // The largest 32-bit unsigned value; turn_on must hold 4294967295 exactly.
    in.operatingSeconds = 4294967295u;
    // 0x80 is stored as status 128.
    in.statusByte = 0x80;
    in.nCorrectText = QStringLiteral("17");
    // The expected indicator is 13, which matches reading these flags as bits from the lowest: 1 +
    // 4 + 8.
    in.displaySet = {true, false, true, true};
    in.date = QDate(2024, 3, 9);
    // Seconds are dropped on write, so c_time reads back as 07:05.
    in.time = QTime(7, 5, 42);
    in.summer = true;
    in.correction = -31;
    in.password = QStringLiteral("007aB9");
    // A comma is the decimal separator in these texts: "1073741,824" becomes 1073741.824 in t_3_1.
    in.billingDayTexts = {QStringLiteral("1,250"), QStringLiteral("2,500"), QStringLiteral("1073741,824")};
    in.currentTexts = {QStringLiteral("10,000"), QStringLiteral("0,000"), QStringLiteral("3,750")};
    // The six tariffs pair with the six start times below, in order, into zone_0..zone_5 and
    // time_0..time_5.
    in.zoneTariffTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")};
    in.zoneTimes = {QTime(0, 0), QTime(7, 0), QTime(10, 30), QTime(17, 0), QTime(21, 0), QTime(23, 0)};
    in.billingDay = 31;
    in.billingHour = 23;
    // The moment of logging, stored as date_rec 2024-03-10 and time_rec 14:02, with seconds
    // dropped.
    in.now = QDateTime(QDate(2024, 3, 10), QTime(14, 2, 59));
    return in;
}

class LocalLog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from the temporary directory, so each test starts with no table file, and the first
    // LogWriteLocal creates it.
    SettingTable table = SettingTable::inDirectory(dir.path());

    // Writes one row, checks that it was logged, and returns the last record dbfread reads back.
    QJsonObject writeAndRead(const LocalWriteInput& in)
    {
        const LocalLogResult result = LogWriteLocal(table, in);
        EXPECT_EQ(result.outcome, LocalLogResult::Outcome::Logged) << result.message.toStdString();
        const QJsonArray records = dbfreadRecords(table.path());
        EXPECT_FALSE(records.isEmpty());
        // With no records it returns an empty object, so later lookups fail as values rather than
        // by reading past the array.
        return records.isEmpty() ? QJsonObject() : records.last().toObject();
    }
};

// dBase III has no NULL for character columns: blank is NULL (as shapelib's
// DBFIsAttributeNULL says), and dbfread gives it as an empty text.
void expectNull(const QJsonObject& row, const char* column)
{
    const QJsonValue value = row.value(QLatin1String(column));
    EXPECT_TRUE(value.isNull() || value == QJsonValue(QString())) << column << " = " << value.toVariant().toString().toStdString();
}

void expectNulls(const QJsonObject& row, std::initializer_list<const char*> columns)
{
    for (const char* column : columns)
        expectNull(row, column);
}

} // namespace

// The first write creates the file and reports it; the header read back must then match
// settingColumns() field by field.
TEST_F(LocalLog, CreatesTheTableWithTheFullLayoutOnFirstWrite)
{
    ASSERT_FALSE(QFile::exists(table.path()));
    EXPECT_TRUE(LogWriteLocal(table, fullWrite()).tableCreated);
    // A second write on the existing file reports tableCreated as false and only appends.
    EXPECT_FALSE(LogWriteLocal(table, fullWrite()).tableCreated);

    const QJsonObject file = readWithDbfread(table.path());
    // The encoding is the one dbfread reports for the file, which must be cp1251.
    EXPECT_EQ(file.value("encoding").toString(), "cp1251");
    const QJsonArray fields = file.value("fields").toArray();
    ASSERT_EQ(fields.size(), int(settingColumns().size()));
    // Indexed by int(column.type), so the order of these letters must follow the values of
    // SettingColumnType.
    const char* types[] = {"N", "N", "C", "D", "L", "L"};  // by SettingColumnType
    for (std::size_t i = 0; i < settingColumns().size(); ++i) {
        const SettingColumn& column = settingColumns()[i];
        const QJsonArray field = fields.at(int(i)).toArray();
        EXPECT_EQ(field.at(0).toString(), QString::fromLatin1(column.name));
        EXPECT_EQ(field.at(1).toString(), QString::fromLatin1(types[int(column.type)]))
            << column.name;
        EXPECT_EQ(field.at(2).toInt(), column.width) << column.name;
        EXPECT_EQ(field.at(3).toInt(), column.decimals) << column.name;
    }
    // The two writes above give exactly two records.
    EXPECT_EQ(file.value("records").toArray().size(), 2);
}

TEST_F(LocalLog, FullWriteFillsEveryColumn)
{
    const QJsonObject row = writeAndRead(fullWrite());
    const QJsonObject expected{
        {"c_number", 12345}, {"version", "1.5"}, {"turn_on", 4294967295.0}, {"status", 128},
        {"c_date", "2024-03-09"}, {"c_time", "07:05"}, {"summer", true}, {"correct", -31},
        {"pass", "007aB9"},
        {"t_1_1", 1.25}, {"t_1_c", 10.0}, {"t_2_1", 2.5}, {"t_2_c", 0.0}, {"t_3_1", 1073741.824}, {"t_3_c", 3.75},
        {"zone_0", 1}, {"time_0", "00:00"}, {"zone_1", 2}, {"time_1", "07:00"}, {"zone_2", 3}, {"time_2", "10:30"},
        {"zone_3", 1}, {"time_3", "17:00"}, {"zone_4", 2}, {"time_4", "21:00"}, {"zone_5", 1}, {"time_5", "23:00"},
        {"report", false}, {"date_rec", "2024-03-10"}, {"time_rec", "14:02"},
        {"ncorrect", 17}, {"indicator", 13}, {"account_d", 31}, {"account_h", 23},
    };
    // The row must have exactly these columns and no others.
    EXPECT_EQ(row.size(), expected.size());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Numbers are compared as doubles, so values such as 1.25 or 4294967295 match however the
        // numeric column stores them.
        if (it.value().isDouble())
            EXPECT_DOUBLE_EQ(row.value(it.key()).toDouble(), it.value().toDouble()) << it.key().toStdString();
        else
            EXPECT_EQ(row.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// Only the clock group is ticked: date, time and summer are written, the always-filled columns
// such as c_number, ncorrect, report and time_rec still are, and the indicator, correction,
// password and schedule groups are left NULL.
TEST_F(LocalLog, OnlyClockTickedLeavesTheOtherGroupsNull)
{
    LocalWriteInput in = fullWrite();
    in.checkIndi = in.checkCorrect = in.checkPassword = in.checkShedule = false;
    const QJsonObject row = writeAndRead(in);
    EXPECT_EQ(row.value("c_date").toString(), "2024-03-09");
    EXPECT_EQ(row.value("c_time").toString(), "07:05");
    EXPECT_EQ(row.value("summer"), QJsonValue(true));
    EXPECT_EQ(row.value("c_number").toInt(), 12345);
    EXPECT_EQ(row.value("ncorrect").toInt(), 17);
    EXPECT_EQ(row.value("report"), QJsonValue(false));
    EXPECT_EQ(row.value("time_rec").toString(), "14:02");
    // Numeric, date and logical NULLs come back from dbfread as None.
    for (const char* column : {"correct", "indicator", "account_d", "account_h", "zone_0", "zone_1", "zone_5"})
        EXPECT_TRUE(row.value(QLatin1String(column)).isNull()) << column;
    // Blank character columns are checked with expectNulls, which accepts null or empty text.
    expectNulls(row, {"pass", "time_0", "time_3", "time_5"});
}

// Without the clock group, the date, the time and the summer flag are all NULL, while the other
// groups stay as fullWrite gives them.
TEST_F(LocalLog, ClockUntickedLeavesDateTimeAndSummerNull)
{
    LocalWriteInput in = fullWrite();
    in.checkTime = false;
    const QJsonObject row = writeAndRead(in);
    EXPECT_TRUE(row.value("c_date").isNull());
    EXPECT_TRUE(row.value("summer").isNull());
    expectNull(row, "c_time");
}

// With one tariff, zone_0 is written as 0 instead of the first tariff, the billing day and hour
// stay, and the other zones and every zone time are left NULL.
TEST_F(LocalLog, OneTariffScheduleWritesZoneZeroOnly)
{
    LocalWriteInput in = fullWrite();
    in.checkOneTarif = true;
    const QJsonObject row = writeAndRead(in);
    EXPECT_EQ(row.value("zone_0"), QJsonValue(0));
    EXPECT_EQ(row.value("account_d").toInt(), 31);
    EXPECT_EQ(row.value("account_h").toInt(), 23);
    for (const char* column : {"zone_1", "zone_2", "zone_3", "zone_4", "zone_5"})
        EXPECT_TRUE(row.value(QLatin1String(column)).isNull()) << column;
    expectNulls(row, {"time_0", "time_1", "time_2", "time_3", "time_4", "time_5"});
}

// Billing-day readings convert in order and stop at the first text that is not a number: for
// {"1,5", "", "3,25"}, t_1_1 is 1.5 and both later columns are NULL, though "3,25" is a number.
TEST_F(LocalLog, BillingDayConversionStopsAtTheFirstNonNumber)
{
    struct Case {
        std::array<const char*, 3> texts;
        std::array<std::optional<double>, 3> stored;
    };
    const Case cases[] = {
        {{"", "", ""}, {std::nullopt, std::nullopt, std::nullopt}},  // meter reported none
        {{"1,5", "", "3,25"}, {1.5, std::nullopt, std::nullopt}},    // the third is not read
        {{"1,5", "2,5", "x"}, {1.5, 2.5, std::nullopt}},
        {{"1.5", "2,5", "3,5"}, {std::nullopt, std::nullopt, std::nullopt}},  // not the regional separator
    };
    for (const Case& c : cases) {
        LocalWriteInput in = fullWrite();
        for (int i = 0; i < 3; ++i)
            in.billingDayTexts[std::size_t(i)] = QString::fromUtf8(c.texts[std::size_t(i)]);
        // Each case writes its own row to the same file, and writeAndRead returns that newest row.
        const QJsonObject row = writeAndRead(in);
        const char* columns[] = {"t_1_1", "t_2_1", "t_3_1"};
        for (int i = 0; i < 3; ++i) {
            const QJsonValue value = row.value(QLatin1String(columns[i]));
            if (c.stored[std::size_t(i)])
                EXPECT_DOUBLE_EQ(value.toDouble(), *c.stored[std::size_t(i)]) << columns[i];
            else
                EXPECT_TRUE(value.isNull()) << columns[i] << " of " << c.texts[0] << "|" << c.texts[1];
        }
        // The cases do not touch the current readings, so t_3_c stays 3.75 in every row.
        EXPECT_DOUBLE_EQ(row.value("t_3_c").toDouble(), 3.75);
    }
}

// Zeros in the always-filled columns stay 0 and are not turned into NULL; an empty nCorrectText
// also becomes 0.
TEST_F(LocalLog, AlwaysFilledColumnsKeepZeroValues)
{
    LocalWriteInput in = fullWrite();
    in.statusByte = 0;  // no clock reply since the last reset
    in.operatingSeconds = 0;
    in.number = 0;
    in.nCorrectText = QString();  // not a number: 0
    in.version = QString();
    const QJsonObject row = writeAndRead(in);
    EXPECT_EQ(row.value("status"), QJsonValue(0));
    EXPECT_EQ(row.value("turn_on"), QJsonValue(0));
    EXPECT_EQ(row.value("c_number"), QJsonValue(0));
    EXPECT_EQ(row.value("ncorrect"), QJsonValue(0));
}

// Unlike a current reading, a zone tariff that does not parse still writes the row, with 0 in its
// column.
TEST_F(LocalLog, ZoneTariffThatIsNotANumberIsStoredAsZero)
{
    LocalWriteInput in = fullWrite();
    in.zoneTariffTexts[2] = QStringLiteral("абв");
    EXPECT_EQ(writeAndRead(in).value("zone_2"), QJsonValue(0));
}

// A current reading with trailing text is refused before anything is written: the outcome is
// BadReading, the message quotes the text and its tariff number, and the file keeps only the
// earlier row.
TEST_F(LocalLog, CurrentReadingThatIsNotANumberWritesNoRow)
{
    ASSERT_EQ(LogWriteLocal(table, fullWrite()).outcome, LocalLogResult::Outcome::Logged);
    LocalWriteInput in = fullWrite();
    in.currentTexts[1] = QStringLiteral("12,5кВт");
    const LocalLogResult result = LogWriteLocal(table, in);
    EXPECT_EQ(result.outcome, LocalLogResult::Outcome::BadReading);
    EXPECT_EQ(result.message,
              QStringLiteral("Текущее показание тарифа 2 \"12,5кВт\" не является числом. Запись в журнал не сделана."));
    EXPECT_EQ(dbfreadRecords(table.path()).size(), 1);
}

// Values that cannot be stored (a seven-character password in a width-6 column, characters outside
// cp1251, a reading too large for its numeric column) fail with InsertFailed and a message, and
// the file stays byte for byte as it was.
TEST_F(LocalLog, ValueTheColumnCannotHoldWritesNoRow)
{
    ASSERT_EQ(LogWriteLocal(table, fullWrite()).outcome, LocalLogResult::Outcome::Logged);
    // A snapshot of the whole file after the one good write, to compare with after the failed
    // ones.
    const QByteArray before = [&] { QFile f(table.path()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    LocalWriteInput tooLong = fullWrite();
    tooLong.password = QStringLiteral("1234567");  // Text(6)
    LocalWriteInput unencodable = fullWrite();
    unencodable.password = QStringLiteral("密码");
    LocalWriteInput tooLarge = fullWrite();
    tooLarge.currentTexts[0] = QStringLiteral("1e40");
    for (const LocalWriteInput& in : {tooLong, unencodable, tooLarge}) {
        const LocalLogResult result = LogWriteLocal(table, in);
        EXPECT_EQ(result.outcome, LocalLogResult::Outcome::InsertFailed);
        EXPECT_FALSE(result.message.isEmpty());
    }
    QFile f(table.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Appending a row must not rewrite earlier ones: the first row's bytes stay the same and the file
// grows by exactly one record.
TEST_F(LocalLog, AppendLeavesEarlierRowsByteForByte)
{
    ASSERT_EQ(LogWriteLocal(table, fullWrite()).outcome, LocalLogResult::Outcome::Logged);
    QFile f(table.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    LocalWriteInput second = fullWrite();
    second.number = 777;
    ASSERT_EQ(LogWriteLocal(table, second).outcome, LocalLogResult::Outcome::Logged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // dBase header bytes 8-9 hold the header length and bytes 10-11 the record length, low byte
    // first; bytes 0xC1 and 0x02 would give 0x02C1, or 705.
    const int headerLength = uchar(before[8]) | (uchar(before[9]) << 8);
    const int recordLength = uchar(before[10]) | (uchar(before[11]) << 8);
    // Rows [header, header + 1 row) unchanged; the file grew by exactly one row.
    EXPECT_EQ(after.mid(headerLength, recordLength), before.mid(headerLength, recordLength));
    EXPECT_EQ(after.size(), before.size() + recordLength);
    // The file still ends in the 0x1A end-of-file marker after the new row.
    EXPECT_EQ(after.back(), '\x1A');
    const QJsonArray records = dbfreadRecords(table.path());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(1).toObject().value("c_number").toInt(), 777);
}

// A current reading that is empty or only spaces does not stop the write: its column is stored as
// NULL and its label is returned in unknownReadings.
TEST_F(LocalLog, UnknownCurrentReadingsAreLoggedNullAndNamed)
{
    // The write finished before the meter's first readings reply, or some stayed empty.
    struct Case {
        std::array<QString, 3> texts;
        QStringList unknown;
    } cases[] = {
        {{QString(), QString(), QString()}, {QStringLiteral("Т1"), QStringLiteral("Т2"), QStringLiteral("Т3")}},
        {{QString(), QStringLiteral("2,5"), QStringLiteral(" ")}, {QStringLiteral("Т1"), QStringLiteral("Т3")}},
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, {}},
    };
    // Counts the rows written so far, since every case appends to the same file.
    int written = 0;
    for (const Case& c : cases) {
        LocalWriteInput in = fullWrite();
        in.currentTexts = c.texts;
        const LocalLogResult result = LogWriteLocal(table, in);
        ASSERT_EQ(result.outcome, LocalLogResult::Outcome::Logged) << result.message.toStdString();
        // The labels come in tariff order, and a reading of a single space counts as unknown, like
        // an empty one.
        EXPECT_EQ(result.unknownReadings, c.unknown);
        const QJsonArray records = dbfreadRecords(table.path());
        ASSERT_EQ(records.size(), ++written);
        const QJsonObject row = records.last().toObject();
        for (int i = 0; i < 3; ++i) {
            const char* column = i == 0 ? "t_1_c" : i == 1 ? "t_2_c" : "t_3_c";
            // A current column is NULL exactly when its label is in the case's unknown list.
            EXPECT_EQ(row.value(QLatin1String(column)).isNull(), c.unknown.contains(QStringLiteral("Т%1").arg(i + 1)))
                << column;
        }
    }
    // unknownReadingsLine turns the labels into the message for the user, joining them with a
    // comma and a space.
    EXPECT_EQ(unknownReadingsLine({QStringLiteral("Т1"), QStringLiteral("Т3")}),
              QStringLiteral("Текущие показания Т1, Т3 не были считаны со счетчика: в журнале они пустые"));
}

// "165.165" is seven characters, and the version column must keep all of them.
TEST_F(LocalLog, TheLongestVersionAMeterCanReportIsKept)
{
    // Two BCD bytes: each 0..165 as the decoder reads them.
    LocalWriteInput in = fullWrite();
    in.version = QStringLiteral("165.165");
    EXPECT_EQ(writeAndRead(in).value("version").toString(), QStringLiteral("165.165"));
}
