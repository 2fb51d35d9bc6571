// The scanner-sim command: codes from its arguments and its standard input reach the
// pseudo-terminal with the chosen line end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

QString scannerSimPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/scanner-sim/scanner-sim");
}

bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Everything readable on `fd` until `expected` bytes came or the time ran out.
QByteArray readBytes(int fd, int expected, int ms = 3000)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < expected && clock.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
            char buf[64];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
    }
    return got;
}

} // namespace

TEST(ScannerSimCommand, SendsArgumentAndInputCodesWithTheLineEnd)
{
    ASSERT_TRUE(QFileInfo(scannerSimPath()).isExecutable()) << "build the scanner-sim target first";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scanner"));
    QProcess sim;
    sim.start(scannerSimPath(), {QStringLiteral("--link"), link, QStringLiteral("--end"), QStringLiteral("crlf"),
                                 QStringLiteral("12345")});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); })) << sim.readAllStandardError().toStdString();

    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readBytes(fd, 7), QByteArray("12345\r\n"));
    sim.write("  678 \n\n90");  // blanks trimmed, an empty line sends nothing
    ASSERT_TRUE(sim.waitForBytesWritten(3000));
    EXPECT_EQ(readBytes(fd, 5), QByteArray("678\r\n"));
    sim.closeWriteChannel();  // the last line without its newline is sent at the end
    EXPECT_EQ(readBytes(fd, 4), QByteArray("90\r\n"));
    ::close(fd);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(ScannerSimCommand, RefusesAnUnknownLineEnd)
{
    QProcess sim;
    sim.start(scannerSimPath(), {QStringLiteral("--link"), QStringLiteral("/tmp/unused"), QStringLiteral("--end"),
                                 QStringLiteral("tab")});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("--end takes cr, lf or crlf"));
}

// No one reads the port and the terminal fills up: SIGTERM and SIGINT still end the
// command at once, and its link goes with it.
TEST(ScannerSimCommand, StopsAtOnceOnAFullTerminal)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("scanner"));
        QProcess sim;
        sim.start(scannerSimPath(), {QStringLiteral("--link"), link});
        ASSERT_TRUE(sim.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); })) << sim.readAllStandardError().toStdString();
        QByteArray codes;
        for (int i = 0; i < 20000; ++i)
            codes += QByteArray::number(100000 + i) + '\n';  // far more than a terminal holds
        sim.write(codes);
        sim.waitForBytesWritten(3000);
        QThread::msleep(300);  // the command is now waiting for room on the line
        ASSERT_EQ(sim.state(), QProcess::Running);
        ::kill(pid_t(sim.processId()), signal);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(sim.waitForFinished(3000)) << "still running after signal " << signal;
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.exitCode(), 0);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}
