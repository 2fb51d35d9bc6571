#pragma once
// The exchange engine: one request on the line at a time, the 14-step poll cycle
// whenever the queue runs dry, reply validation, the 200 ms time-out and the failure
// path. It runs on the GUI thread, driven by its timers and the port's events; the
// window reaches it through ExchangeHost, the line through MeterPort.
#include "link/command_queue.h"
#include "link/exchange_failure.h"
#include "link/reply_dispatch.h"
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

class MeterPort;

// What the engine needs of whoever runs it (the meter session): the exchange's events,
// told in the terms of the meter and the line; how they are shown is the host's.
class ExchangeHost {
public:
    virtual ~ExchangeHost() = default;
    // Connected: between a successful connect and the next disconnect.
    virtual bool isConnected() const = 0;
    // The terminal log's "Включен" box.
    virtual bool terminalEnabled() const = 0;
    virtual void appendLogLine(const QString& line) = 0;
    // The requests sent since the connect: counted as each goes out, and uncounted when
    // one handed to the port is taken back before any of it went out.
    virtual void requestsCounted(int sent) = 0;
    // A break came on the line (true), or bytes have come since (false).
    virtual void lineBreak(bool received) = 0;
    // Bytes came from the meter (true), or it fell silent, more than five time-outs in
    // a row (false): a settings write can be started only while it is heard.
    virtual void meterHeard(bool heard) = 0;
    // A settings write ended, proven (true) or failed (false); its outcome stands for
    // IndicatorMs, until writeOutcomeOver.
    virtual void writeOutcome(bool succeeded) = 0;
    virtual void writeOutcomeOver() = 0;
    // A settings write failed, after its outcome; the queue is already dropped. The host
    // may run a modal box here: the engine goes on when it returns.
    virtual void settingsWriteFailed() = 0;
    // A finished settings write: logged locally or in the production database.
    virtual void logFinishedWrite() = 0;
    // Every request of a settings write was answered: true when what the meter gave
    // back proves it; false makes it a failed write (red indicator, the failure report).
    virtual bool writeProven() { return true; }
    virtual void clearMeterData() = 0;
    // Rebuilds the payload and checksum of a password request (codes 20 and 21); false
    // when it cannot be built for the meter on the line (its number is not known), and
    // the request is not sent.
    virtual bool refreshPassword(QByteArray& request) = 0;
    // The clock request (code 5) at the head is about to be sent, `earliestMs` from now
    // at the earliest, its last byte reaching the meter `wireMs` after its first goes
    // out. A host that writes the workstation's time rebuilds it for the first whole
    // second at which that last byte can arrive and returns how many milliseconds from
    // now to send it; -1 sends it as queued, at the usual interval.
    virtual int refreshClock(QByteArray& request, int earliestMs, double wireMs)
    {
        (void)request;
        (void)earliestMs;
        (void)wireMs;
        return -1;
    }
    // A request failed; called before the queue is dropped (and before the box of a
    // failed settings write).
    virtual void exchangeFailed(const ExchangeFailure&) {}
    // The meter stopped answering (more than five time-outs in a row), or answers
    // again after that.
    virtual void meterAnswering(bool) {}
    // The queue changed (after the engine has handled the change).
    virtual void queueChanged() {}
};

// The request of poll step `step` (0..13), checksum included.
QByteArray pollRequest(int step);

// The longest reply, in bytes, that a request with this function code can get (an
// error reply included).
int longestReplyBytes(std::uint8_t code);

// How long to wait for the reply to a request with this code at `baud` bits per
// second: 200 ms, plus, below 4800 baud, the time the longest reply takes on the wire.
int replyTimeoutMs(std::uint8_t code, int baud);

class ExchangeEngine : public QObject {
public:
    static constexpr int SendIntervalMs = 50;
    static constexpr int ReplyTimeoutMs = 200;
    static constexpr int IndicatorMs = 2000;
    static constexpr int ParityPauseMs = 10;
    static constexpr int TimeoutsBeforeReset = 5;
    static constexpr int PollSteps = 14;

    ExchangeEngine(ExchangeHost& host, MeterPort& port, QObject* parent = nullptr);

    // ---- The queue `Commands` -------------------------------------------------------
    // Appends a complete request frame; the engine sends the queue's frames in order.
    void queue(const QByteArray& frame) { Commands.append(frame); }
    const CommandQueue& commands() const { return Commands; }
    // The request at the head as it goes out (a password or clock rebuilt in it).
    const QByteArray& request() const { return Request; }

    // ---- The write under way --------------------------------------------------------
    // A settings or PLC write is queued: when the queue runs dry with every request
    // answered, the host logs the finished write; a failure reports it.
    bool writeInProgress() const { return WriteInProgress; }
    void setWriteInProgress(bool inProgress) { WriteInProgress = inProgress; }

    // ---- What the engine knows and counts -------------------------------------------
    // The meter type of the identification reply; 0 keeps the poll cycle at its first step.
    int meterTypeId() const { return MeterTypeId; }
    void setMeterTypeId(int typeId) { MeterTypeId = typeId; }
    int framesSent() const { return FramesSent; }
    int timeoutCount() const { return TimeoutCount; }

    // ---- Timers ---------------------------------------------------------------------
    const QTimer& timer1() const { return Timer1; }          // send step, 50 ms
    const QTimer& timer2() const { return Timer2; }          // reply time-out
    const QTimer& timerShape() const { return TimerShape; }  // hides the indicator, 2000 ms
    // Stops the three, so that no tick reaches an owner that is going away.
    void stopTimers();

    ReplyDispatch dispatch;
    // The pause between the mark-parity byte and the rest. The thread is not held
    // meanwhile: on a bench every other port's engine and the windows run on it. 0 sends
    // both at once (tests).
    void setParityPauseMs(int ms) { parityPauseMs_ = ms; }

    void CommandsChange();
    void Timer1Timer();
    void Timer2Timer();
    void VaComm1RxChar();
    void VaComm1Break();
    void TimerShapeTimer();
    void AbortExchange();

    // Engineering mode: each request and each piece of a reply goes to the terminal log
    // (while the host has it switched on), each request stamped when it goes out, so the
    // send timer times every request. Off, the log has warnings and failures only.
    void setLogsTraffic(bool logs) { logsTraffic_ = logs; }
    bool logsTraffic() const { return logsTraffic_; }

    // The first request after a connect (TimerStart): counters and queue restart.
    void startAfterConnect();
    // Disconnect: stops waiting, reports a write that was under way as failed, and
    // empties the queue without queuing a poll request for the next connect.
    void stopForDisconnect();

private:
    friend class ExchangeEngineProbe;  // the tests' driver (tests/support/engine_probe.h)

    CommandQueue Commands;
    QByteArray Request;
    QByteArray ReplyBuffer;
    std::uint8_t PollIndex = 0;
    int MeterTypeId = 6;
    bool WriteInProgress = false;
    int TimeoutCount = 0;
    int FramesSent = 0;

    QTimer Timer1;      // send step, 50 ms
    QTimer Timer2;      // reply time-out, 200 ms, single shot
    QTimer TimerShape;  // hides the indicator, 2000 ms, single shot
    int parityPauseMs_ = ParityPauseMs;

    // The send step after the parity pause: the rest of the request with space parity,
    // then the wait for the reply. `sent` is false when the code byte could not be
    // written: the failure surfaces as the reply time-out.
    void finishSend(bool sent);
    // The whole request is on its way: its answer is awaited and counted.
    void requestSent();
    // Hands the head to the port to send `delayMs` from now with its pause, so that this
    // thread wakes for the reply only; false when the port cannot or the send timer
    // must time it.
    bool handToPort(int delayMs);
    // A send handed to the port has not reached its time yet.
    bool sendDue() const;
    // The request after the head can go and be answered, with the usual interval
    // before it and after it, within `waitMs`.
    bool nextFitsIn(int waitMs) const;
    // The send handed to the port was taken back before any of it went out: it is
    // neither awaited nor counted.
    void takeBackCount();
    // The red indicator and the failure report of a write that failed.
    void showFailedWrite();
    // Runs the meter data's clear that waited for a write, when none runs any more.
    void clearIfAsked();
    // The reply's time-out, counted from when the rest of the request goes out.
    void startReplyTimeout(int restDelayMs);
    // Reads the bytes from the meter, adds them to the reply and judges it against the
    // request. True when that ended the exchange (answered, or failed), false while it
    // goes on.
    bool receive();
    // The traffic goes to the terminal log: engineering mode, with the log switched on.
    bool tracing() const { return logsTraffic_ && host_.terminalEnabled(); }
    void logTraffic(const char* direction, const QByteArray& bytes);

    ExchangeHost& host_;
    MeterPort& port_;
    bool logsTraffic_ = false;
    bool disconnecting_ = false;
    // The indicator went while a write was under way: the meter data are cleared when it ends.
    bool clearAfterWrite_ = false;
    // A request went out whole and its answer is still to be judged.
    bool awaitingReply_ = false;
    QTimer parityTimer_;  // the parity pause of the request being sent
    QByteArray handedRequest_;  // the request last handed to the port, and when it goes
    QDeadlineTimer sendAt_;
};
