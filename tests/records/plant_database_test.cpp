// The production database as plants run it: a server in another time zone, a schema
// changed by the administrator under a running session, two workstations racing for one
// number, flag and counter columns of the plant's own types. On the real PostgreSQL
// server, and on SQLite where the engine can have the same fault.
#include "production_db.h"
#include "workstation_zone.h"
#include "records/production_identity.h"
#include "records/production_programming.h"
#include "records/production_queries.h"
#include "records/production_spoilage.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <thread>

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);

// Runs `sql` as it stands, not prepared (PostgreSQL prepares no DDL), as an
// administrator's tool does.
DbStatus runAsIs(SqlConnection& db, const QString& sql)
{
    if (DbStatus opened = db.open(); !opened.ok())
        return opened;
    QSqlQuery query(db.database());
    if (!query.exec(sql))
        return DbStatus::failure(query.lastError().text());
    return DbStatus::success();
}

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

class PlantDatabase : public testing::TestWithParam<Engine> {
protected:
    ProductionDb p{GetParam()};
    qint64 plantId = 0;
    qint64 personId = 0;

    void SetUp() override
    {
        ASSERT_TRUE(p.db);
        plantId = p.plant(p.computer(QStringLiteral("ws1")), QStringLiteral("1"));
        personId = p.person(QStringLiteral("op"));
    }
    ProgrammingInput write(qint64 number, quint32 readNumber, bool marked = false)
    {
        return programming(number, readNumber, marked, plantId, personId);
    }
    SqlLogResult log(const ProgrammingInput& in) { return LogWriteSql(*p.db, in, Russian); }
    bool postgres() const { return GetParam() == Engine::Postgres; }
    // An administrator's statements on a connection of their own.
    void administer(const QStringList& statements)
    {
        const std::unique_ptr<SqlConnection> admin = p.another();
        for (const QString& sql : statements) {
            const DbStatus done = runAsIs(*admin, sql);
            ASSERT_TRUE(done.ok()) << sql.toStdString() << ": " << done.error().toStdString();
        }
    }
};

} // namespace

TEST_P(PlantDatabase, ServerInUtcWorkstationInMoscowKeepsTheWorkstationsWallClock)
{
    if (postgres()) {
        // Every session of the server starts in UTC.
        administer({QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET timezone TO ''UTC''', "
                                   "current_database()); END $$")});
        p.db->close();
    }
    const WorkstationZone moscow("Europe/Moscow");
    const QDateTime wallClock = QDateTime::currentDateTime();
    ASSERT_EQ(wallClock.offsetFromUtc(), 3 * 3600);
    p.meter(100);

    // The clock the workstation and its meters are set to.
    const DbOutcome<QDateTime> server = serverTime(*p.db);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    EXPECT_LE(qAbs(server->secsTo(QDateTime::currentDateTime())), 60) << server->toString().toStdString();

    // The clock written into the meter is the window's wall clock; the record keeps it.
    ProgrammingInput in = write(100, 100);
    in.date = wallClock.date();
    in.time = QTime(wallClock.time().hour(), wallClock.time().minute(), wallClock.time().second());
    const SqlLogResult recorded = log(in);
    ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
    const QDateTime written(in.date, in.time);
    const DbRows row = p.rows(QStringLiteral("SELECT s.date_time, o.date_operation FROM set_lentar_dm s "
                                             "JOIN operation o ON o.operation_id = s.operation_id"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.first(0).asDateTime(), written) << row.first(0).asText().toStdString();
    EXPECT_LE(qAbs(row.first(1).asDateTime().secsTo(QDateTime::currentDateTime())), 60)
        << row.first(1).asText().toStdString();
    if (postgres()) {
        // As the server keeps it, read without the driver: the same wall clock.
        EXPECT_EQ(p.rows(QStringLiteral("SELECT to_char(date_time, 'YYYY-MM-DD HH24:MI:SS') FROM set_lentar_dm"))
                      .first(0)
                      .asText(),
                  written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    // The last programming, from which the drift figure is measured.
    const DbOutcome<QDateTime> last = lastProgrammingTime(*p.db, 100, 8);
    ASSERT_TRUE(last.ok()) << last.error().toStdString();
    EXPECT_EQ(last.value(), written);
}

TEST_P(PlantDatabase, SchemaChangedBetweenTwoRecordsOfOneSession)
{
    p.meter(100);
    p.meter(101);
    ASSERT_TRUE(identifyWorkstation(*p.db, QStringLiteral("ws1"), QStringLiteral("op")).ok());
    ASSERT_EQ(checkNumber(*p.db, 100, 8).value(), 1);
    ASSERT_EQ(log(write(100, 100)).outcome, SqlLogResult::Outcome::Recorded);

    // The administrator adds columns and makes the meter view anew while the program runs.
    QStringList change = {QStringLiteral("ALTER TABLE computer ADD COLUMN location TEXT"),
                          QStringLiteral("ALTER TABLE operation ADD COLUMN note TEXT"),
                          QStringLiteral("DROP VIEW electrometer"),
                          QStringLiteral("CREATE VIEW electrometer AS SELECT electro_id, number, type_id, "
                                         "'x' AS batch FROM duzezerezudu")};
    if (postgres())  // the id the insert returns changes its type: stale inside the transaction
        change.append(QStringLiteral("ALTER TABLE operation ALTER COLUMN operation_id TYPE bigint"));
    administer(change);

    const DbOutcome<WorkstationIdentity> again = identifyWorkstation(*p.db, QStringLiteral("ws1"), QStringLiteral("op"));
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_EQ(again->PlantId, plantId);
    const SqlLogResult second = log(write(101, 101));
    ASSERT_EQ(second.outcome, SqlLogResult::Outcome::Recorded) << second.message.toStdString();
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 2);
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_lentar_dm")), 2);
}

TEST_P(PlantDatabase, OperatingTimeCounterOfTwoToTheThirtyFirstAndMore)
{
    p.meter(100);
    ProgrammingInput uninitialised = write(100, 100);
    uninitialised.operatingSeconds = 4294967295u;
    const SqlLogResult recorded = log(uninitialised);
    ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
    EXPECT_EQ(p.value(QStringLiteral("SELECT turn_on FROM set_lentar_dm")), 4294967295LL);

    if (!postgres())
        return;
    // A plant database whose column is 32-bit says so, and records nothing.
    administer({QStringLiteral("DELETE FROM set_lentar_dm"),
                QStringLiteral("ALTER TABLE set_lentar_dm ALTER COLUMN turn_on TYPE integer")});
    ProgrammingInput wide = write(100, 100);
    wide.operatingSeconds = 2147483648u;
    const SqlLogResult refused = log(wide);
    ASSERT_EQ(refused.outcome, SqlLogResult::Outcome::Failed);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("наработка счетчика 2147483648 с не помещается в столбец "
                                                        "turn_on")))
        << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QStringLiteral("bigint")));
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_lentar_dm")), 0);
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 1);  // the first one only
}

INSTANTIATE_TEST_SUITE_P(Engines, PlantDatabase, testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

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
        for (const char* sql : toBoolean) {
            if (boolean) {
                ASSERT_TRUE(runAsIs(*p.db, QString::fromLatin1(sql)).ok()) << sql;
            }
        }
        const qint64 plantId = p.plant(p.computer(QStringLiteral("ws1")), QStringLiteral("1"));
        const qint64 personId = p.person(QStringLiteral("op"));
        const qint64 programmedMeter = p.meter(100);
        const qint64 otherMeter = p.meter(200);

        const SqlLogResult recorded = LogWriteSql(*p.db, programming(100, 100, false, plantId, personId), Russian);
        ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
        // Today's programming marked unsuccessful, and a meter not programmed today given
        // an unsuccessful one.
        const DbOutcome<qint64> marked = storeReject(*p.db, RejectRecord{programmedMeter, plantId, personId, QStringLiteral("K1")});
        ASSERT_TRUE(marked.ok()) << marked.error().toStdString();
        EXPECT_EQ(marked.value(), recorded.operationId);
        const DbOutcome<qint64> added = storeReject(*p.db, RejectRecord{otherMeter, plantId, personId, QStringLiteral("K2")});
        ASSERT_TRUE(added.ok()) << added.error().toStdString();

        const DbRows flags = p.rows(QStringLiteral("SELECT CAST(o.success AS integer), CAST(s.summer AS integer) "
                                                   "FROM operation o LEFT JOIN set_lentar_dm s "
                                                   "ON s.operation_id = o.operation_id ORDER BY o.operation_id"));
        ASSERT_EQ(flags.recordCount(), 2);
        EXPECT_EQ(flags.field(0, 0).asInteger(), 0);  // rejected after it was recorded as 1
        EXPECT_EQ(flags.field(0, 1).asInteger(), 1);
        EXPECT_EQ(flags.field(1, 0).asInteger(), 0);
        EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM spoilage")), 2);
    }
}

TEST(PlantDatabaseRace, TwoWorkstationsGivingOneNumberAtOnceRecordItOnce)
{
    ProductionDb p(Engine::Postgres);
    ASSERT_TRUE(p.db);
    const qint64 computerA = p.computer(QStringLiteral("wsA"));
    const qint64 computerB = p.computer(QStringLiteral("wsB"));
    const qint64 plants[2] = {p.plant(computerA, QStringLiteral("1")), p.plant(computerB, QStringLiteral("1"))};
    const qint64 personId = p.person(QStringLiteral("op"));
    p.meter(777);

    // The administrator's lock holds both workstations back at their duplicate check,
    // so both check before either records.
    const std::unique_ptr<SqlConnection> admin = p.another();
    ASSERT_TRUE(admin->beginTransaction().ok());
    ASSERT_TRUE(runAsIs(*admin, QStringLiteral("LOCK TABLE set_dm IN ACCESS EXCLUSIVE MODE")).ok());

    SqlLogResult results[2];
    std::thread workstations[2];
    for (int w = 0; w < 2; ++w)
        workstations[w] = std::thread([&, w] {
            SqlConnection db(p.another()->settings());  // a connection belongs to its thread
            results[w] = LogWriteSql(db, programming(777, 0, true, plants[w], personId), Russian);
        });
    // Both wait for the lock.
    const std::unique_ptr<SqlConnection> watcher = p.another();
    QElapsedTimer waited;
    waited.start();
    qint64 waiting = 0;
    while (waited.elapsed() < 10000) {
        SqlStatement q(*watcher, QStringLiteral("waiting"),
                       QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND relation = 'set_dm'::regclass"));
        if (q.open().ok() && (waiting = q.field(0).asInteger()) >= 2)
            break;
        QThread::msleep(20);
    }
    EXPECT_EQ(waiting, 2);
    ASSERT_TRUE(admin->commit().ok());
    for (std::thread& t : workstations)
        t.join();

    int recorded = 0;
    int duplicates = 0;
    for (const SqlLogResult& r : results) {
        recorded += r.outcome == SqlLogResult::Outcome::Recorded;
        duplicates += r.outcome == SqlLogResult::Outcome::DuplicateNumber;
        EXPECT_NE(r.outcome, SqlLogResult::Outcome::Failed) << r.message.toStdString();
    }
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(duplicates, 1);
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM set_dm WHERE plm_number = 777")), 1);
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 1);
}
