#include "link/exchange_engine.h"
#include "link/frame.h"
#include "link/meter_port.h"
#include <QTime>
#include <algorithm>

namespace {

const std::uint8_t PollCodes[ExchangeEngine::PollSteps] = {
    FnIdentification, FnReadNumber, FnReadClock, FnReadCorrection, FnReadSchedule, FnReadPlcAddress,
    FnReadDisplay, FnReadReadings, FnReadCounters, FnReadRoute, FnReadRoute, FnReadRoute, FnReadRoute,
    FnReadBilling,
};

QString hexBytes(const QByteArray& bytes)
{
    QString text;
    for (char b : bytes)
        text += QStringLiteral("%1 ").arg(static_cast<std::uint8_t>(b), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

constexpr int ErrorReplyBytes = 5;
constexpr int BitsPerByte = 11;  // start, 8 data, parity, stop
constexpr int FullTimeoutBaud = 4800;

} // namespace

int longestReplyBytes(std::uint8_t code)
{
    return std::max(longestReplyPayload(code) + 4, ErrorReplyBytes);
}

int replyTimeoutMs(std::uint8_t code, int baud)
{
    if (baud >= FullTimeoutBaud || baud <= 0)
        return ExchangeEngine::ReplyTimeoutMs;
    const int wireBits = longestReplyBytes(code) * BitsPerByte;
    return ExchangeEngine::ReplyTimeoutMs + (wireBits * 1000 + baud - 1) / baud;
}

QByteArray pollRequest(int step)
{
    const std::uint8_t code = PollCodes[step];
    if (code == FnReadRoute)
        return buildRequest(code, QByteArray(1, static_cast<char>(step - 9)));
    return buildRequest(code);
}

ExchangeEngine::ExchangeEngine(ExchangeHost& host, MeterPort& port, QObject* parent)
    : QObject(parent), host_(host), port_(port)
{
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(SendIntervalMs);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(ReplyTimeoutMs);
    TimerShape.setObjectName(QStringLiteral("TimerShape"));
    TimerShape.setInterval(IndicatorMs);
    for (QTimer* t : {&Timer1, &Timer2, &TimerShape})
        t->setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &ExchangeEngine::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &ExchangeEngine::Timer2Timer);
    connect(&TimerShape, &QTimer::timeout, this, &ExchangeEngine::TimerShapeTimer);
    Commands.onChange = [this] {
        CommandsChange();
        host_.queueChanged();
    };
    parityTimer_.setSingleShot(true);
    parityTimer_.setTimerType(Qt::PreciseTimer);
    connect(&parityTimer_, &QTimer::timeout, this, [this] { finishSend(true); });
}

void ExchangeEngine::stopTimers()
{
    Timer1.stop();
    Timer2.stop();
    TimerShape.stop();
}

void ExchangeEngine::CommandsChange()
{
    if (!Commands.isEmpty()) {
        if (!host_.isConnected()) {
            Commands.clear();
            return;
        }
        Request = Commands.head();
        const auto code = static_cast<std::uint8_t>(Request[0]);
        // A password scrambled with another number than the meter's would be refused,
        // or (code 21) leave the meter with a password nobody knows: without the number
        // the write stops here, before the request goes out.
        if ((code == FnAccessPassword || code == FnNewPassword) && !host_.refreshPassword(Request)) {
            host_.exchangeFailed({code, ExchangeFailure::Kind::NumberUnknown, {}});
            AbortExchange();
            return;
        }
        // A clock that carries the workstation's time goes out timed to the second it
        // carries, so that the meter's second starts on the workstation's.
        int timedMs = -1;
        if (code == FnWriteClock) {
            timedMs = host_.refreshClock(Request, SendIntervalMs, parityPauseMs_ + port_.lineMs(int(Request.size()) - 1));
            // The wait for that second is not spent idle: a request queued behind the
            // clock that is answered before the clock must go goes first. When the clock
            // is the head again it is built and timed anew (for the next second, should
            // the other run late), so it still reaches the meter on its second.
            if (timedMs >= 0 && !sendDue() && nextFitsIn(timedMs)) {
                Commands.moveHeadBehindNext();
                return;
            }
        }
        // The send handed to the port still waits for its time: a new head takes its
        // place at that time, as it would at the timer's tick; the same head just goes.
        if (sendDue()) {
            if (Request == handedRequest_)
                return;
            const int leftMs = timedMs >= 0 ? timedMs : int(sendAt_.remainingTime());
            if (port_.takeBackSend()) {
                takeBackCount();
                if (handToPort(leftMs))
                    return;
            }
        }
        if (timedMs >= 0) {
            Timer1.stop();
            if (!handToPort(timedMs))
                Timer1.start(timedMs);  // once: the next tick puts the interval back
            return;
        }
        if (!Timer1.isActive() && !handToPort(SendIntervalMs))
            Timer1.start();
        return;
    }
    if (!host_.isConnected() || disconnecting_)
        return;
    bool unproven = false;
    if (WriteInProgress) {
        WriteInProgress = false;
        unproven = !host_.writeProven();
        if (!unproven) {
            host_.writeOutcome(true);
            TimerShape.start();
            host_.logFinishedWrite();
            clearAfterWrite_ = false;
            host_.clearMeterData();
        }
    }
    const QByteArray poll = pollRequest(PollIndex);
    ++PollIndex;
    if (PollIndex > 13 || MeterTypeId == 0)
        PollIndex = 0;
    Commands.append(poll);
    // A write the meter acknowledged but does not keep fails as any other does; the
    // values read back stay shown until the indicator goes. The poll is queued first:
    // the report may hold a box open.
    if (unproven) {
        showFailedWrite();
        clearIfAsked();
    }
}

bool ExchangeEngine::handToPort(int delayMs)
{
    // The traffic log stamps a request with the time it goes out: with it on, while
    // another request is on its way, or while bytes of an earlier one still wait at the
    // port (its send writes them first, in order), the send timer times it.
    if (parityPauseMs_ <= 0 || tracing() || !port_.isActive() || Timer2.isActive() || parityTimer_.isActive()
        || port_.restPending())
        return false;
    if (!port_.sendLater(Request, delayMs, parityPauseMs_))
        return false;
    handedRequest_ = Request;
    sendAt_.setRemainingTime(delayMs, Qt::PreciseTimer);
    ReplyBuffer.clear();
    requestSent();
    startReplyTimeout(delayMs + parityPauseMs_);
    return true;
}

bool ExchangeEngine::nextFitsIn(int waitMs) const
{
    // A meter answers a few milliseconds after a request's last byte; a late answer
    // costs the clock one more second, never its accuracy.
    constexpr int TurnaroundMs = 25;
    if (Commands.size() < 2)
        return false;
    const QByteArray& next = Commands.frames().at(1);
    const auto code = static_cast<std::uint8_t>(next.at(0));
    // The access password opens what follows it; it never goes after its writes.
    if (code == FnAccessPassword || code == FnWriteClock)
        return false;
    const double exchangeMs = SendIntervalMs + parityPauseMs_ + port_.lineMs(int(next.size()) - 1)
                              + port_.lineMs(longestReplyBytes(code)) + TurnaroundMs;
    return exchangeMs + SendIntervalMs <= waitMs;
}

bool ExchangeEngine::sendDue() const
{
    return awaitingReply_ && !handedRequest_.isEmpty() && !sendAt_.hasExpired();
}

void ExchangeEngine::takeBackCount()
{
    handedRequest_.clear();
    Timer2.stop();
    awaitingReply_ = false;
    --FramesSent;
    host_.requestsCounted(FramesSent);
}

void ExchangeEngine::Timer1Timer()
{
    if (Timer1.interval() != SendIntervalMs)
        Timer1.setInterval(SendIntervalMs);  // after a timed clock request
    if (!port_.isActive() || Timer2.isActive() || parityTimer_.isActive())
        return;
    Timer1.stop();
    ReplyBuffer.clear();
    awaitingReply_ = false;
    try {
        port_.setMarkParity(true);
        port_.writeText(Request.left(1));
        // The port writes the rest after the pause itself where it can: this thread
        // then wakes for the reply only.
        if (parityPauseMs_ > 0 && port_.writeRestLater(Request.mid(1), parityPauseMs_)) {
            requestSent();
            startReplyTimeout(parityPauseMs_);
            return;
        }
    } catch (...) {
        finishSend(false);
        return;
    }
    if (parityPauseMs_ > 0)
        parityTimer_.start(parityPauseMs_);
    else
        finishSend(true);
}

void ExchangeEngine::finishSend(bool sent)
{
    if (sent) {
        try {
            port_.setMarkParity(false);
            port_.writeText(Request.mid(1));
            requestSent();
        } catch (...) {
            // A failed write is not reported here: it surfaces as the reply time-out.
        }
    }
    startReplyTimeout(0);
}

void ExchangeEngine::requestSent()
{
    awaitingReply_ = true;
    port_.expectFrame(replyBytesToAwait);
    if (tracing())
        logTraffic(" Send ", Request);
    ++FramesSent;
}

void ExchangeEngine::startReplyTimeout(int restDelayMs)
{
    host_.requestsCounted(FramesSent);
    Timer2.start(restDelayMs + replyTimeoutMs(static_cast<std::uint8_t>(Request.isEmpty() ? 0 : Request.at(0)), port_.baudRate()));
}

void ExchangeEngine::VaComm1RxChar()
{
    if (!port_.isActive())
        return;
    host_.lineBreak(false);
    receive();
}

bool ExchangeEngine::receive()
{
    bool beforeRest = false;
    const QByteArray chunk = port_.readReply(beforeRest);
    if (chunk.isEmpty())
        return false;
    const bool wasSilent = TimeoutCount > TimeoutsBeforeReset;
    TimeoutCount = 0;
    host_.meterHeard(true);
    if (wasSilent)
        host_.meterAnswering(true);
    if (tracing())
        logTraffic(" Received: ", chunk);
    // Bytes that come while no request is out on the line (its send failed, or it has
    // not been sent yet, or not whole) are a late answer to an earlier request: judged
    // against this one, an old acknowledgement would pass for the answer to a request
    // the meter never received.
    if (!awaitingReply_ || beforeRest)
        return false;
    ReplyBuffer.append(chunk);

    const ReplyValidation v = validateReply(Request, ReplyBuffer);
    if (v.stopsTimeout)
        Timer2.stop();
    switch (v.outcome) {
    case ReplyOutcome::Incomplete:
        port_.expectBytes(replyBytesBeforeVerdict(ReplyBuffer));
        return false;
    case ReplyOutcome::Valid:
        awaitingReply_ = false;
        port_.expectBytes(1);  // a late or stray byte is seen at once again
        dispatch.dispatch(static_cast<std::uint8_t>(Request[0]), ReplyBuffer);
        Commands.removeHead();
        return true;
    case ReplyOutcome::Failed:
        awaitingReply_ = false;
        port_.expectBytes(1);
        if (host_.terminalEnabled())
            host_.appendLogLine(v.failureText);
        if (!Commands.isEmpty()) {
            // An error reply is the one failure that stops the time-out at once.
            host_.exchangeFailed({static_cast<std::uint8_t>(Request[0]),
                                  v.stopsTimeout ? ExchangeFailure::Kind::Refused : ExchangeFailure::Kind::Faulty,
                                  v.failureText});
            AbortExchange();
        }
        return true;
    }
    return false;
}

void ExchangeEngine::Timer2Timer()
{
    Timer2.stop();
    // A reply already waiting at the port came in time: on a busy machine the port's
    // event for it can reach this thread after the time-out's own.
    // Judged, it is answered or failed for a reason of its own; the next request may
    // already be on its way then, and this time-out is not its.
    if (awaitingReply_ && port_.isActive() && receive())
        return;
    awaitingReply_ = false;
    port_.expectBytes(1);
    if (host_.terminalEnabled())
        host_.appendLogLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss:zzz")) + QStringLiteral(" Timeout."));
    if (!Commands.isEmpty()) {
        host_.exchangeFailed({static_cast<std::uint8_t>(Request.isEmpty() ? 0 : Request[0]),
                              ExchangeFailure::Kind::TimedOut, {}});
        AbortExchange();
    }
    ++TimeoutCount;
    if (TimeoutCount > TimeoutsBeforeReset) {
        host_.meterHeard(false);
        host_.clearMeterData();
        host_.meterAnswering(false);
    }
}

void ExchangeEngine::VaComm1Break()
{
    host_.lineBreak(true);
}

void ExchangeEngine::TimerShapeTimer()
{
    TimerShape.stop();
    host_.writeOutcomeOver();
    // A write started since the indicator came up is scrambling and recording with the
    // number and counter it has just read: they are cleared once it has ended.
    if (WriteInProgress) {
        clearAfterWrite_ = true;
        return;
    }
    host_.clearMeterData();
}

void ExchangeEngine::AbortExchange()
{
    Timer2.stop();
    awaitingReply_ = false;
    port_.expectBytes(1);
    const bool writeFailed = WriteInProgress;
    WriteInProgress = false;
    // The queue goes before the box: the box runs an event loop of its own, in which
    // a late reply to the failed request would otherwise take the head off and send
    // the rest of the write while the operator reads that it failed.
    Commands.clear();
    if (writeFailed)
        showFailedWrite();
    clearIfAsked();
}

void ExchangeEngine::showFailedWrite()
{
    host_.writeOutcome(false);
    TimerShape.start();
    host_.settingsWriteFailed();
}

void ExchangeEngine::clearIfAsked()
{
    // The clear held back while a write ran (the indicator's) runs once none does.
    if (clearAfterWrite_ && !WriteInProgress) {
        clearAfterWrite_ = false;
        host_.clearMeterData();
    }
}

void ExchangeEngine::startAfterConnect()
{
    FramesSent = 0;
    PollIndex = 0;
    Commands.clear();
    Commands.append(buildRequest(FnIdentification));
}

void ExchangeEngine::stopForDisconnect()
{
    Timer1.stop();
    parityTimer_.stop();  // the rest of a request half sent stays unsent
    // A send still due never went out: taken back now, or dropped by the port's close.
    if (sendDue() && (!port_.isActive() || port_.takeBackSend()))
        takeBackCount();
    handedRequest_.clear();
    port_.dropRest();
    disconnecting_ = true;
    AbortExchange();
    disconnecting_ = false;
}

void ExchangeEngine::logTraffic(const char* direction, const QByteArray& bytes)
{
    host_.appendLogLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1String(direction) + hexBytes(bytes));
}
