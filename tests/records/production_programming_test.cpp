// Recording a finished settings write in the production database: the rows built from
// the window's state, the number checks, and the one transaction, on SQLite and on the
// real PostgreSQL server; also as plants run it: a server in another time zone, a schema
// changed by the administrator under a running session, counters of 2^31 s and more.
#include "production_db.h"
#include "workstation_zone.h"
#include "records/production_identity.h"
#include "records/production_programming.h"
#include "records/production_queries.h"

namespace {


// A three-tariff meter read completely, every group ticked.
ProgrammingInput fullWrite(qint64 number, quint32 readNumber)
{
    ProgrammingInput in;
    in.number = number;
    in.readNumber = readNumber;
    in.meterTypeId = 8;
    // All five groups are ticked, so every settings column gets a value; the tests below clear
    // ticks to see which columns become null. The one-tariff flag is left as it is.
    in.checkIndi = in.checkTime = in.checkCorrect = in.checkPassword = in.checkShedule = true;
    in.version = QStringLiteral("2.14");
    // Three days and five seconds, 259205 s, a counter well inside 32 bits.
    in.operatingSeconds = 86400 * 3 + 5;
    in.nCorrectText = QStringLiteral("12");
    // Flag i becomes bit i of the indicator column: true, false, true, true gives 1 + 4 + 8 = 13,
    // 0b1101.
    in.displaySet = {true, false, true, true};
    in.date = QDate(2024, 3, 10);
    in.time = QTime(14, 2, 59);
    in.summer = true;
    // Lies inside -31..31, the range the schema accepts for the correction.
    in.correction = -7;
    in.password = QStringLiteral("123456");
    // Decimal commas as typed on the Russian desktop; the rows are built with the Russian locale,
    // so "1234,5" is read as 1234.5.
    in.currentTexts = {QStringLiteral("1234,5"), QStringLiteral("0,25"), QStringLiteral("0")};
    in.billingDayTexts = {QStringLiteral("1200"), QStringLiteral("0,5"), QStringLiteral("0")};
    // Six tariffs, one for each zone time below: zone 5 starts at 20:30 with tariff 1.
    in.zoneTariffTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")};
    in.zoneTimes = {QTime(0, 0), QTime(6, 30), QTime(8, 30), QTime(11, 30), QTime(17, 30), QTime(20, 30)};
    // Billing day and hour, stored as account_d and account_h and read back from the table as
    // count_day and count_hour.
    in.billingDay = 15;
    in.billingHour = 23;
    // The daily drift figure, read as 2.0 into secperday.
    in.deltaText = QStringLiteral("2,00");
    return in;
}

} // namespace

// programmingRows builds the rows as parameter maps without touching a database.
TEST(ProgrammingRows, SettingsRowFromTheWindow)
{
    const ProgrammingRows rows = programmingRows(fullWrite(12345, 12345), Russian);
    const DbParams& r = rows.settings;
    EXPECT_EQ(r.value(QStringLiteral("version")).toString(), QStringLiteral("2.14"));
    EXPECT_EQ(r.value(QStringLiteral("turn_on")).toLongLong(), 86400 * 3 + 5);
    EXPECT_EQ(r.value(QStringLiteral("ncorrect")).toInt(), 12);
    // The display set {true, false, true, true}, with flag i as bit i.
    EXPECT_EQ(r.value(QStringLiteral("indicator")).toInt(), 0b1101);
    // Date and time are joined into one local date-time, with no time zone applied.
    EXPECT_EQ(r.value(QStringLiteral("date_time")).toDateTime(), QDateTime(QDate(2024, 3, 10), QTime(14, 2, 59)));
    EXPECT_TRUE(r.value(QStringLiteral("summer")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("correct")).toInt(), -7);
    EXPECT_EQ(r.value(QStringLiteral("password")).toString(), QStringLiteral("123456"));
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("t_1_c")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("t_2_1")).toDouble(), 0.5);
    // zone_5 takes the sixth tariff text, "1".
    EXPECT_EQ(r.value(QStringLiteral("zone_5")).toInt(), 1);
    // time_1 is the second zone time, 06:30.
    EXPECT_EQ(r.value(QStringLiteral("time_1")).toTime(), QTime(6, 30));
    EXPECT_EQ(r.value(QStringLiteral("account_d")).toInt(), 15);
    EXPECT_EQ(r.value(QStringLiteral("account_h")).toInt(), 23);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("secperday")).toDouble(), 2.0);
    // All three current readings parsed, so no tariff is listed as unknown.
    EXPECT_TRUE(rows.unknownCurrentTariffs.isEmpty());
    // A meter that already had a number keeps its modem address: no modem row.
    EXPECT_FALSE(rows.modem);
}

TEST(ProgrammingRows, UntickedGroupsAndUnknownValuesStayNull)
{
    ProgrammingInput in = fullWrite(12345, 12345);
    // The schedule group stays ticked from fullWrite; only the one-tariff flag is added.
    in.checkIndi = in.checkTime = in.checkCorrect = in.checkPassword = false;
    in.checkOneTarif = true;
    in.deltaText.clear();  // no drift figure yet
    // Empty texts stand for readings the meter has not reported.
    in.currentTexts = {QStringLiteral("15,5"), QString(), QStringLiteral("7")};  // tariff 2 not reported yet
    in.billingDayTexts = {QString(), QStringLiteral("3"), QString()};
    const ProgrammingRows rows = programmingRows(in, Russian);
    const DbParams& r = rows.settings;
    // Every unticked group leaves its columns null. Zones 1 to 5 and every zone time are null too,
    // although the schedule group is still ticked: one-tariff operation replaces the zone
    // schedule.
    for (const char* column : {"indicator", "date_time", "summer", "correct", "password", "secperday", "t_2_c",
                               "t_1_1", "t_3_1", "zone_1", "zone_5", "time_0", "time_5"})
        EXPECT_TRUE(r.isNull(QLatin1String(column))) << column;
    // The known readings around an unknown one are kept.
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("t_1_c")).toDouble(), 15.5);
    // The empty second reading does not shift the others: the third text still goes to t_3_c.
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("t_3_c")).toDouble(), 7);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("t_2_1")).toDouble(), 3);
    // Tariffs are numbered from 1, so the empty second current text gives {2}. An empty
    // billing-day text only leaves its column null.
    EXPECT_EQ(rows.unknownCurrentTariffs, QList<int>{2});
    // One-tariff operation: zone 0 alone, 0.
    EXPECT_FALSE(r.isNull(QStringLiteral("zone_0")));
    EXPECT_EQ(r.value(QStringLiteral("zone_0")).toInt(), 0);
    // The billing day is kept whatever groups are unticked.
    EXPECT_EQ(r.value(QStringLiteral("account_d")).toInt(), 15);
}

// The modem row is built only when no number was read from the meter.
TEST(ProgrammingRows, ModemRowOfAMeterWithoutANumber)
{
    struct Case {
        qint64 number;
        int group;
        int address;
    };
    // Each expected pair fits group = (number / 100) mod 100 and address = number mod 100, a 0
    // becoming 100: 12345 gives 23 and 45, 10000 gives 100 and 100, 131071 gives 10 and 71.
    for (const Case& c : {Case{12345, 23, 45}, Case{10000, 100, 100}, Case{100, 1, 100}, Case{131071, 10, 71}}) {
        SCOPED_TRACE(c.number);
        // A read number of 0 means the meter had none, so a modem row must be built.
        const ProgrammingRows rows = programmingRows(fullWrite(c.number, 0), Russian);
        ASSERT_TRUE(rows.modem);
        EXPECT_EQ(rows.modem->value(QStringLiteral("plm_number")).toLongLong(), c.number);
        EXPECT_EQ(rows.modem->value(QStringLiteral("plm_group")).toInt(), c.group);
        EXPECT_EQ(rows.modem->value(QStringLiteral("plm_address")).toInt(), c.address);
        EXPECT_EQ(rows.modem->value(QStringLiteral("version")).toString(), QStringLiteral("2.14"));
    }
}

namespace {

// Each test gets workstation ws1 with a programming plant on port 1 and an active operator "op",
// whose keys every write carries.
class Programming : public testing::TestWithParam<Engine> {
protected:
    ProductionDb p{GetParam()};
    qint64 plantId = 0;
    qint64 personId = 0;

    void SetUp() override
    {
        ASSERT_TRUE(p.db);
        const qint64 computerId = p.computer(QStringLiteral("ws1"));
        plantId = p.plant(computerId, QStringLiteral("1"));
        personId = p.person(QStringLiteral("op"));
    }
    // Sets numberMarked from the argument and fills in the plant and operator keys seeded in
    // SetUp.
    ProgrammingInput write(qint64 number, quint32 readNumber, bool marked = false)
    {
        ProgrammingInput in = fullWrite(number, readNumber);
        in.numberMarked = marked;
        in.plantId = plantId;
        in.personId = personId;
        return in;
    }
    // Records one write through LogWriteSql, reading the typed numbers with the Russian locale.
    SqlLogResult log(const ProgrammingInput& in) { return LogWriteSql(*p.db, in, Russian); }
    qint64 count(const char* table) { return p.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))); }
};

} // namespace

TEST_P(Programming, NewMeterGetsOneOperationSettingsRowAndModemRow)
{
    const qint64 electroId = p.meter(12345);
    // A number typed in for a meter that had none, so all three rows are expected.
    const SqlLogResult result = log(write(12345, 0, true));
    ASSERT_EQ(result.outcome, SqlLogResult::Outcome::Recorded) << result.message.toStdString();

    const DbRows op = p.rows(QStringLiteral("SELECT * FROM operation"));
    ASSERT_EQ(op.recordCount(), 1);
    EXPECT_EQ(op.first(QStringLiteral("operation_id")).asInteger(), result.operationId);
    // A settings write is recorded as operation type 3 for the meter's key, the plant and the
    // operator, with success set.
    EXPECT_EQ(op.first(QStringLiteral("type_id")).asInteger(), 3);
    EXPECT_EQ(op.first(QStringLiteral("electro_id")).asInteger(), electroId);
    EXPECT_EQ(op.first(QStringLiteral("plant_id")).asInteger(), plantId);
    EXPECT_EQ(op.first(QStringLiteral("person_id")).asInteger(), personId);
    EXPECT_TRUE(op.first(QStringLiteral("success")).asBoolean());
    // date_operation is the time of recording, within five seconds of the test host's clock.
    EXPECT_LE(qAbs(op.first(QStringLiteral("date_operation")).asDateTime().secsTo(QDateTime::currentDateTime())), 5);

    const DbRows set = p.rows(QStringLiteral("SELECT * FROM set_lentar_dm"));
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.first(QStringLiteral("operation_id")).asInteger(), result.operationId);
    // date_time is the meter clock taken from the window, not the time of recording.
    EXPECT_EQ(set.first(QStringLiteral("date_time")).asDateTime(), QDateTime(QDate(2024, 3, 10), QTime(14, 2, 59)));
    EXPECT_EQ(set.first(QStringLiteral("time_2")).asTime(), QTime(8, 30));
    EXPECT_EQ(set.first(QStringLiteral("count_day")).asInteger(), 15);
    EXPECT_EQ(set.first(QStringLiteral("count_hour")).asInteger(), 23);
    EXPECT_DOUBLE_EQ(set.first(QStringLiteral("t_1_c")).asFloat(), 1234.5);
    EXPECT_TRUE(set.first(QStringLiteral("summer")).asBoolean());

    // The modem row carries the group 23 and address 45 derived from 12345.
    const DbRows dm = p.rows(QStringLiteral("SELECT * FROM set_dm"));
    ASSERT_EQ(dm.recordCount(), 1);
    EXPECT_EQ(dm.first(QStringLiteral("operation_id")).asInteger(), result.operationId);
    EXPECT_EQ(dm.first(QStringLiteral("plm_group")).asInteger(), 23);
    EXPECT_EQ(dm.first(QStringLiteral("plm_address")).asInteger(), 45);
    EXPECT_EQ(dm.first(QStringLiteral("plm_number")).asInteger(), 12345);
}

TEST_P(Programming, NumberChecks)
{
    p.meter(100);
    p.meter(200);
    // Meters of type 6 do not count for writes of type 8.
    p.meter(300, 6);  // listed, but for the one-tariff type
    // Meter 100 is numbered: set_dm holds its number from now on.
    ASSERT_EQ(log(write(100, 0, true)).outcome, SqlLogResult::Outcome::Recorded);

    struct Case {
        const char* what;
        ProgrammingInput in;
        SqlLogResult::Outcome expected;
    };
    // The cases run in order against one database: each recorded write adds rows that later cases
    // see.
    const Case cases[] = {
        {"not listed", write(999, 0, true), SqlLogResult::Outcome::UnknownNumber},
        {"listed for another type", write(300, 0, true), SqlLogResult::Outcome::UnknownNumber},
        {"the same number typed for another meter", write(100, 0, true), SqlLogResult::Outcome::DuplicateNumber},
        // Reprogramming meter 100, its number read from it: passes, and no modem row.
        {"the meter's own number", write(100, 100, false), SqlLogResult::Outcome::Recorded},
        {"a new number", write(200, 0, true), SqlLogResult::Outcome::Recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(log(c.in).outcome, c.expected);
    }
    // Three operations: meter 100 before the cases, then the own-number and new-number cases;
    // refused writes add nothing. Only the two writes with no read number, 100 and 200, added
    // set_dm rows.
    EXPECT_EQ(count("operation"), 3);
    EXPECT_EQ(count("set_lentar_dm"), 3);
    EXPECT_EQ(count("set_dm"), 2);
    // Reprogramming meter 100 with its own number added no second modem row.
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_dm WHERE plm_number = 100")), 1);
}

TEST_P(Programming, AFailingRowLeavesNothingAndSaysWhy)
{
    p.meter(12345);
    ProgrammingInput in = write(12345, 0, true);
    in.correction = 99;  // outside -31..31: the settings row is refused after the operation went in
    const SqlLogResult failed = log(in);
    ASSERT_EQ(failed.outcome, SqlLogResult::Outcome::Failed);
    EXPECT_FALSE(failed.message.isEmpty());
    // The operation inserted before the refused row is gone too, so all rows of a write stand or
    // fall together.
    EXPECT_EQ(count("operation"), 0);
    EXPECT_EQ(count("set_lentar_dm"), 0);
    EXPECT_EQ(count("set_dm"), 0);

    // The connection is usable for the next write.
    EXPECT_EQ(log(write(12345, 0, true)).outcome, SqlLogResult::Outcome::Recorded);
    EXPECT_EQ(count("operation"), 1);
}

TEST_P(Programming, SettingsRowBelongsToTheInsertedOperationNotThePlantsLargest)
{
    const qint64 electroId = p.meter(500);
    // An operation of this plant carried over from an older database with its own key,
    // larger than the keys the server hands out now.
    const QString imported = QStringLiteral("INSERT INTO operation(operation_id,type_id,electro_id,plant_id,person_id,success) "
                                            "%1 VALUES(100000,3,%2,%3,%4,1)")
                                 .arg(GetParam() == Engine::Postgres ? QStringLiteral("OVERRIDING SYSTEM VALUE") : QString())
                                 .arg(electroId)
                                 .arg(plantId)
                                 .arg(personId);
    // On PostgreSQL the key column takes an explicit value only with OVERRIDING SYSTEM VALUE; exec
    // stops the test if the insert fails.
    p.exec(imported);

    // The meter's own number was read, so no modem row is written.
    const SqlLogResult mine = log(write(500, 500));
    ASSERT_EQ(mine.outcome, SqlLogResult::Outcome::Recorded) << mine.message.toStdString();
    const DbRows set = p.rows(QStringLiteral("SELECT o.operation_id, o.success FROM set_lentar_dm s "
                                             "JOIN operation o ON o.operation_id = s.operation_id"));
    ASSERT_EQ(set.recordCount(), 1);
    // The settings row is joined to the key the insert returned; linked to the plant's largest key
    // it would point at 100000 instead.
    EXPECT_EQ(set.first(0).asInteger(), mine.operationId);
    EXPECT_NE(mine.operationId, 100000);
    EXPECT_EQ(count("operation"), 2);
}

TEST_P(Programming, LastProgrammingTimeSkipsWritesWithoutTheClock)
{
    p.meter(700);
    p.meter(701, 6);
    // An invalid date-time means no recorded write has a clock.
    EXPECT_FALSE(lastProgrammingTime(*p.db, 700, 8)->isValid());  // never programmed

    ASSERT_EQ(log(write(700, 0, true)).outcome, SqlLogResult::Outcome::Recorded);
    ProgrammingInput later = write(700, 700);
    later.date = QDate(2024, 3, 20);
    later.checkTime = false;  // date_time NULL
    ASSERT_EQ(log(later).outcome, SqlLogResult::Outcome::Recorded);

    // The later write has a null date_time, so the time comes from the first write: 14:02:59 on 10
    // March, not a time on the 20th.
    const DbOutcome<QDateTime> last = lastProgrammingTime(*p.db, 700, 8);
    ASSERT_TRUE(last.ok()) << last.error().toStdString();
    EXPECT_EQ(last.value(), QDateTime(QDate(2024, 3, 10), QTime(14, 2, 59)));
    // Meter 701 of type 6 was never programmed.
    EXPECT_FALSE(lastProgrammingTime(*p.db, 701, 6)->isValid());
}

TEST_P(Programming, SmallestUnprogrammedNumberOfTheType)
{
    p.meter(1003);
    p.meter(1001);
    p.meter(1002);
    p.meter(5, 6);
    const auto smallest = [&](int type) {
        const DbOutcome<DbRows> rows = smallestUnprogrammedNumber(*p.db, type);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        // The first column of the first row; a null QVariant when the query failed, and the test
        // expects null when no meter is left.
        return rows.ok() ? rows->first(0).value() : QVariant();
    };
    // The smallest number of type 8 regardless of the order the meters were listed in.
    EXPECT_EQ(smallest(8).toLongLong(), 1001);
    ASSERT_EQ(log(write(1001, 0, true)).outcome, SqlLogResult::Outcome::Recorded);
    EXPECT_EQ(smallest(8).toLongLong(), 1002);
    // The type 6 meter is found by its own type only.
    EXPECT_EQ(smallest(6).toLongLong(), 5);
    ASSERT_EQ(log(write(1002, 0, true)).outcome, SqlLogResult::Outcome::Recorded);
    ASSERT_EQ(log(write(1003, 0, true)).outcome, SqlLogResult::Outcome::Recorded);
    EXPECT_TRUE(smallest(8).isNull());  // none left
}

TEST_P(Programming, RestoreTakesTheNewestScheduleAndDisplaySet)
{
    // With no writes recorded, restoring succeeds, reports one-tariff operation and leaves every
    // zone and the display set unset.
    const DbOutcome<RestoredSettings> empty = restoreLastSettingsSql(*p.db);
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    EXPECT_TRUE(empty->oneTariff);
    EXPECT_FALSE(empty->zoneTariffs[0]);
    EXPECT_FALSE(empty->displaySet);

    p.meter(1);
    p.meter(2);
    p.meter(3);
    ASSERT_EQ(log(write(1, 0, true)).outcome, SqlLogResult::Outcome::Recorded);  // schedule, display 1101
    ProgrammingInput second = write(2, 0, true);
    // Without the schedule group this write adds no zone schedule, but it does add a display set,
    // 0100.
    second.checkShedule = false;
    second.displaySet = {false, true, false, false};
    ASSERT_EQ(log(second).outcome, SqlLogResult::Outcome::Recorded);

    const DbOutcome<RestoredSettings> zones = restoreLastSettingsSql(*p.db);
    ASSERT_TRUE(zones.ok());
    EXPECT_FALSE(zones->oneTariff);
    // Zones come from the first write, the newest with a schedule, and the display set from the
    // second, so the two can come from different rows.
    EXPECT_EQ(zones->zoneTariffs[5], QStringLiteral("1"));
    EXPECT_EQ(zones->zoneTimes[4], QTime(17, 30));
    EXPECT_EQ(zones->displaySet, (std::array<bool, 4>{false, true, false, false}));
    // No password is restored, although both writes recorded one.
    EXPECT_FALSE(zones->password);

    // The newest schedule is a one-tariff one: ticked, zone rows untouched; the display
    // set comes from the newest row that has one.
    ProgrammingInput third = write(3, 0, true);
    third.checkOneTarif = true;
    // No display set in the third write, so the second write's set is still the newest one.
    third.checkIndi = false;
    ASSERT_EQ(log(third).outcome, SqlLogResult::Outcome::Recorded);
    const DbOutcome<RestoredSettings> one = restoreLastSettingsSql(*p.db);
    ASSERT_TRUE(one.ok());
    EXPECT_TRUE(one->oneTariff);
    // A one-tariff schedule restores no zone tariff or time.
    for (std::size_t zone = 0; zone < 6; ++zone) {
        EXPECT_FALSE(one->zoneTariffs[zone]);
        EXPECT_FALSE(one->zoneTimes[zone]);
    }
    EXPECT_EQ(one->displaySet, (std::array<bool, 4>{false, true, false, false}));
}

TEST_P(Programming, ServerInUtcWorkstationInMoscowKeepsTheWorkstationsWallClock)
{
    if (GetParam() == Engine::Postgres) {
        // Every session of the server starts in UTC.
        p.administer({QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET timezone TO ''UTC''', "
                                   "current_database()); END $$")});
        p.db->close();
    }
    // WorkstationZone puts this process in Moscow time, +3 hours all year, which the next
    // assertion checks.
    const WorkstationZone moscow("Europe/Moscow");
    const QDateTime wallClock = QDateTime::currentDateTime();
    ASSERT_EQ(wallClock.offsetFromUtc(), 3 * 3600);
    p.meter(100);

    // The clock the workstation and its meters are set to.
    const DbOutcome<QDateTime> server = serverTime(*p.db);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The server's time comes back as the workstation's local clock, within a minute, even from a
    // UTC session.
    EXPECT_LE(qAbs(server->secsTo(QDateTime::currentDateTime())), 60) << server->toString().toStdString();

    // The clock written into the meter is the window's wall clock; the record keeps it.
    ProgrammingInput in = write(100, 100);
    in.date = wallClock.date();
    // Whole seconds only, so the stored value can be compared exactly.
    in.time = QTime(wallClock.time().hour(), wallClock.time().minute(), wallClock.time().second());
    const SqlLogResult recorded = log(in);
    ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
    const QDateTime written(in.date, in.time);
    const DbRows row = p.rows(QStringLiteral("SELECT s.date_time, o.date_operation FROM set_lentar_dm s "
                                             "JOIN operation o ON o.operation_id = s.operation_id"));
    ASSERT_EQ(row.recordCount(), 1);
    // date_time reads back as the written wall clock, not shifted by the three hours between the
    // zones.
    EXPECT_EQ(row.first(0).asDateTime(), written) << row.first(0).asText().toStdString();
    EXPECT_LE(qAbs(row.first(1).asDateTime().secsTo(QDateTime::currentDateTime())), 60)
        << row.first(1).asText().toStdString();
    if (GetParam() == Engine::Postgres) {
        // As the server keeps it, read without the driver: the same wall clock.
        EXPECT_EQ(p.rows(QStringLiteral("SELECT to_char(date_time, 'YYYY-MM-DD HH24:MI:SS') FROM set_lentar_dm"))
                      .first(0)
                      .asText(),
                  written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    // The last programming, from which the drift figure is measured.
    const DbOutcome<QDateTime> last = lastProgrammingTime(*p.db, 100, 8);
    ASSERT_TRUE(last.ok()) << last.error().toStdString();
    // The last programming time is the written wall clock too, so measuring the drift from it is
    // not off by the zone difference.
    EXPECT_EQ(last.value(), written);
}

TEST_P(Programming, SchemaChangedBetweenTwoRecordsOfOneSession)
{
    p.meter(100);
    p.meter(101);
    // The session runs identification, the number check and one write before the change, so it has
    // used these tables and the view already.
    ASSERT_TRUE(identifyWorkstation(*p.db, QStringLiteral("ws1"), QStringLiteral("op")).ok());
    // checkNumber gives 1 for meter 100 of type 8.
    ASSERT_EQ(checkNumber(*p.db, 100, 8).value(), 1);
    ASSERT_EQ(log(write(100, 100)).outcome, SqlLogResult::Outcome::Recorded);

    // The administrator adds columns and makes the meter view anew while the program runs.
    QStringList change = {QStringLiteral("ALTER TABLE computer ADD COLUMN location TEXT"),
                          QStringLiteral("ALTER TABLE operation ADD COLUMN note TEXT"),
                          QStringLiteral("DROP VIEW electrometer"),
                          QStringLiteral("CREATE VIEW electrometer AS SELECT electro_id, number, type_id, "
                                         "'x' AS batch FROM duzezerezudu")};
    if (GetParam() == Engine::Postgres)  // the id the insert returns changes its type: stale inside the transaction
        change.append(QStringLiteral("ALTER TABLE operation ALTER COLUMN operation_id TYPE bigint"));
    // The statements run on a connection of their own, so p.db's session stays open across the
    // change.
    p.administer(change);

    const DbOutcome<WorkstationIdentity> again = identifyWorkstation(*p.db, QStringLiteral("ws1"), QStringLiteral("op"));
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    // The same session still identifies the workstation after the change.
    EXPECT_EQ(again->PlantId, plantId);
    const SqlLogResult second = log(write(101, 101));
    ASSERT_EQ(second.outcome, SqlLogResult::Outcome::Recorded) << second.message.toStdString();
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 2);
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_lentar_dm")), 2);
}

TEST_P(Programming, OperatingTimeCounterOfTwoToTheThirtyFirstAndMore)
{
    p.meter(100);
    ProgrammingInput uninitialised = write(100, 100);
    // 2^32 − 1, the largest 32-bit unsigned counter; turn_on must keep it whole, beyond a signed
    // 32-bit value.
    uninitialised.operatingSeconds = 4294967295u;
    const SqlLogResult recorded = log(uninitialised);
    ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
    EXPECT_EQ(p.value(QStringLiteral("SELECT turn_on FROM set_lentar_dm")), 4294967295LL);

    // The 32-bit column is set up on PostgreSQL only.
    if (GetParam() != Engine::Postgres)
        return;
    // A plant database whose column is 32-bit says so, and records nothing.
    p.administer({QStringLiteral("DELETE FROM set_lentar_dm"),
                QStringLiteral("ALTER TABLE set_lentar_dm ALTER COLUMN turn_on TYPE integer")});
    ProgrammingInput wide = write(100, 100);
    // 2^31, one more than the largest signed 32-bit value, 2147483647.
    wide.operatingSeconds = 2147483648u;
    const SqlLogResult refused = log(wide);
    ASSERT_EQ(refused.outcome, SqlLogResult::Outcome::Failed);
    // The message quotes the counter value and the column name.
    EXPECT_TRUE(refused.message.contains(QStringLiteral("наработка счетчика 2147483648 с не помещается в столбец "
                                                        "turn_on")))
        << refused.message.toStdString();
    // The message also names bigint.
    EXPECT_TRUE(refused.message.contains(QStringLiteral("bigint")));
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_lentar_dm")), 0);
    // The refused write left no operation row: only the first write's operation remains.
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 1);  // the first one only
}

// Every Programming test runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, Programming, testing::Values(Engine::Sqlite, Engine::Postgres), engineName);
