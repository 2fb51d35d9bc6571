// The PostgreSQL server killed in the middle of recording a programming: nothing of
// that programming stays (no operation without its settings row), the write reports a
// failure, and the next write after the server is back is recorded on the same
// connection.
#include "pg_sql_settings.h"
#include "pg_test_server.h"
#include "records/production_programming.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

ProgrammingInput newMeterProgramming(qint64 number)
{
    ProgrammingInput in;
    in.number = number;
    in.numberMarked = true;
    in.readNumber = 0;  // a meter without a number: the modem row is written last
    in.meterTypeId = 8;
    in.plantId = 1;
    in.personId = 1;
    in.checkTime = true;
    in.version = QStringLiteral("4.10");
    in.operatingSeconds = 777;
    in.date = QDate(2026, 12, 12);
    in.time = QTime(10, 0);
    in.currentTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    in.billingDayTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    return in;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST(ProductionCrash, ServerKilledMidWriteLeavesNoHalfOperationAndTheNextWriteIsRecorded)
{
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("crash_test"))) << pg.error().toStdString();
    ASSERT_TRUE(pg.psql(QStringLiteral("crash_test"),
                        QStringLiteral("INSERT INTO computer(name) VALUES('ws-1');"
                                       "INSERT INTO operator(login) VALUES('ivanov');"
                                       "INSERT INTO plant(computer_id, type_id, port) VALUES(1, 3, '1');"
                                       "INSERT INTO duzezerezudu(number, type_id) VALUES(12345, 8), (12346, 8);")))
        << pg.error().toStdString();
    const SqlSettings settings = pgTestSettings(pg, QStringLiteral("crash_test"));

    // Another session holds the modem table, so the write stops after its operation and
    // settings rows, inside its transaction, until the server dies.
    SqlConnection holder(settings);
    ASSERT_TRUE(holder.beginTransaction().ok());
    QSqlQuery lock(holder.database());  // LOCK cannot be prepared: run as it stands
    ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE set_dm IN EXCLUSIVE MODE"))) << lock.lastError().text().toStdString();

    std::atomic<bool> firstDone{false};
    std::atomic<bool> serverBack{false};
    DbStatus first = DbStatus::success();
    DbStatus second = DbStatus::failure(QStringLiteral("not run"));
    std::thread workstation([&] {
        SqlConnection db(settings);  // a connection belongs to its thread
        const ProgrammingInput in1 = newMeterProgramming(12345);
        first = InsertProgramming(db, 1, in1, programmingRows(in1, QLocale::c())).status();
        firstDone = true;
        while (!serverBack)
            QThread::msleep(20);
        const ProgrammingInput in2 = newMeterProgramming(12346);
        second = InsertProgramming(db, 2, in2, programmingRows(in2, QLocale::c())).status();
    });

    const bool blocked = waitFor([&] {
        QString waiting;
        return pg.psql(QStringLiteral("crash_test"), QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted"),
                       &waiting)
            && waiting.trimmed().toInt() > 0;
    });
    pg.crash();
    const bool returned = waitFor([&] { return firstDone.load(); });
    ASSERT_TRUE(pg.start()) << pg.error().toStdString();
    serverBack = true;
    workstation.join();
    ASSERT_TRUE(blocked) << "the write never reached the locked table";
    ASSERT_TRUE(returned);

    EXPECT_FALSE(first.ok());
    EXPECT_FALSE(first.error().isEmpty());
    EXPECT_TRUE(second.ok()) << second.error().toStdString();

    QString rows;
    ASSERT_TRUE(pg.psql(QStringLiteral("crash_test"),
                        QStringLiteral("SELECT e.number, s.turn_on, d.plm_number FROM operation o "
                                       "JOIN duzezerezudu e USING (electro_id) "
                                       "LEFT JOIN set_lentar_dm s USING (operation_id) "
                                       "LEFT JOIN set_dm d USING (operation_id) ORDER BY o.operation_id"),
                        &rows))
        << pg.error().toStdString();
    // Only the write made after the restart, whole.
    EXPECT_EQ(rows.trimmed(), QStringLiteral("12346|777|12346"));
}
