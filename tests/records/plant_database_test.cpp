// The production database as plants run it, on the real PostgreSQL server: two
// workstations racing for one number, and flag columns of the plant's own type.
#include "production_db.h"
#include "records/production_programming.h"
#include "records/production_spoilage.h"
#include <QElapsedTimer>
#include <QThread>
#include <thread>

namespace {

// Builds a programming of meter type 8 with a fixed version, date, time, summer flag and current
// texts. The caller chooses the number, the number read from the meter, whether it was marked, and
// the plant and person the operation is recorded under.
ProgrammingInput programming(qint64 number, quint32 readNumber, bool marked, qint64 plantId, qint64 personId)
{
    ProgrammingInput in;
    in.number = number;
    in.readNumber = readNumber;
    in.numberMarked = marked;
    in.meterTypeId = 8;
    in.plantId = plantId;
    in.personId = personId;
    in.version = QStringLiteral("2.14");
    in.checkTime = true;
    in.date = QDate(2024, 3, 10);
    in.time = QTime(14, 2, 59);
    in.summer = true;
    in.currentTexts = {QStringLiteral("1,5"), QStringLiteral("0"), QStringLiteral("0")};
    return in;
}

} // namespace

// Runs the same record-then-reject sequence twice, each time on a fresh database. The first pass
// keeps the schema's smallint flag columns; the second first turns operation.success and
// set_lentar_dm.summer into boolean. The write and reject code therefore has to work with either
// column type.
TEST(PlantDatabaseFlags, RecordAndRejectOnSmallintAndBooleanFlagColumns)
{
    for (const bool boolean : {false, true}) {
        SCOPED_TRACE(boolean ? "boolean" : "smallint");
        ProductionDb p(Engine::Postgres);
        ASSERT_TRUE(p.db);
        // A plant that declares its flags as the boolean type they are.
        const char* const toBoolean[] = {
            "ALTER TABLE operation DROP CONSTRAINT operation_success_check",
            "ALTER TABLE operation ALTER COLUMN success DROP DEFAULT",
            "ALTER TABLE operation ALTER COLUMN success TYPE boolean USING success = 1",
            "ALTER TABLE operation ALTER COLUMN success SET DEFAULT true",
            "ALTER TABLE set_lentar_dm DROP CONSTRAINT set_lentar_dm_summer_check",
            "ALTER TABLE set_lentar_dm ALTER COLUMN summer TYPE boolean USING summer = 1",
        };
        // The statements run only in the boolean pass; in the smallint pass the loop does nothing.
        // USING success = 1 maps 1 to true and any other value to false.
        for (const char* sql : toBoolean) {
            if (boolean) {
                ASSERT_TRUE(p.runAsIs(QString::fromLatin1(sql)).ok()) << sql;
            }
        }
        const qint64 plantId = p.plant(p.computer(QStringLiteral("ws1")), QStringLiteral("1"));
        const qint64 personId = p.person(QStringLiteral("op"));
        const qint64 programmedMeter = p.meter(100);
        const qint64 otherMeter = p.meter(200);

        // Records a programming of meter 100, read as 100 and not marked, which must succeed on a
        // fresh database.
        const SqlLogResult recorded = LogWriteSql(*p.db, programming(100, 100, false, plantId, personId), Russian);
        ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
        // Today's programming marked unsuccessful, and a meter not programmed today given
        // an unsuccessful one.
        const DbOutcome<qint64> marked = storeReject(*p.db, RejectRecord{programmedMeter, plantId, personId, QStringLiteral("K1")});
        ASSERT_TRUE(marked.ok()) << marked.error().toStdString();
        // Rejecting the meter programmed today marks that same operation rather than adding one,
        // so the id equals the recorded one. Meter 200 has no operation, so its reject adds a new
        // one.
        EXPECT_EQ(marked.value(), recorded.operationId);
        const DbOutcome<qint64> added = storeReject(*p.db, RejectRecord{otherMeter, plantId, personId, QStringLiteral("K2")});
        ASSERT_TRUE(added.ok()) << added.error().toStdString();

        // Casting to integer lets one check cover both column types. The LEFT JOIN keeps the
        // reject-only operation, which has no settings row, and ordering by id puts the recorded
        // one first.
        const DbRows flags = p.rows(QStringLiteral("SELECT CAST(o.success AS integer), CAST(s.summer AS integer) "
                                                   "FROM operation o LEFT JOIN set_lentar_dm s "
                                                   "ON s.operation_id = o.operation_id ORDER BY o.operation_id"));
        ASSERT_EQ(flags.recordCount(), 2);
        EXPECT_EQ(flags.field(0, 0).asInteger(), 0);  // rejected after it was recorded as 1
        // summer was given as true, so it reads 1 in either column type.
        EXPECT_EQ(flags.field(0, 1).asInteger(), 1);
        EXPECT_EQ(flags.field(1, 0).asInteger(), 0);
        // Each reject writes a spoilage row, including the one that only marked an existing
        // operation.
        EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM spoilage")), 2);
    }
}

// Two workstations, each with its own plant on its own computer, record the same marked number 777
// at once. Exactly one has to be recorded and the other reported as a duplicate, with neither
// failing.
TEST(PlantDatabaseRace, TwoWorkstationsGivingOneNumberAtOnceRecordItOnce)
{
    ProductionDb p(Engine::Postgres);
    ASSERT_TRUE(p.db);
    const qint64 computerA = p.computer(QStringLiteral("wsA"));
    const qint64 computerB = p.computer(QStringLiteral("wsB"));
    const qint64 plants[2] = {p.plant(computerA, QStringLiteral("1")), p.plant(computerB, QStringLiteral("1"))};
    const qint64 personId = p.person(QStringLiteral("op"));
    p.meter(777);

    // Two administrator's locks make the race certain: the one on set_dm holds both
    // workstations back at their duplicate check, so both check before either records;
    // the one on set_lentar_dm then holds both back behind their check, so neither has
    // recorded the number when the other checks.
    const std::unique_ptr<SqlConnection> checkLock = p.another();
    const std::unique_ptr<SqlConnection> recordLock = p.another();
    for (const auto& [admin, table] : {std::pair{checkLock.get(), "set_dm"}, std::pair{recordLock.get(), "set_lentar_dm"}}) {
        // Each administrator's connection opens a transaction and locks one table exclusively; the
        // lock is held until that transaction commits.
        ASSERT_TRUE(admin->beginTransaction().ok());
        ASSERT_TRUE(p.runAsIs(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(QLatin1String(table)), admin)
                        .ok());
    }
    const std::unique_ptr<SqlConnection> watcher = p.another();
    // Polls pg_locks through a third connection every 20 ms for up to 10 s until at least two lock
    // requests on the table are waiting. It returns the last count seen, so a timeout shows as a
    // number below 2, and a failed poll leaves the previous count.
    const auto bothWaitFor = [&](const char* table) {
        QElapsedTimer waited;
        waited.start();
        qint64 waiting = 0;
        while (waited.elapsed() < 10000) {
            SqlStatement q(*watcher, QStringLiteral("waiting"),
                           QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND relation = '%1'::regclass")
                               .arg(QLatin1String(table)));
            if (q.open().ok() && (waiting = q.field(0).asInteger()) >= 2)
                break;
            QThread::msleep(20);
        }
        return waiting;
    };

    SqlLogResult results[2];
    std::thread workstations[2];
    for (int w = 0; w < 2; ++w)
        workstations[w] = std::thread([&, w] {
            // The temporary connection from another() is used only for its settings.
            SqlConnection db(p.another()->settings());  // a connection belongs to its thread
            results[w] = LogWriteSql(db, programming(777, 0, true, plants[w], personId), Russian);
        });
    // A count below 2 fails the check but the test goes on, so the locks are still released and
    // the threads can finish and be joined.
    EXPECT_EQ(bothWaitFor("set_dm"), 2);
    ASSERT_TRUE(checkLock->commit().ok());
    EXPECT_EQ(bothWaitFor("set_lentar_dm"), 2);
    ASSERT_TRUE(recordLock->commit().ok());
    for (std::thread& t : workstations)
        t.join();

    int recorded = 0;
    int duplicates = 0;
    for (const SqlLogResult& r : results) {
        // Each bool adds 0 or 1 to its counter.
        recorded += r.outcome == SqlLogResult::Outcome::Recorded;
        duplicates += r.outcome == SqlLogResult::Outcome::DuplicateNumber;
        EXPECT_NE(r.outcome, SqlLogResult::Outcome::Failed) << r.message.toStdString();
    }
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(duplicates, 1);
    // The number is in set_dm once and only one operation exists, so the workstation told of the
    // duplicate left nothing behind.
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_dm WHERE plm_number = 777")), 1);
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 1);
}
