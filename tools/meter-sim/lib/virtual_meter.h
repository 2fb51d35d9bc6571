#pragma once
// The virtual meter on a pseudo-terminal, served on its own threads: the program (or a
// test) opens the published path as a serial port and talks to a meter of the family.
#include "address_bit.h"
#include "meter_faults.h"
#include "meter_line.h"
#include "meter_model.h"
#include "pty_line.h"
#include "reply_schedule.h"
#include "request_framer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <thread>

struct ReceivedByte {
    std::uint8_t value = 0;
    bool mark = false;  // the address bit it carried
    bool operator==(const ReceivedByte&) const = default;
};

class VirtualMeter {
public:
    explicit VirtualMeter(const MeterState& initial = defaultMeterState(), MeterClock clock = MeterClock::system());
    ~VirtualMeter();
    VirtualMeter(const VirtualMeter&) = delete;
    VirtualMeter& operator=(const VirtualMeter&) = delete;

    // Opens the pseudo-terminal, starts serving and then points `linkPath` at its slave.
    bool start(const QString& linkPath, QString* error = nullptr);
    // Stops serving, closes the pseudo-terminal and removes the link. Idempotent.
    void stop();
    bool isRunning() const { return server_.joinable(); }
    QString slavePath() const { return pty_.slavePath; }
    QString linkPath() const { return link_; }

    MeterModel& model() { return model_; }
    MeterState state() const { return model_.state(); }
    void setState(const MeterState& state) { model_.setState(state); }
    // The state as JSON; with a line, every meter of it that has arrived so far.
    bool dumpState(const QString& path, QString* error = nullptr) const;

    // Before start: play a line of meters, each from `start` with its own number, timed
    // from start(). A request is answered only by a meter on the line from its first
    // byte to its last; a meter that leaves takes its unsent answer with it.
    void setLine(const MeterLinePlan& plan, const MeterState& start);

    void injectFault(const MeterFault& fault) { faults_.add(fault); }
    void clearFaults() { faults_.clear(); }
    void setPacing(bool on) { pace_ = on; }
    void setReplyDelay(int ms) { replyDelayMs_ = ms; }
    // Called on the server thread with one line per request and per answer.
    void setTrafficLog(std::function<void(const QString&)> log);

    // Complete request frames and every byte received, oldest first (the most recent
    // ten thousand frames and hundred thousand bytes).
    QList<QByteArray> receivedFrames() const;
    QList<ReceivedByte> receivedBytes() const;
    void clearReceived();
    // Waits until at least `count` frames have been received.
    bool waitForFrames(qsizetype count, int timeoutMs) const;

private:
    enum class LineEvent { MarkWrite, Open, Close };
    struct TimedEvent {
        LineEvent kind;
        std::chrono::steady_clock::time_point at;  // when the watcher saw it
    };
    struct Pending {
        std::chrono::steady_clock::time_point at;
        QByteArray bytes;
    };

    void watch(std::promise<void>& ready);
    void serve(std::promise<void>& ready);
    bool collectLineEvents();  // watcher or server: inotify events into events_
    void takeLineEvents();     // server: acts on events_
    bool readAvailable();  // false when the master reports the line gone
    void onClientClosed();
    void handleFrame(const QByteArray& frame);
    void sendDue();
    bool followLine();  // true when the meter on the line changed
    std::optional<std::chrono::steady_clock::time_point> nextLineChange() const;
    std::int64_t lineMs() const;  // since the line started
    void log(const QString& line);

    MeterModel model_;
    FaultPlan faults_;
    std::atomic<bool> pace_{false};
    std::atomic<int> replyDelayMs_{0};
    std::unique_ptr<MeterLine> line_;
    std::chrono::steady_clock::time_point lineStart_;

    PtyEnd pty_;
    QString link_;
    int stopPipe_[2] = {-1, -1};  // closing the write end stops both threads
    int eventsFd_ = -1;           // the watcher tells the server about line events
    int watchFd_ = -1;            // inotify on the slave
    std::thread watcher_;
    std::thread server_;

    PiMutex eventsMutex_;
    std::deque<TimedEvent> events_;

    // Server thread only.
    RequestFramer framer_;
    QList<Pending> pending_;
    bool lineDead_ = false;
    int openers_ = 0;  // clients holding the slave open
    AddressBitTracker addressBit_;

    mutable PiMutex mutex_;  // frames_, bytes_, log_
    mutable std::condition_variable_any received_cv_;
    QList<QByteArray> frames_;
    QList<ReceivedByte> bytes_;
    std::function<void(const QString&)> log_;
};
