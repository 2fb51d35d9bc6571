// A production-database connection lost under the program, on the real PostgreSQL
// server: the next statement reconnects once; while the server is down the write fails
// with the server's message and leaves nothing behind, and the next write after it is
// back is recorded.
#include "production_db.h"
#include "records/production_identity.h"
#include "records/production_programming.h"

namespace {

// PostgreSQL only, where the server can end a session and be stopped and started.
class LostConnection : public testing::Test {
protected:
    ProductionDb p{Engine::Postgres};
    ProgrammingInput in;

    void SetUp() override
    {
        ASSERT_TRUE(p.db);
        p.meter(12345);
        in.number = 12345;
        in.meterTypeId = 8;
        in.plantId = p.plant(p.computer(QStringLiteral("ws1")), QStringLiteral("1"));
        in.personId = p.person(QStringLiteral("op"));
        in.currentTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    }
    qint64 count(const char* table) { return p.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))); }
};

} // namespace

TEST_F(LostConnection, SessionEndedByTheServerIsReopenedForTheNextStatement)
{
    // A second connection stands for the workstation, so ending its session leaves p.db's session
    // open for the checks.
    SqlConnection workstation(pgTestSettings(testPostgres(), p.db->settings().name));
    SqlStatement pid(workstation, QStringLiteral("pid"), QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid.open().ok());
    // The administrator ends the workstation's session.
    p.rows(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.field(0).asInteger()));

    // The first statement after the session ended succeeds by reconnecting.
    const DbOutcome<WorkstationIdentity> identity = identifyWorkstation(workstation, QStringLiteral("ws1"), QStringLiteral("op"));
    ASSERT_TRUE(identity.ok()) << identity.error().toStdString();
    EXPECT_EQ(identity->PersonId, in.personId);

    // Reopening the pid query reconnects as well and gives the new session's pid, which is ended
    // before a write.
    ASSERT_TRUE(pid.open().ok());
    p.rows(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.field(0).asInteger()));
    const SqlLogResult logged = LogWriteSql(workstation, in);
    EXPECT_EQ(logged.outcome, SqlLogResult::Outcome::Recorded) << logged.message.toStdString();
    EXPECT_EQ(count("operation"), 1);
}

TEST_F(LostConnection, ServerDownFailsTheWriteAndTheNextOneAfterItIsBackIsRecorded)
{
    SqlConnection workstation(pgTestSettings(testPostgres(), p.db->settings().name));
    ASSERT_TRUE(identifyWorkstation(workstation, QStringLiteral("ws1"), QStringLiteral("op")).ok());

    // The server is started again right after the failed write, before any check, so later
    // statements reach it.
    testPostgres().stop();
    const SqlLogResult failed = LogWriteSql(workstation, in);
    ASSERT_TRUE(testPostgres().start()) << testPostgres().error().toStdString();
    EXPECT_EQ(failed.outcome, SqlLogResult::Outcome::Failed);
    EXPECT_FALSE(failed.message.isEmpty());

    // p.db's session ended with the server; closing it lets the count reopen it.
    p.db->close();
    // The failed write left no operation row.
    EXPECT_EQ(count("operation"), 0);
    // The workstation connection reconnects for this write, which records all three rows.
    const SqlLogResult logged = LogWriteSql(workstation, in);
    EXPECT_EQ(logged.outcome, SqlLogResult::Outcome::Recorded) << logged.message.toStdString();
    EXPECT_EQ(count("operation"), 1);
    EXPECT_EQ(count("set_lentar_dm"), 1);
    EXPECT_EQ(count("set_dm"), 1);
}
