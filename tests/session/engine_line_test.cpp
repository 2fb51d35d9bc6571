// The exchange engine on a real line: the serial component on a pseudo-terminal, and
// the meter's side played by a script that reads the requests and answers at its own
// times, from a thread of its own.
#include "session/vacomm_meter_port.h"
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
    // Bytes of the requests are waiting to be read.
    bool hasBytes() const
    {
        pollfd pfd{master_, POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0;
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

    explicit EngineOnALine(TVaBaudrate baud = br4800)
    {
        comm.SetBaudrate(baud);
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

// The meter is silent on an identification request and answers it late, after the next
// one's code byte and before its rest, while the window's thread is busy for `busyMs`:
// it reads that answer only once the rest has gone out.
struct LateAnswer {
    bool beforeTheRest = false;  // the meter's answer left before the rest came
    int taken = 0;  // identification replies handled
    QList<ExchangeFailure> failures;
};

LateAnswer lateAnswerWhileTheWindowIsBusy(int busyMs)
{
    EngineOnALine f;
    LateAnswer outcome;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray&) { ++outcome.taken; });
    const QByteArray identification = buildRequest(FnIdentification);
    std::atomic<bool> beforeTheRest{false};
    f.meter.play([&](ScriptedMeter& meter) {
        if (meter.take(4) != identification || meter.take(1) != identification.left(1))
            return;
        blockTheWindowThread(busyMs);
        if (meter.hasBytes())
            return;  // the rest came first: this machine was too slow for the case
        meter.send(buildRequest(FnIdentification, hexBytes("05 01 12 80 04")));
        beforeTheRest = meter.take(3) == identification.mid(1);
    });
    f.engine.startAfterConnect();
    waitUntil([&] { return f.host.failures.size() >= 2; }, 3000);
    outcome.beforeTheRest = beforeTheRest;
    outcome.failures = f.host.failures;
    return outcome;
}

} // namespace

// A late answer to the previous request, read after a 20 ms block of the window's
// thread, is still no answer to the request now on the line: it times out. The answer
// must leave within the 10 ms parity pause, which a busy machine's pseudo-terminal can
// miss; the case is set up again until it is placed.
TEST(EngineLine, ALateAnswerBeforeTheRestIsNotTakenAfterTheWindowWasBusy)
{
    LateAnswer outcome;
    for (int attempt = 0; attempt < 10 && !outcome.beforeTheRest; ++attempt)
        outcome = lateAnswerWhileTheWindowIsBusy(20);
    ASSERT_TRUE(outcome.beforeTheRest) << "the meter never answered between the code byte and the rest";
    EXPECT_EQ(outcome.taken, 0);
    ASSERT_GE(outcome.failures.size(), 2);
    EXPECT_EQ(outcome.failures[1].code, FnIdentification);
    EXPECT_EQ(outcome.failures[1].kind, ExchangeFailure::Kind::TimedOut);
}

namespace {

// The meter answers a poll so close to its time-out that the reply is whole when the
// time-out comes, while the port still rests for its last bytes' line time (8 bytes at
// 300 baud, 293 ms; the reply comes 250 ms before the time-out): the time-out takes it.
// A settings write queued behind goes on and is logged as finished, with no failure box.
struct ReplyAtTheTimeOut {
    QString events;
    bool failed = true;
    int identified = 0;
    int acknowledged = 0;
};

ReplyAtTheTimeOut replyAtTheTimeOutWithAWriteBehind()
{
    using namespace std::chrono;
    EngineOnALine f(br300);
    ReplyAtTheTimeOut outcome;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray&) { ++outcome.identified; });
    const QByteArray identification = buildRequest(FnIdentification);
    const QByteArray reply = buildRequest(FnIdentification, hexBytes("05 01 12 80 04"));
    const QByteArray correction = buildRequest(FnWriteCorrection, hexBytes("05"));
    const QByteArray display = buildRequest(FnWriteDisplay, hexBytes("0F"));
    const auto lateBy = milliseconds(replyTimeoutMs(FnIdentification, 300) - 250);
    std::atomic<int> acknowledged{0};
    f.meter.play([&](ScriptedMeter& meter) {
        if (meter.take(4) != identification)
            return;
        meter.send(reply);
        if (meter.take(4) != identification)
            return;
        const auto restCame = steady_clock::now();
        std::this_thread::sleep_until(restCame + lateBy);
        meter.send(reply.left(1));
        std::this_thread::sleep_for(milliseconds(1));
        meter.send(reply.mid(1));
        for (const QByteArray& request : {correction, display}) {
            if (meter.take(int(request.size())) != request)
                return;
            meter.send(buildRequest(static_cast<std::uint8_t>(request[0])));
            ++acknowledged;
        }
    });
    f.engine.startAfterConnect();
    if (!waitUntil([&] { return outcome.identified == 1; }, 3000))
        return outcome;
    f.engine.setWriteInProgress(true);
    f.engine.queue(correction);
    f.engine.queue(display);
    waitUntil([&] { return f.host.events.contains(QStringLiteral("logged")) || !f.host.failures.isEmpty(); }, 3000);
    outcome.events = f.host.events.join(u' ');
    outcome.failed = !f.host.failures.isEmpty();
    outcome.acknowledged = acknowledged;
    return outcome;
}

} // namespace

// A machine busy enough to hold the pseudo-terminal's delivery past the 250 ms makes the
// reply really late, and that attempt fails as it should: it is tried again. Taking the
// reply at the time-out wrongly fails every attempt.
TEST(EngineLine, AReplyTakenAtTheTimeOutLetsTheWriteBehindItFinish)
{
    ReplyAtTheTimeOut outcome;
    for (int attempt = 0; attempt < 3 && (outcome.failed || outcome.acknowledged < 2); ++attempt)
        outcome = replyAtTheTimeOutWithAWriteBehind();
    EXPECT_EQ(outcome.events.toStdString(), "green logged clear");
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.identified, 2);
    EXPECT_EQ(outcome.acknowledged, 2);
}
