#include "serial/vacomm_threads.h"
#include <QMetaObject>
#include <cerrno>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

TVaHandleObject::~TVaHandleObject()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TVaEvent::Set()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_all();
}

void TVaEvent::Reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool TVaEvent::WaitFor(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0)
        cv_.wait(lock, [this] { return signalled_; });
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; }))
        return false;
    if (!manualReset_)
        signalled_ = false;
    return true;
}

bool TVaCommBuffer::Append(const char* bytes, int n)
{
    if (n < 0 || Count() + n > capacity_)
        return false;
    data_.append(bytes, n);
    return true;
}

void TVaCommBuffer::Remove(int n)
{
    data_.remove(0, qMin<qsizetype>(n, data_.size()));
}

TVaGuiCall::TVaGuiCall(QObject* guiObject) : object_(guiObject), state_(std::make_shared<State>()) {}

bool TVaGuiCall::Run(std::function<void()> fn)
{
    struct Call {
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    auto state = state_;
    QObject* object = object_.data();
    if (!object)
        return false;
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled)
            return false;
    }
    QMetaObject::invokeMethod(
        object,
        [state, call, fn = std::move(fn)] {
            bool cancelled;
            {
                std::lock_guard lock(state->mutex);
                cancelled = state->cancelled;
            }
            if (!cancelled) {
                try {
                    fn();
                } catch (...) {
                    // The dispatch reports its own failures; nothing may escape into Qt.
                }
            }
            {
                std::lock_guard lock(state->mutex);
                call->done = true;
            }
            state->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    state->cv.wait(lock, [&] { return call->done || state->cancelled; });
    return call->done;
}

void TVaGuiCall::Post(std::function<void()> fn)
{
    auto state = state_;
    QObject* object = object_.data();
    if (!object)
        return;
    QMetaObject::invokeMethod(
        object,
        [state, fn = std::move(fn)] {
            {
                std::lock_guard lock(state->mutex);
                if (state->cancelled)
                    return;
            }
            try {
                fn();
            } catch (...) {
                // As in Run: the dispatch reports its own failures.
            }
        },
        Qt::QueuedConnection);
}

void TVaGuiCall::Cancel()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
    state_->cv.notify_all();
}

void applyThreadPriority(int tid, TVaThreadPriority priority)
{
    if (tid <= 0)
        return;
    static constexpr int niceOf[] = {19, 10, 5, 0, -5, -10, -15};
    const int index = qBound(0, static_cast<int>(priority), 6);
    // Per-thread nice value on Linux; a refused raise keeps the thread as it is.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceOf[index]);
}

int byteMicrosOf(int speed, TVaDatabits databits, TVaParity parity, TVaStopbits stopbits)
{
    if (speed <= 0)
        return 0;
    // db4 is four data bits; one and a half stop bits count as one, so a rest never
    // outlasts the bytes.
    const int bits = 1 + 4 + int(databits) + (parity == paNone ? 0 : 1) + (stopbits == sb2 ? 2 : 1);
    return int(qint64(bits) * 1000000 / speed);
}

int lineTimeMs(int bytes, int speed)
{
    if (bytes <= 0 || speed <= 0)
        return 0;
    return int((qint64(bytes) * 11 * 1000 + speed - 1) / speed);
}

namespace {

int currentTid()
{
    return static_cast<int>(::syscall(SYS_gettid));
}

void wake(int eventFd)
{
    const std::uint64_t one = 1;
    if (eventFd >= 0) {
        [[maybe_unused]] ssize_t rc = ::write(eventFd, &one, sizeof one);
    }
}

}  // namespace

// ---------------------------------------------------------------- event thread

TVaCommEventThread::TVaCommEventThread(TVaPortShared& port, std::uint32_t eventMask, int readSize,
                                       TVaGuiCall& gui, std::function<void(std::uint32_t)> dispatch)
    : port_(port), mask_(eventMask), readSize_(readSize), gui_(gui), dispatch_(std::move(dispatch))
{
}

TVaCommEventThread::~TVaCommEventThread()
{
    Stop();
    Join();
    for (int fd : {epollFd_, deviceSetFd_, wakeFd_, laterFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

int TVaCommEventThread::Start(TVaThreadPriority priority)
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return errno;
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0)
        return errno;
    laterFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (laterFd_ < 0)
        return errno;
    for (int fd : {wakeFd_, laterFd_}) {
        epoll_event wakeEvent{};
        wakeEvent.events = EPOLLIN;
        wakeEvent.data.fd = fd;
        if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &wakeEvent) != 0)
            return errno;
    }
    // Edge-triggered: one report per arrival of bytes, like a received-character event,
    // so bytes that a handler leaves unread do not make the thread spin.
    deviceSetFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (deviceSetFd_ < 0)
        return errno;
    epoll_event deviceEvent{};
    deviceEvent.events = EPOLLIN | EPOLLET;
    deviceEvent.data.fd = port_.fd;
    if (::epoll_ctl(deviceSetFd_, EPOLL_CTL_ADD, port_.fd, &deviceEvent) != 0)
        return errno;
    epoll_event deviceSetEvent{};
    deviceSetEvent.events = EPOLLIN | EPOLLONESHOT;
    deviceSetEvent.data.fd = deviceSetFd_;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, deviceSetFd_, &deviceSetEvent) != 0)
        return errno;

    // Drivers with interrupt counters (UARTs, most USB adapters) show breaks, errors
    // and modem-line changes through them; a pseudo-terminal has none.
    serial_icounter_struct ic{};
    counters_ = ::ioctl(port_.fd, TIOCGICOUNT, &ic) == 0;
    if (counters_)
        countedEvents();

    try {
        thread_ = std::thread([this, priority] {
            tid_ = currentTid();
            applyThreadPriority(tid_, priority);
            run();
        });
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

void TVaCommEventThread::Stop()
{
    terminated_ = true;
    wake(wakeFd_);
}

void TVaCommEventThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void TVaCommEventThread::SetPriority(TVaThreadPriority priority)
{
    applyThreadPriority(tid_, priority);
}

std::uint32_t TVaCommEventThread::countedEvents()
{
    serial_icounter_struct ic{};
    if (::ioctl(port_.fd, TIOCGICOUNT, &ic) != 0)
        return 0;
    const Counts now{ic.cts, ic.dsr, ic.rng, ic.dcd, ic.brk,
                     ic.frame + ic.overrun + ic.parity + ic.buf_overrun};
    std::uint32_t events = 0;
    if (now.cts != last_.cts)
        events |= VaEv::Cts;
    if (now.dsr != last_.dsr)
        events |= VaEv::Dsr;
    if (now.rng != last_.rng)
        events |= VaEv::Ring;
    if (now.dcd != last_.dcd)
        events |= VaEv::Rlsd;
    if (now.brk != last_.brk)
        events |= VaEv::Break;
    if (now.errors != last_.errors)
        events |= VaEv::Err;
    last_ = now;
    return events;
}

void TVaCommEventThread::loseDevice()
{
    port_.lost = true;
    port_.pendingErrors |= VaCe::IoError;
    ::epoll_ctl(deviceSetFd_, EPOLL_CTL_DEL, port_.fd, nullptr);
    if (mask_ & VaEv::Err)
        gui_.Run([this] { dispatch_(VaEv::Err); });
}

void TVaCommEventThread::watchDevice(bool on)
{
    // Off keeps the entry but reports nothing (one-shot without events); on reports
    // an arrival that came while it was off at once, as the device set holds it.
    epoll_event deviceSetEvent{};
    deviceSetEvent.events = (on ? std::uint32_t(EPOLLIN) : 0u) | std::uint32_t(EPOLLONESHOT);
    deviceSetEvent.data.fd = deviceSetFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, deviceSetFd_, &deviceSetEvent);
}

void TVaCommEventThread::handOver(std::uint32_t events)
{
    handing_ = true;
    // The hand-over is cancelled before this object goes, so a queued call never reaches
    // a deleted thread. A handler may still close the port while it runs (from a message
    // box's event loop): then the thread is gone when it returns, and `alive` tells.
    std::weak_ptr<void> alive = alive_;
    gui_.Post([this, alive, events, dispatch = dispatch_] {
        // Only once the batch is handled is the device asked for its next events, even
        // when a handler throws.
        struct WatchAgain {
            TVaCommEventThread* thread;
            std::weak_ptr<void> alive;
            ~WatchAgain()
            {
                if (alive.expired())
                    return;
                thread->handing_ = false;
                thread->watchDevice(true);
            }
        } watchAgain{this, alive};
        dispatch(events);
    });
}

void TVaCommEventThread::ThresholdChanged()
{
    ++readerChanges_;
    bool kept;
    {
        std::lock_guard lock(port_.inputLock);
        kept = !port_.kept.isEmpty();
    }
    if (resting_ || (kept && !handing_)) {
        reexamine_ = true;
        wake(wakeFd_);
    }
}

void TVaCommEventThread::LaterWriteQueued(std::chrono::steady_clock::time_point at)
{
    // The thread is not woken now, only at the time (steady_clock is CLOCK_MONOTONIC).
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    itimerspec when{};
    when.it_value = {time_t(ns / 1000000000), long(ns % 1000000000)};
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
        when.it_value.tv_nsec = 1;  // zero would disarm it
    if (::timerfd_settime(laterFd_, TFD_TIMER_ABSTIME, &when, nullptr) != 0)
        wake(wakeFd_);  // cannot happen with a valid time; the wake-up then looks at once
}

int TVaCommEventThread::waitReady(epoll_event* ready, int size, int timeoutMs)
{
    if (!resting_)
        return ::epoll_wait(epollFd_, ready, size, timeoutMs);
    using namespace std::chrono;
    auto left = duration_cast<nanoseconds>(restUntil_ - steady_clock::now());
    if (left < nanoseconds::zero())
        left = nanoseconds::zero();
    if (timeoutMs >= 0 && left > milliseconds(timeoutMs))
        left = milliseconds(timeoutMs);
    if (fineWait_) {
        const timespec until{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
        const int n = ::epoll_pwait2(epollFd_, ready, size, &until, nullptr);
        if (n >= 0 || errno == EINTR)
            return n;
        // Kernels before 5.11 lack it, and sandboxes and container profiles refuse it
        // (EPERM): this thread waits in whole milliseconds from now on.
        fineWait_ = false;
    }
    // Rounded up: a rest never ends early.
    return ::epoll_wait(epollFd_, ready, size, int(duration_cast<milliseconds>(left + microseconds(999)).count()));
}

bool TVaCommEventThread::keepWaitingBytes()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(port_.fd, buffer, sizeof buffer);
        if (n > 0) {
            port_.kept.append(buffer, n);
            if (size_t(n) < sizeof buffer)
                return true;
        } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

int TVaCommEventThread::bytesBeforeReader(bool& readable, int& present)
{
    std::lock_guard lock(port_.inputLock);
    // Bytes that come before the later ones have gone out belong to no frame yet.
    const TVaFrameRule rule = port_.laterPending ? nullptr : port_.frameRule.load();
    if (rule) {
        readable = keepWaitingBytes();
        present = int(port_.kept.size());
        // A rule that never calls a frame whole must not keep bytes without end.
        if (port_.kept.size() >= qMax(readSize_, 256))
            return 0;
        return port_.kept.isEmpty() ? qMax(1, rule(port_.kept)) : rule(port_.kept);
    }
    int waiting = 0;
    readable = ::ioctl(port_.fd, FIONREAD, &waiting) == 0;
    waiting += int(port_.kept.size());
    present = waiting;
    return waiting > 0 ? port_.rxThreshold - waiting : qMax(1, int(port_.rxThreshold));
}

void TVaCommEventThread::run()
{
    // Modem lines change and breaks come without any byte arriving (a break leaves no
    // byte behind); where the driver counts them and they are watched, look at the
    // counters every 100 ms. Otherwise wait for bytes.
    constexpr std::uint32_t countedOnly = VaEv::Cts | VaEv::Dsr | VaEv::Ring | VaEv::Rlsd | VaEv::Break;
    int timeoutMs = counters_ && (mask_ & countedOnly) ? 100 : -1;
    bool watching = true;

    while (!terminated_) {
        epoll_event ready[3];
        const int n = waitReady(ready, 3, timeoutMs);
        if (terminated_)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The wait itself is refused for good: nothing can be watched any more, so
            // the port is as good as gone, and is reported so (once).
            if (!port_.lost)
                loseDevice();
            break;
        }
        // The wake-ups are taken before the later bytes are written: a piece queued
        // while they go arms the timer again, and that expiry must stay for the next
        // wait rather than be read away here with the one that woke this pass.
        bool deviceReported = false;
        for (int i = 0; i < n; ++i) {
            if (ready[i].data.fd == wakeFd_ || ready[i].data.fd == laterFd_) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t rc = ::read(ready[i].data.fd, &count, sizeof count);
            } else {
                deviceReported = true;  // the device set, now off until turned on again
            }
        }
        if (port_.laterPending) {
            if (const auto next = writeLaterBytes(port_, false))
                LaterWriteQueued(*next);
        }
        // A rest ends when its time is up or the reader's count changed (the wake-up);
        // then the device is off. A new count with bytes kept is looked at too, the
        // device still on.
        const bool restEnded = resting_ && (n > 0 || std::chrono::steady_clock::now() >= restUntil_);
        if (restEnded)
            resting_ = false;
        const bool recount = reexamine_.exchange(false) && !handing_ && !restEnded;
        const bool rested = restEnded || recount;
        // The counters wait while a batch is with the GUI thread; what changed meanwhile
        // shows in them afterwards.
        if (!deviceReported && !rested && (handing_ || !watching))
            continue;

        std::uint32_t events = 0;
        if (deviceReported || rested) {
            // After a rest too: an arrival during it is taken here, so it does not
            // report again once the device is watched.
            epoll_event device[2];
            const int m = ::epoll_wait(deviceSetFd_, device, 2, 0);
            for (int i = 0; i < m; ++i) {
                if (device[i].events & (EPOLLHUP | EPOLLERR)) {
                    // The device is gone (other side of a pty closed, adapter pulled):
                    // the thread idles until stopped.
                    loseDevice();
                    watching = false;
                    timeoutMs = -1;
                    break;
                }
                if (device[i].events & EPOLLIN)
                    events |= VaEv::RxChar;
            }
        }
        if (!watching)
            continue;
        if (((events & VaEv::RxChar) && (port_.rxThreshold > 1 || port_.frameRule)) || rested) {
            bool readable = true;
            int present = 0;
            const unsigned readerChanges = readerChanges_;
            const int missing = bytesBeforeReader(readable, present);
            if (!readable || missing <= 0) {
                events |= VaEv::RxChar;
            } else {
                // Too few bytes yet for the reader. After an arrival, or a rest in which
                // bytes came, rest while the missing ones take their line time; after a
                // rest in which none came, wait for the next arrival, so bytes slower
                // than the line cost no time.
                events &= ~VaEv::RxChar;
                const int byteMicros = port_.byteMicros;
                if ((!rested || present > restFrom_) && byteMicros > 0) {
                    restUntil_ = std::chrono::steady_clock::now() + std::chrono::microseconds(qint64(missing) * byteMicros);
                    restFrom_ = present;
                    resting_ = true;
                    // The reader's count changed while this one was worked out: the
                    // rest ends at once and the bytes are looked at again.
                    if (readerChanges_ != readerChanges)
                        restUntil_ = std::chrono::steady_clock::now();
                }
            }
        }
        if (counters_)
            events |= countedEvents();
        if ((mask_ & VaEv::Rx80Full) && readSize_ > 0) {
            int waiting = 0;
            if (::ioctl(port_.fd, FIONREAD, &waiting) == 0 && waiting * 5 >= readSize_ * 4)
                events |= VaEv::Rx80Full;
        }
        events &= mask_;
        if (!events || terminated_) {
            if ((deviceReported || rested) && !resting_)
                watchDevice(true);
            continue;
        }
        // A batch goes over: the dispatch reads what has come, and the device is
        // watched again once it returns.
        resting_ = false;
        if (!deviceReported && !restEnded)
            watchDevice(false);  // a batch found otherwise: the device waits for it too
        handOver(events);
    }
}

// ---------------------------------------------------------------- writer thread

TVaCommWriteThread::TVaCommWriteThread(TVaPortShared& port, TVaCriticalSection& writeLock, int capacity,
                                       TVaGuiCall& gui, std::function<void(std::uint32_t)> dispatch)
    : port_(port), writeLock_(writeLock), queue_(capacity), gui_(gui), dispatch_(std::move(dispatch))
{
}

TVaCommWriteThread::~TVaCommWriteThread()
{
    Stop();
    Join();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

int TVaCommWriteThread::Start(TVaThreadPriority priority)
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return errno;
    try {
        thread_ = std::thread([this, priority] {
            tid_ = currentTid();
            applyThreadPriority(tid_, priority);
            run();
        });
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

void TVaCommWriteThread::Stop()
{
    terminated_ = true;
    dataReady_.Set();
    wake(wakeFd_);
    room_.notify_all();
}

void TVaCommWriteThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void TVaCommWriteThread::SetPriority(TVaThreadPriority priority)
{
    applyThreadPriority(tid_, priority);
}

bool TVaCommWriteThread::Enqueue(const char* bytes, int n, int timeoutMs)
{
    std::unique_lock lock(writeLock_);
    if (failed_ || terminated_ || n > queue_.Capacity())
        return false;
    const auto fits = [&] { return failed_ || terminated_ || queue_.Count() + n <= queue_.Capacity(); };
    if (!room_.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)), fits))
        return false;
    if (failed_ || terminated_)
        return false;
    queue_.Append(bytes, n);
    dataReady_.Set();
    return true;
}

bool TVaCommWriteThread::WaitHandedOver(int timeoutMs)
{
    std::unique_lock lock(writeLock_);
    return room_.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)),
                          [&] { return failed_ || terminated_ || queue_.Count() == 0; });
}

int TVaCommWriteThread::Queued()
{
    std::lock_guard lock(writeLock_);
    return queue_.Count();
}

void TVaCommWriteThread::run()
{
    while (!terminated_) {
        dataReady_.WaitFor(-1);
        if (terminated_)
            break;
        QByteArray chunk;
        {
            std::lock_guard lock(writeLock_);
            if (queue_.Count() == 0) {
                dataReady_.Reset();
                continue;
            }
            chunk = QByteArray(queue_.Data(), queue_.Count());
        }
        // The lock is not held during the write, so WriteBuf can append meanwhile;
        // appended bytes go out with the next write.
        const ssize_t written = ::write(port_.fd, chunk.constData(), size_t(chunk.size()));
        if (written > 0) {
            finish(int(written));
        } else if (written == 0 || errno == EAGAIN || errno == EINTR) {
            waitWritable();
        } else {
            fail(errno);
        }
    }
}

void TVaCommWriteThread::finish(int written)
{
    bool empty;
    {
        std::lock_guard lock(writeLock_);
        if (terminated_)
            return;
        queue_.Remove(written);
        empty = queue_.Count() == 0;
        if (empty)
            dataReady_.Reset();
    }
    room_.notify_all();
    // Transmit-empty is posted, not waited for: the GUI thread may itself be waiting
    // for this thread to hand over the next bytes (a parity change right after a
    // write), and a synchronous hand-over would hold both until the wait ran out.
    if (empty && !terminated_) {
        auto dispatch = dispatch_;
        gui_.Post([dispatch] { dispatch(VaEv::TxEmpty); });
    }
}

void TVaCommWriteThread::fail(int err)
{
    Q_UNUSED(err);
    // Give up on this device: drop what is queued and take nothing more, so no caller
    // waits for room that never comes. The failure reaches the owner as an error event.
    {
        std::lock_guard lock(writeLock_);
        failed_ = true;
        queue_.Clear();
        dataReady_.Reset();
    }
    port_.pendingErrors |= VaCe::IoError;
    if (err == EIO || err == ENXIO || err == ENODEV)
        port_.lost = true;
    room_.notify_all();
    if (!terminated_)
        gui_.Run([this] { dispatch_(VaEv::Err); });
}

void TVaCommWriteThread::waitWritable()
{
    pollfd fds[2] = {{port_.fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
    while (!terminated_) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t rc = ::read(wakeFd_, &count, sizeof count);
        }
        // Writable again, or hung up: the next write tells which.
        if (fds[0].revents)
            return;
    }
}
