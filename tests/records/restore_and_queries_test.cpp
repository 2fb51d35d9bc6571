// RestoreLastSettings (local branch), the "+" proposal through QueryMax, and the
// browse filter, on rows written through LogWriteLocal.
#include "records/local_log.h"
#include "records/setting_browse.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds the smallest input a row needs. Version "1.5" and the three current texts are the same on
// every row, so the tests vary only the number, the day and the time of day, which defaults to
// noon.
LocalWriteInput write(qint64 number, QDate day, QTime at = QTime(12, 0))
{
    LocalWriteInput in;
    in.number = number;
    in.version = QStringLiteral("1.5");
    in.currentTexts = {QStringLiteral("1,000"), QStringLiteral("2,000"), QStringLiteral("3,000")};
    in.now = QDateTime(day, at);
    return in;
}

// Layers the three-tariff fields over write(): the three check flags, a fixed password, the
// display set {false, true, false, true}, and zone i at i*3 hours and i*5 minutes, so zone 5 is
// 15:05. The restore tests expect exactly these values back.
LocalWriteInput threeTariff(qint64 number, QDate day, QTime at, std::array<const char*, 6> tariffs)
{
    LocalWriteInput in = write(number, day, at);
    in.checkShedule = in.checkPassword = in.checkIndi = true;
    in.password = QStringLiteral("0A1b2C");
    in.displaySet = {false, true, false, true};
    for (int zone = 0; zone < 6; ++zone) {
        in.zoneTariffTexts[std::size_t(zone)] = QString::fromLatin1(tariffs[std::size_t(zone)]);
        in.zoneTimes[std::size_t(zone)] = QTime(zone * 3, zone * 5);
    }
    return in;
}

// Members are initialised in declaration order, so dir exists before table is built from
// dir.path(). Each test gets its own empty directory.
class LocalTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingTable table = SettingTable::inDirectory(dir.path());

    // A failed ASSERT here leaves only this helper. The test goes on, but the failure is recorded
    // with the writer's message.
    void log(const LocalWriteInput& in)
    {
        const LocalLogResult result = LogWriteLocal(table, in);
        ASSERT_EQ(result.outcome, LocalLogResult::Outcome::Logged) << result.message.toStdString();
    }
    // A failed restore is recorded as a non-fatal failure, and a default RestoredSettings is
    // returned so the caller's checks still run against empty values.
    RestoredSettings restore()
    {
        DbOutcome<RestoredSettings> restored = restoreLastSettingsLocal(table);
        EXPECT_TRUE(restored.ok()) << restored.error().toStdString();
        return restored.ok() ? restored.value() : RestoredSettings();
    }
};

const QDate Day1(2023, 12, 31);
const QDate Day2(2024, 1, 2);
const QDate Day3(2024, 10, 1);

} // namespace

// The table exists but holds no rows. Restore reports one tariff and leaves every optional value
// empty.
TEST_F(LocalTable, EmptyTableRestoresOneTariffOnlyAndProposesOne)
{
    ASSERT_TRUE(table.createIfMissing().ok());
    const RestoredSettings restored = restore();
    EXPECT_TRUE(restored.oneTariff);
    EXPECT_FALSE(restored.password);
    EXPECT_FALSE(restored.displaySet);
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_FALSE(restored.zoneTariffs[std::size_t(zone)]);
        EXPECT_FALSE(restored.zoneTimes[std::size_t(zone)]);
    }
    DbOutcome<DbRows> max = table.QueryMax();
    ASSERT_TRUE(max.ok());
    ASSERT_EQ(max->recordCount(), 1);  // an aggregate gives one row, NULL here
    EXPECT_TRUE(max->first(0).isNull());
}

// Rows 2 and 3 share Day2, and row 3 is later at 9:00. Row 4 is written last but on the older
// Day1. Restore must pick row 3 by day and then time, not by write order or number, so row 2's
// password and its all-true display must not show up.
TEST_F(LocalTable, RestoreTakesTheNewestRowOfTheNewestDay)
{
    log(threeTariff(1, Day1, QTime(9, 0), {"3", "3", "3", "3", "3", "3"}));
    LocalWriteInput earlier = threeTariff(2, Day2, QTime(8, 0), {"3", "1", "1", "1", "1", "1"});
    earlier.password = QStringLiteral("999999");
    earlier.displaySet = {true, true, true, true};
    log(earlier);
    log(threeTariff(3, Day2, QTime(9, 0), {"1", "2", "3", "2", "1", "2"}));
    log(write(4, Day1));  // an older day written afterwards

    const RestoredSettings restored = restore();
    EXPECT_FALSE(restored.oneTariff);
    EXPECT_EQ(restored.password, QStringLiteral("0A1b2C"));  // six characters, leading zero kept
    const char* tariffs[] = {"1", "2", "3", "2", "1", "2"};
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(restored.zoneTariffs[std::size_t(zone)], QString::fromLatin1(tariffs[zone])) << zone;
        EXPECT_EQ(restored.zoneTimes[std::size_t(zone)], QTime(zone * 3, zone * 5)) << zone;
    }
    ASSERT_TRUE(restored.displaySet);
    EXPECT_EQ(*restored.displaySet, (std::array<bool, 4>{false, true, false, true}));
}

// checkOneTarif is set while zone texts are still written. Restore must then report one tariff and
// drop the zones. The password comes back because threeTariff set checkPassword.
TEST_F(LocalTable, RestoreOfAOneTariffDayLeavesTheZoneRowsAlone)
{
    LocalWriteInput in = threeTariff(5, Day3, QTime(8, 0), {"1", "2", "3", "1", "2", "3"});
    in.checkOneTarif = true;
    in.checkIndi = false;
    log(in);
    const RestoredSettings restored = restore();
    EXPECT_TRUE(restored.oneTariff);
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_FALSE(restored.zoneTariffs[std::size_t(zone)]) << zone;
        EXPECT_FALSE(restored.zoneTimes[std::size_t(zone)]) << zone;
    }
    EXPECT_EQ(restored.password, QStringLiteral("0A1b2C"));
    EXPECT_FALSE(restored.displaySet);  // indicator NULL
}

// Without createIfMissing the table file is absent, and the error names that file.
TEST_F(LocalTable, RestoreOfAMissingTableIsAnError)
{
    DbOutcome<RestoredSettings> restored = restoreLastSettingsLocal(table);
    ASSERT_FALSE(restored.ok());
    EXPECT_TRUE(restored.error().contains(QStringLiteral("Setting.DBF")));
}

// The largest number, 131071, sits on Day2, while the newest day, Day3, holds 12. The two
// aggregates are independent of each other.
TEST_F(LocalTable, NumberProposalFollowsTheLargestNumber)
{
    log(write(5, Day1));
    log(write(131071, Day2));
    log(write(12, Day3));
    DbOutcome<DbRows> max = table.QueryMax();
    ASSERT_TRUE(max.ok());
    EXPECT_EQ(max->first(0).asInteger(), 131071);
    DbOutcome<DbRows> maxDate = table.QueryMaxDate();
    ASSERT_TRUE(maxDate.ok());
    EXPECT_EQ(maxDate->first(0).asDate(), Day3);
}

TEST_F(LocalTable, BrowseFilterComparesDatesAsDatesInclusive)
{
    log(write(10, Day1));
    log(write(20, Day2));
    log(write(10, Day2));
    log(write(30, Day3));
    struct Case {
        qint64 number;
        QDate from, to;
        std::vector<qint64> numbers;
    };
    // The expected numbers are in write order, so the filter must return rows in that order. In
    // the year-crossing case only Day1, 2023-12-31, lies in range.
    const Case cases[] = {
        {0, Day1, Day3, {10, 20, 10, 30}},             // 0 = every number
        {0, Day1, Day2, {10, 20, 10}},                 // both limits included
        {0, QDate(2023, 12, 30), QDate(2024, 1, 1), {10}},  // across a year: text order would differ
        {10, Day1, Day3, {10, 10}},
        {20, Day2, Day2, {20}},
        {99, Day1, Day3, {}},
        {0, Day3, Day1, {}},                           // first date after the last
    };
    for (const Case& c : cases) {
        DbOutcome<DbRows> rows = table.selectFiltered({c.number, c.from, c.to});
        ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
        std::vector<qint64> numbers;
        for (int i = 0; i < rows->recordCount(); ++i)
            numbers.push_back(rows->field(i, QStringLiteral("c_number")).asInteger());
        EXPECT_EQ(numbers, c.numbers) << c.number << " " << c.from.toString().toStdString();
    }
    // The count label for zero rows starts with a space.
    EXPECT_EQ(settingRowCountText(0), QStringLiteral(" Записей: 0"));
}

// A DbField holding a null bool-typed QVariant must read as empty text, neither "да" nor "нет".
TEST(SettingBrowse, SummerTextShowsNullAsEmpty)
{
    EXPECT_EQ(sumerCorrectText(DbField(true)), QStringLiteral("да"));
    EXPECT_EQ(sumerCorrectText(DbField(false)), QStringLiteral("нет"));
    EXPECT_EQ(sumerCorrectText(DbField(QVariant(QMetaType::fromType<bool>()))), QString());
}
