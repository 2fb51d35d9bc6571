#pragma once
// The two worker threads of an open port and the small wait and lock objects they
// use. The event thread waits for line events and hands each batch to the GUI thread;
// the writer thread drains the output queue into the device. Line events and write
// failures are handed to the GUI thread synchronously: the worker asks the device for
// nothing more until they are handled. Transmit-empty is only posted, because the GUI
// thread may be waiting for the writer at that moment. Stopping only signals the
// threads and cancels hand-overs, so the GUI thread can join them at once.
#include "serial/vacomm_settings.h"
#include "serial/vacomm_termios.h"
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct epoll_event;

// Owns one file descriptor and closes it on destruction.
class TVaHandleObject {
public:
    explicit TVaHandleObject(int fd = -1) : fd_(fd) {}
    ~TVaHandleObject();
    TVaHandleObject(const TVaHandleObject&) = delete;
    TVaHandleObject& operator=(const TVaHandleObject&) = delete;
    int Handle() const { return fd_; }

private:
    int fd_;
};

// An event object: set, reset, wait with a time-out in ms (-1 waits without one).
class TVaEvent {
public:
    explicit TVaEvent(bool manualReset, bool initialState = false)
        : manualReset_(manualReset), signalled_(initialState)
    {
    }
    void Set();
    void Reset();
    // True when signalled within the time; an auto-reset event is then reset.
    bool WaitFor(int timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    const bool manualReset_;
    bool signalled_;
};

// A manual-reset event, initially not signalled.
class TVaWaitEvent : public TVaEvent {
public:
    TVaWaitEvent() : TVaEvent(true, false) {}
};

// A lock; usable with std::unique_lock and std::condition_variable_any.
class TVaCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// A byte block of fixed capacity and the count of bytes in it.
class TVaCommBuffer {
public:
    explicit TVaCommBuffer(int capacity) : capacity_(capacity > 0 ? capacity : 0) { data_.reserve(capacity_); }
    int Capacity() const { return capacity_; }
    int Count() const { return int(data_.size()); }
    const char* Data() const { return data_.constData(); }
    // Appends n bytes; false (and nothing appended) when they do not fit.
    bool Append(const char* bytes, int n);
    // Removes n bytes from the front; the rest moves to the start.
    void Remove(int n);
    void Clear() { data_.clear(); }

private:
    int capacity_;
    QByteArray data_;
};

// Runs a function on the GUI thread for a worker thread and makes the worker wait
// until it has run. Cancel (GUI thread) releases every waiting worker and turns calls
// still queued into no-ops, so stopping never waits for the GUI thread.
class TVaGuiCall {
public:
    explicit TVaGuiCall(QObject* guiObject);
    // Worker side. True when the function ran; false when cancelled first.
    bool Run(std::function<void()> fn);
    // Worker side: queues the function for the GUI thread without waiting for it.
    void Post(std::function<void()> fn);
    // GUI side.
    void Cancel();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool cancelled = false;
    };
    QPointer<QObject> object_;
    std::shared_ptr<State> state_;
};

// Device state shared by the component and its workers while the port is open.
struct TVaPortShared {
    int fd = -1;
    // The device went away (hang-up, USB pulled): no more dispatch, reads give nothing.
    std::atomic<bool> lost{false};
    // VaCe error flags noticed by the workers, collected by the next status check.
    std::atomic<int> pendingErrors{0};
    // The bytes that must be waiting before an arrival counts as received characters.
    std::atomic<int> rxThreshold{1};
    // The time one byte takes on the line at the port's settings, in microseconds
    // (0 when not known): the event thread rests while missing bytes are on their way.
    std::atomic<int> byteMicros{0};
    // With a frame rule the event thread takes arriving bytes from the device into
    // `kept` and raises the received-characters event once the rule says the frame can
    // be judged; without one, rxThreshold counts. Kept bytes come before any byte still
    // in the device: every read of the device is made under inputLock.
    std::atomic<TVaFrameRule> frameRule{nullptr};
    std::mutex inputLock;
    QByteArray kept;
    // The device has no modem lines (a pseudo-terminal refused them): they are not
    // asked again at every change of the line settings.
    std::atomic<bool> noModemLines{false};
    // Every write to the device and the later write below are made under this lock.
    TVaCriticalSection* writeLock = nullptr;
    // Bytes to write at a set time with new line settings (a request: its code byte,
    // then the rest after its pause), by the event thread, so that the GUI thread need
    // not wake for them. The first piece goes at its time; each piece after it
    // `afterPrevious` once the one before has gone out, which sets its time.
    struct LaterWrite {
        std::chrono::steady_clock::time_point at;
        std::chrono::milliseconds afterPrevious{0};
        TVaTermiosPlan plan;
        QByteArray bytes;
    };
    std::deque<LaterWrite> later;  // under writeLock
    // Later pieces are still to go. Cleared under inputLock just before the last piece
    // is written, together with every byte received until then: a read under inputLock
    // that sees it clear reads only bytes that came after the whole request.
    std::atomic<bool> laterPending{false};
};

// Writes all `count` bytes to the device, waiting for room within `boundMs`. Returns 0,
// ETIMEDOUT when the time ran out first, or the errno of a refused write (a device
// that went away is marked lost). The caller holds the write lock.
int writeWithin(TVaPortShared& port, const char* bytes, int count, int boundMs);
// Writes the later pieces with their settings once their time has come; with `wait` it
// waits for each time first. Returns the time of the next piece still waiting, for the
// caller's timer to be set again (whoever set it last, it then wakes for that piece). A
// piece whose settings or bytes were refused takes the pieces after it along: the
// request is not finished.
std::optional<std::chrono::steady_clock::time_point> writeLaterBytes(TVaPortShared& port, bool wait);
// Drops the last `pieces` later pieces when none of them has gone out yet; false, and
// nothing dropped, when one has.
bool takeBackLaterBytes(TVaPortShared& port, std::size_t pieces);
// Drops later bytes not yet written.
void dropLaterBytes(TVaPortShared& port);

// Microseconds one byte takes on the line: start bit, data bits, parity bit, stop bits.
int byteMicrosOf(int speed, TVaDatabits databits, TVaParity parity, TVaStopbits stopbits);

// Applies a priority to a running thread (by its kernel id), as far as the process
// may: lowering always works, raising needs privileges and is otherwise left as is.
void applyThreadPriority(int tid, TVaThreadPriority priority);

// Milliseconds a byte count takes on the line at the given speed (11 bits a byte).
int lineTimeMs(int bytes, int speed);

// The event thread hands a batch of line events over and then waits, in the same wait
// that watches the device, until the GUI thread has dispatched it: the GUI thread
// turns the watch of the device back on when the dispatch returns. So a batch costs
// the thread one wake-up, not a second one for the GUI thread's answer.
class TVaCommEventThread {
public:
    // dispatch runs on the GUI thread with the batch's event word.
    TVaCommEventThread(TVaPortShared& port, std::uint32_t eventMask, int readSize, TVaGuiCall& gui,
                       std::function<void(std::uint32_t)> dispatch);
    ~TVaCommEventThread();
    // 0, or the errno of the failed set-up (wait objects or thread).
    int Start(TVaThreadPriority priority);
    // Marks the thread terminated and wakes it.
    void Stop();
    void Join();
    void SetPriority(TVaThreadPriority priority);
    // The reader changed how many bytes it waits for: a rest taken for the old count
    // ends at once.
    void ThresholdChanged();
    // Later bytes were given for `at`: the thread wakes then to write them.
    void LaterWriteQueued(std::chrono::steady_clock::time_point at);

private:
    void run();
    // Waits for the stop wake-up, the device or the counters' time-out, and no longer
    // than until restUntil_ when the thread rests.
    int waitReady(epoll_event* ready, int size, int timeoutMs);
    // Moves the bytes waiting in the device to the kept ones; false when the device
    // refused the read for good (the reader then meets the same error).
    bool keepWaitingBytes();
    // How many more bytes must come before the reader is woken for received bytes
    // (0 or less: now), with the bytes there now in `present`; `readable` turns false
    // when the device cannot be read.
    int bytesBeforeReader(bool& readable, int& present);
    // Line events seen through the driver's interrupt counters since the last call.
    std::uint32_t countedEvents();
    // Hands the batch to the GUI thread; the device is watched again once it is handled.
    void handOver(std::uint32_t events);
    // Turns the watch of the device on (any thread) or off (the event thread).
    void watchDevice(bool on);
    // Marks the device lost, stops watching it and reports the error.
    void loseDevice();

    TVaPortShared& port_;
    const std::uint32_t mask_;
    const int readSize_;
    TVaGuiCall& gui_;
    std::function<void(std::uint32_t)> dispatch_;
    std::atomic<bool> terminated_{false};
    std::atomic<int> tid_{0};
    // The thread waits on epollFd_: the stop wake-up, and the device's own wait set
    // deviceSetFd_ (the device, edge-triggered), reported once and then left off until
    // watchDevice(true). An arrival while it is off is reported when it is turned on;
    // bytes left unread are not.
    int epollFd_ = -1;
    int deviceSetFd_ = -1;
    int wakeFd_ = -1;
    int laterFd_ = -1;  // a timer for the later bytes, in the same wait
    // A batch is with the GUI thread: the counters are not looked at meanwhile.
    std::atomic<bool> handing_{false};
    // Fewer bytes than the reader waits for have come: the device is not watched until
    // the missing ones have had their line time, so a reply paced at the line's speed
    // wakes the thread at its first byte and when it is whole, not at every byte.
    std::atomic<bool> resting_{false};
    std::chrono::steady_clock::time_point restUntil_;
    // A rest is waited for to the microsecond (epoll_pwait2) until the system refuses it.
    bool fineWait_ = true;
    int restFrom_ = 0;  // the bytes there when the rest began
    // The reader's count changed while bytes are kept: they are looked at again.
    std::atomic<bool> reexamine_{false};
    // Counts the reader's changes of its count, so a rest worked out from an old one
    // does not stand.
    std::atomic<unsigned> readerChanges_{0};
    // Gone with this object: a hand-over whose handler closed the port sees it.
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
    bool counters_ = false;
    struct Counts {
        int cts = 0, dsr = 0, rng = 0, dcd = 0, brk = 0, errors = 0;
    } last_;
    std::thread thread_;
};

class TVaCommWriteThread {
public:
    TVaCommWriteThread(TVaPortShared& port, TVaCriticalSection& writeLock, int capacity, TVaGuiCall& gui,
                       std::function<void(std::uint32_t)> dispatch);
    ~TVaCommWriteThread();
    int Start(TVaThreadPriority priority);
    // Signals the thread to stop; bytes still queued are dropped.
    void Stop();
    void Join();
    void SetPriority(TVaThreadPriority priority);

    // GUI side. Appends the bytes when room comes within timeoutMs; false otherwise
    // (also at once when they can never fit or the writer has failed).
    bool Enqueue(const char* bytes, int n, int timeoutMs);
    // GUI side. Waits until every queued byte has been handed to the device (or the
    // writer has failed); false when the time ran out first.
    bool WaitHandedOver(int timeoutMs);
    int Queued();
    // The device refused a write for good (I/O error); further bytes are not taken.
    bool Failed() const { return failed_; }

private:
    void run();
    void finish(int written);
    void fail(int err);
    // Waits until the device takes bytes again or the thread is stopped.
    void waitWritable();

    TVaPortShared& port_;
    TVaCriticalSection& writeLock_;
    TVaCommBuffer queue_;
    std::condition_variable_any room_;  // with writeLock_: bytes left the queue
    TVaGuiCall& gui_;
    std::function<void(std::uint32_t)> dispatch_;
    TVaWaitEvent dataReady_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> tid_{0};
    int wakeFd_ = -1;
    std::thread thread_;
};
