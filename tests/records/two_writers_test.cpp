// Two copies of the program (two meters programmed side by side) append to the same
// Setting.DBF at the same time: every row of both arrives whole and the header counts
// them all, as an independent dBase reader sees it.
#include "dbf_reader.h"
#include "records/local_log.h"
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int RowsPerWriter = 40;

LocalWriteInput rowOf(qint64 number)
{
    LocalWriteInput in;
    in.number = number;
    in.version = QStringLiteral("2.1");
    in.checkPassword = true;
    in.password = QStringLiteral("p%1").arg(number % 100000);
    in.currentTexts = {QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("3")};
    in.now = QDateTime(QDate(2024, 5, 6), QTime(10, 0));
    return in;
}

// A writer process: waits for the start signal, then appends its rows as fast as it
// can. Exit code 0 when every append succeeded.
pid_t startWriter(const QString& dir, qint64 firstNumber, int startPipe)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    char go = 0;
    if (read(startPipe, &go, 1) != 1)
        _exit(3);
    const SettingTable table = SettingTable::inDirectory(dir);
    for (int i = 0; i < RowsPerWriter; ++i)
        if (LogWriteLocal(table, rowOf(firstNumber + i)).outcome != LocalLogResult::Outcome::Logged)
            _exit(1);
    _exit(0);
}

} // namespace

TEST(TwoWriters, ConcurrentAppendsFromTwoProcessesAllArriveWhole)
{
    QTemporaryDir dir;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Neither writer finds the table: creating it is part of the race.
    const pid_t a = startWriter(dir.path(), 100000, pipeFds[0]);
    const pid_t b = startWriter(dir.path(), 200000, pipeFds[0]);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_EQ(write(pipeFds[1], "gg", 2), 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << pid << " status " << status;
    }

    const QJsonArray rows = dbfreadRecords(SettingTable::inDirectory(dir.path()).path());
    ASSERT_EQ(rows.size(), 2 * RowsPerWriter);
    QSet<qint64> numbers;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const auto number = qint64(row.value("c_number").toDouble());
        numbers.insert(number);
        // Each row is one writer's row, not a mix of two.
        EXPECT_EQ(row.value("pass").toString(), QStringLiteral("p%1").arg(number % 100000)) << number;
        EXPECT_EQ(row.value("version").toString(), QStringLiteral("2.1")) << number;
    }
    for (int i = 0; i < RowsPerWriter; ++i) {
        EXPECT_TRUE(numbers.contains(100000 + i)) << i;
        EXPECT_TRUE(numbers.contains(200000 + i)) << i;
    }
}
