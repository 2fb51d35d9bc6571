// The exchange engine driven by a script of operator and line events: requests and
// settings writes queued, the send timer, replies (the meter's true answer whole, split,
// spoiled or followed by stray bytes, or raw bytes), time-outs, breaks, failing writes,
// disconnects and reconnects. The write-failure box runs a few more events of the
// script while it is open, as a real modal box runs the event loop.
//
// Oracles: only a valid frame of the code on the line is dispatched, and no decoder
// reads its checksum bytes; a finished write is logged only when every one of its
// requests was acknowledged; once a write has failed, none of its requests goes out.
#include "fuzz_support.h"
#include "link/exchange_engine.h"
#include "link/frame.h"
#include "link/meter_port.h"
#include "meter_model.h"
#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The line as the engine sees it: what it wrote, and the bytes waiting to be read.
class ScriptPort : public MeterPort {
public:
    bool active = true;
    bool failWrites = false;
    QByteArray waiting;
    QByteArray lineFrame;  // the request most recently sent, as far as it went out
    std::function<void(const QByteArray&)> onFrameSent;

    bool isActive() const override { return active; }
    void setMarkParity(bool mark) override { mark_ = mark; }
    bool writeText(const QByteArray& bytes) override
    {
        if (failWrites)
            throw std::runtime_error("write failed");
        if (mark_) {
            lineFrame = bytes;  // the address byte starts a new frame
        } else {
            lineFrame += bytes;
            if (onFrameSent)
                onFrameSent(lineFrame);
        }
        return true;
    }
    QByteArray readText() override { return std::exchange(waiting, {}); }

private:
    bool mark_ = false;
};

class ScriptHost : public ExchangeHost {
public:
    bool connected = true;
    bool terminal = true;
    std::function<void()> onWriteFailure;
    std::function<void()> onFinishedWrite;

    bool isConnected() const override { return connected; }
    bool terminalEnabled() const override { return terminal; }
    void appendLogLine(const QString&) override {}
    void requestsCounted(int) override {}
    void lineBreak(bool) override {}
    void meterHeard(bool) override {}
    void writeOutcome(bool) override {}
    void writeOutcomeOver() override {}
    void settingsWriteFailed() override { onWriteFailure(); }
    void logFinishedWrite() override { onFinishedWrite(); }
    void clearMeterData() override {}
    bool refreshPassword(QByteArray& request) override
    {
        request = buildRequest(std::uint8_t(request[0]), request.mid(2, request.size() - 4));
        return true;
    }
};

// A fixed clock, so an input replays the same way.
MeterClock fixedMeterClock()
{
    return MeterClock{[] { return QDateTime(QDate(2026, 3, 14), QTime(12, 30, 15)); }, [] { return std::int64_t(0); }};
}

constexpr std::uint8_t WriteCodes[] = {FnWriteNumber, FnWriteClock, FnWriteCorrection, FnWriteSchedule,
                                       FnWritePlcAddress, FnWriteDisplay, FnAccessPassword, FnNewPassword,
                                       FnWriteRoute, FnWriteBilling, FnResetBilling};

class Run {
public:
    explicit Run(FuzzBytes& script) : script_(script), engine_(host_, port_)
    {
        engine_.setParityPauseMs(0);  // each request goes out whole at once
        engine_.setLogsTraffic(true);
        for (int code = 0; code < 256; ++code)
            engine_.dispatch.setHandler(std::uint8_t(code), [this, code](const QByteArray& reply) { dispatched(code, reply); });
        port_.onFrameSent = [this](const QByteArray& frame) {
            FUZZ_CHECK(!failedWriteFrames_.contains(frame), "a request of a failed write went out");
        };
        host_.onWriteFailure = [this] { writeFailed(); };
        host_.onFinishedWrite = [this] {
            FUZZ_CHECK(!writeFrames_.isEmpty(), "a finished write is logged only for a write under way");
            for (const QByteArray& frame : writeFrames_)
                FUZZ_CHECK(acknowledged_.contains(frame), "a write is logged only when all its requests were acknowledged");
            writeFrames_.clear();
        };
        engine_.startAfterConnect();
    }

    void play()
    {
        while (!script_.empty())
            step();
    }

private:
    // Inside the modal box only the line and the timers act: the operator can neither
    // start a write nor press a button of the window.
    void step(bool boxOpen = false)
    {
        const std::uint8_t op = script_.byte();
        if (boxOpen && op % 12 >= 7 && op % 12 != 10)
            return;
        switch (op % 12) {
        case 0:
        case 1:
            if (engine_.timer1().isActive())
                engine_.Timer1Timer();
            break;
        case 2:
        case 3:
            answer(script_.byte());
            break;
        case 4:
            deliver(script_.bytes(script_.byte() % 40));
            break;
        case 5:
            deliver(std::exchange(outbox_, {}));
            break;
        case 6:
            if (engine_.timer2().isActive())
                engine_.Timer2Timer();
            break;
        case 7:
            startWrite(script_.byte());
            break;
        case 8:
            engine_.queue(pollRequest(script_.byte() % ExchangeEngine::PollSteps));
            break;
        case 9:
            if (host_.connected) {
                host_.connected = false;
                port_.active = false;
                engine_.stopForDisconnect();
            } else {
                host_.connected = true;
                port_.active = true;
                engine_.startAfterConnect();
            }
            break;
        case 10:
            if (engine_.timerShape().isActive())
                engine_.TimerShapeTimer();
            engine_.VaComm1Break();
            break;
        case 11: {
            const std::uint8_t flags = script_.byte();
            port_.failWrites = flags & 1;
            host_.terminal = flags & 2;
            engine_.setLogsTraffic(flags & 4);
            engine_.setMeterTypeId((flags & 8) ? 0 : 8);
            break;
        }
        }
    }

    // The meter's answer to the request on the line, delivered whole or in part.
    void answer(std::uint8_t how)
    {
        if (port_.lineFrame.size() < 4)
            return;
        const auto code = std::uint8_t(port_.lineFrame[0]);
        QByteArray reply = isAcknowledgementOnly(code) || code == FnNewPassword ? buildRequest(code) : model_.respond(port_.lineFrame);
        switch (how % 4) {
        case 0:
            break;
        case 1:
            outbox_ = reply.mid(how % reply.size());
            reply.truncate(how % reply.size());
            break;
        case 2:
            reply[(how >> 2) % reply.size()] = char(reply[(how >> 2) % reply.size()] ^ 0x5A);
            break;
        case 3:
            reply.append(char(how));
            break;
        }
        deliver(reply);
    }

    void deliver(const QByteArray& bytes)
    {
        port_.waiting += bytes;
        engine_.VaComm1RxChar();
    }

    void startWrite(std::uint8_t shape)
    {
        if (!host_.connected || engine_.writeInProgress())
            return;
        ++generation_;
        writeFrames_.clear();
        engine_.setWriteInProgress(true);
        const int count = 1 + shape % 4;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t code = WriteCodes[(shape / 4 + i) % std::size(WriteCodes)];
            QByteArray payload;
            payload.append(char(generation_ & 0xFF)).append(char(generation_ >> 8)).append(char(i));
            const QByteArray frame = buildRequest(code, payload);
            writeFrames_.append(frame);
            engine_.queue(frame);
        }
    }

    void writeFailed()
    {
        for (const QByteArray& frame : writeFrames_)
            failedWriteFrames_.insert(frame);
        writeFrames_.clear();
        // The box's event loop: line events and timers go on while it is open.
        if (boxOpen_)
            return;
        boxOpen_ = true;
        for (int i = 0; i < 6 && !script_.empty(); ++i)
            step(true);
        boxOpen_ = false;
    }

    void dispatched(int code, const QByteArray& reply)
    {
        FUZZ_CHECK(!port_.lineFrame.isEmpty(), "a reply is dispatched only after a request went out");
        FUZZ_CHECK(code == std::uint8_t(port_.lineFrame[0]), "a reply is dispatched under the code on the line");
        FUZZ_CHECK(validateReply(port_.lineFrame, reply).outcome == ReplyOutcome::Valid, "only a valid reply is dispatched");
        if (writeFrames_.contains(port_.lineFrame))
            acknowledged_.insert(port_.lineFrame);
        decodeEveryWay(reply);
    }

    FuzzBytes& script_;
    ScriptHost host_;
    ScriptPort port_;
    ExchangeEngine engine_;
    MeterModel model_{defaultMeterState(), fixedMeterClock()};
    QByteArray outbox_;
    int generation_ = 0;
    QList<QByteArray> writeFrames_;
    QSet<QByteArray> acknowledged_;
    QSet<QByteArray> failedWriteFrames_;
    bool boxOpen_ = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Timers need an event dispatcher to be started; no event loop runs.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes script(data, size);
    Run(script).play();
    return 0;
}
