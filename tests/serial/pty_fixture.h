#pragma once
// A real pseudo-terminal for the component tests: the test holds the master side,
// the component opens the slave side under the port name COM5.
#include "serial/vacomm.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

struct Pty {
    int master = -1;
    QString slavePath;

    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slavePath = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    void send(const QByteArray& bytes) const { ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size()); }
    // Every byte the component sent within the time (stops early once `expected` came).
    QByteArray receive(int ms, int expected = -1) const
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && (expected < 0 || got.size() < expected)) {
            pollfd pfd{master, POLLIN, 0};
            if (::poll(&pfd, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0 || !(pfd.revents & POLLIN))
                continue;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        return got;
    }
    // The slave's line settings as the master side sees them.
    termios slaveSettings() const
    {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
};

// Spins the event loop until the condition holds or the time runs out.
inline bool waitFor(const std::function<bool()>& condition, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(2);
    }
    return true;
}

// A component on the pty under the name COM5, line settings of the meter port.
inline void attach(TVaComm& comm, const Pty& pty, int portNum = 5)
{
    const QString path = pty.slavePath;
    comm.DevicePathResolver = [path](const QString& name) {
        return name.compare(QLatin1String("COM5"), Qt::CaseInsensitive) == 0 ? path : QString();
    };
    comm.SetPortNum(portNum);
}

// The exception text of a call, or "" when it did not throw.
inline QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EVaCommError& e) {
        return e.Message();
    }
    return {};
}
