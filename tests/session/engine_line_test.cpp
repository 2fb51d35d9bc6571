// The exchange engine on a real line: the serial component on a pseudo-terminal, and
// the meter's side played by a script that reads the requests and answers at its own
// times, from a thread of its own.
#include "app/vacomm_meter_port.h"
#include "engine_fixture.h"
#include "test_support.h"
#include "wait_until.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace {

class ScriptedMeter {
public:
    ScriptedMeter()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slavePath_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~ScriptedMeter()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (master_ >= 0)
            ::close(master_);
    }
    QString slavePath() const { return slavePath_; }
    void play(std::function<void(ScriptedMeter&)> script)
    {
        thread_ = std::thread([this, script = std::move(script)] { script(*this); });
    }
    // Reads `count` bytes of the requests; fewer when the time runs out or the test ends.
    QByteArray take(int count, int ms = 3000)
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (got.size() < count && !stop_ && !deadline.hasExpired()) {
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0)
                continue;
            char byte;
            if (::read(master_, &byte, 1) == 1)
                got.append(byte);
        }
        return got;
    }
    void send(const QByteArray& bytes) const { [[maybe_unused]] ssize_t n = ::write(master_, bytes.constData(), size_t(bytes.size())); }

private:
    int master_ = -1;
    QString slavePath_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The engine as the window runs it, with the operator's log (no traffic lines): the
// port sends each whole request itself.
struct EngineOnALine {
    ScriptedMeter meter;
    TVaComm comm;
    RecordingHost host;
    VaCommMeterPort port{comm};
    ExchangeEngine engine{host, port};

    EngineOnALine()
    {
        host.master = false;
        comm.SetBaudrate(br4800);
        comm.SetParity(paMark);
        comm.SetMonitorEvents({ceRxChar});
        comm.SetDirectWrite(true);
        comm.SetPortNum(1);
        const QString path = meter.slavePath();
        comm.DevicePathResolver = [path](const QString&) { return path; };
        comm.OnRxChar = [this](TVaCustomComm*, int) { engine.VaComm1RxChar(); };
        comm.Open();
    }
    ~EngineOnALine()
    {
        engine.stopForDisconnect();
        comm.Close();
    }
};

// Holds the window's thread for `ms`, as a lock retry or a synchronous query does.
void blockTheWindowThread(int ms)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [ms] { QThread::msleep(ms); }, Qt::QueuedConnection);
}

} // namespace

// The meter was silent on a request and answers it late, after the next request's code
// byte and before its rest. The window's thread is busy meanwhile and reads that answer
// only once the rest has gone out: it is still no answer to the request now on the line.
TEST(EngineLine, ALateAnswerBeforeTheRestIsNotTakenAfterTheWindowWasBusy)
{
    EngineOnALine f;
    int handled = 0;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray&) { ++handled; });
    const QByteArray identification = buildRequest(FnIdentification);
    std::atomic<bool> played{false};
    f.meter.play([&](ScriptedMeter& meter) {
        if (meter.take(4) != identification || meter.take(1) != identification.left(1))
            return;
        blockTheWindowThread(20);
        meter.send(buildRequest(FnIdentification, hexBytes("05 01 12 80 04")));
        played = meter.take(3) == identification.mid(1);
    });
    f.engine.startAfterConnect();
    ASSERT_TRUE(waitUntil([&] { return f.host.failures.size() >= 2; }, 3000));
    EXPECT_TRUE(played);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(f.host.failures[1].code, FnIdentification);
    EXPECT_EQ(f.host.failures[1].kind, ExchangeFailure::Kind::TimedOut);
}
