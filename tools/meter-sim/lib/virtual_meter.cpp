#include "virtual_meter.h"

#include "state_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

// The watcher thread reports writes on the slave as they are made (inotify) and takes
// the parity in force at that moment; see address_bit.h for why. Polling the master
// cannot be used for that: polling a terminal waits for the kernel worker that passes
// the bytes on. Before it answers a request the server collects the writes not yet
// reported itself: until the answer is out the sender cannot switch parity again.

namespace {

constexpr qsizetype MaxFrames = 10000;
constexpr qsizetype MaxBytes = 100000;

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

void drain(int fd)
{
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

// Both threads sleep nearly all the time; the lowest real-time priority lets them
// react within the program's 10 ms on a loaded machine. Where it is not allowed they
// run as ordinary threads.
void raisePriority()
{
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
}

}  // namespace

VirtualMeter::VirtualMeter(const MeterState& initial, MeterClock clock) : model_(initial, std::move(clock)) {}

VirtualMeter::~VirtualMeter()
{
    stop();
}

bool VirtualMeter::start(const QString& linkPath, QString* error)
{
    if (isRunning()) {
        if (error)
            *error = QStringLiteral("the virtual meter is already running on %1").arg(pty_.slavePath);
        return false;
    }
    if (!openMeterPty(pty_, error))
        return false;
    ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK);
    eventsFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Clients opening, writing to and closing the slave (the meter's own hold came
    // before this).
    watchFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watchFd_, QFile::encodeName(pty_.slavePath).constData(), IN_OPEN | IN_MODIFY | IN_CLOSE);
    events_.clear();
    framer_.reset();
    pending_.clear();
    lineDead_ = false;
    openers_ = 0;
    addressBit_.reset();
    if (line_) {
        lineStart_ = std::chrono::steady_clock::now();
        followLine();
    }

    // The link goes up only once both threads are waiting: a client that opens it at
    // once must not have its first request picked up late.
    std::promise<void> watching, serving;
    std::future<void> watcherReady = watching.get_future(), serverReady = serving.get_future();
    watcher_ = std::thread([this, &watching] { watch(watching); });
    server_ = std::thread([this, &serving] { serve(serving); });
    watcherReady.wait();
    serverReady.wait();
    link_ = linkPath;
    if (!publishLink(linkPath, pty_.slavePath, error)) {
        stop();
        link_.clear();
        return false;
    }
    return true;
}

void VirtualMeter::stop()
{
    if (!server_.joinable())
        return;
    ::close(stopPipe_[1]);
    server_.join();
    watcher_.join();
    withdrawLink(link_, pty_.slavePath);
    ::close(stopPipe_[0]);
    ::close(eventsFd_);
    ::close(watchFd_);
    closeMeterPty(pty_);
    stopPipe_[0] = stopPipe_[1] = eventsFd_ = watchFd_ = -1;
}

bool VirtualMeter::dumpState(const QString& path, QString* error) const
{
    QJsonObject json = line_ ? line_->toJson(model_) : meterStateToJson(model_.state(), model_.meterTime());
    json[QLatin1String("clockWrites")] = clockWritesJson(model_.clockWrites());
    return saveJsonFile(path, json, error);
}

void VirtualMeter::setLine(const MeterLinePlan& plan, const MeterState& start)
{
    line_ = std::make_unique<MeterLine>(plan, start);
}

void VirtualMeter::setTrafficLog(std::function<void(const QString&)> log)
{
    std::lock_guard lock(mutex_);
    log_ = std::move(log);
}

QList<QByteArray> VirtualMeter::receivedFrames() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

QList<ReceivedByte> VirtualMeter::receivedBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

void VirtualMeter::clearReceived()
{
    std::lock_guard lock(mutex_);
    frames_.clear();
    bytes_.clear();
}

bool VirtualMeter::waitForFrames(qsizetype count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return received_cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return frames_.size() >= count; });
}

void VirtualMeter::log(const QString& line)
{
    std::lock_guard lock(mutex_);
    if (log_)
        log_(line);
}

void VirtualMeter::watch(std::promise<void>& ready)
{
    raisePriority();
    ready.set_value();
    for (;;) {
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {watchFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        if ((fds[1].revents & POLLIN) && collectLineEvents()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(eventsFd_, &one, sizeof one);
        }
    }
}

bool VirtualMeter::collectLineEvents()
{
    // Reading and sampling under one lock keeps the events in order whichever thread
    // collects them, and the server cannot answer while the watcher is still sampling.
    std::lock_guard lock(eventsMutex_);
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(watchFd_, buffer, sizeof buffer);
        if (n <= 0)
            return any;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            const auto now = std::chrono::steady_clock::now();
            if ((event->mask & IN_MODIFY) && markParityInForce(pty_.master))
                events_.push_back({LineEvent::MarkWrite, now});
            if (event->mask & IN_OPEN)
                events_.push_back({LineEvent::Open, now});
            if (event->mask & IN_CLOSE)
                events_.push_back({LineEvent::Close, now});
            any = true;
        }
    }
}

void VirtualMeter::serve(std::promise<void>& ready)
{
    raisePriority();
    ready.set_value();
    for (;;) {
        pollfd fds[3] = {{stopPipe_[0], POLLIN, 0}, {eventsFd_, POLLIN, 0}, {pty_.master, POLLIN, 0}};
        // Should the master ever report a hang-up (nobody holding the slave), it would
        // do so without end: leave it out then and wait for the next open.
        const nfds_t count = lineDead_ ? 2 : 3;
        timespec wait{};
        timespec* timeout = nullptr;
        std::optional<std::chrono::steady_clock::time_point> due = nextLineChange();
        if (!pending_.isEmpty() && (!due || pending_.first().at < *due))
            due = pending_.first().at;
        if (due) {
            const auto left = std::max(*due - std::chrono::steady_clock::now(),
                                       std::chrono::steady_clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait = {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
            timeout = &wait;
        }
        if (::ppoll(fds, count, timeout, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        followLine();
        if (fds[1].revents & POLLIN) {
            drain(eventsFd_);
            takeLineEvents();
        }
        if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const bool open = readAvailable();
            if (!open || (fds[2].revents & (POLLHUP | POLLERR)))
                lineDead_ = true;
        }
        sendDue();
    }
}

void VirtualMeter::takeLineEvents()
{
    std::deque<TimedEvent> events;
    {
        std::lock_guard lock(eventsMutex_);
        events.swap(events_);
    }
    for (const TimedEvent& e : events) {
        switch (e.kind) {
        case LineEvent::MarkWrite:
            addressBit_.markWrite(e.at);
            break;
        case LineEvent::Open:
            ++openers_;
            lineDead_ = false;
            break;
        case LineEvent::Close:
            // Someone else opening and closing the port (a port scan) must not undo
            // the state of the client still using it.
            if (openers_ > 0)
                --openers_;
            if (openers_ == 0)
                onClientClosed();
            break;
        }
    }
}

bool VirtualMeter::readAvailable()
{
    for (;;) {
        // The writes made so far, in order, before each byte: a byte is never taken
        // ahead of the write it came with, unless the write has not even been
        // reported yet.
        collectLineEvents();
        takeLineEvents();
        std::uint8_t byte = 0;
        const ssize_t n = ::read(pty_.master, &byte, 1);
        if (n == 1) {
            const bool mark = addressBit_.byteRead(markParityInForce(pty_.master), std::chrono::steady_clock::now());
            {
                std::lock_guard lock(mutex_);
                bytes_.append({byte, mark});
                if (bytes_.size() > MaxBytes)
                    bytes_.remove(0, bytes_.size() - MaxBytes);
            }
            if (const auto frame = framer_.feed(byte, mark)) {
                // Take the parity of the writes that made this request before answering:
                // once answered, the sender switches to mark for its next request.
                collectLineEvents();
                handleFrame(*frame);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

void VirtualMeter::onClientClosed()
{
    if (framer_.inFrame())
        log(QStringLiteral("line closed in the middle of a request; dropped"));
    framer_.reset();
    pending_.clear();
    addressBit_.reset();
    resetAfterClientClose(pty_);
}

void VirtualMeter::handleFrame(const QByteArray& frame)
{
    {
        std::lock_guard lock(mutex_);
        frames_.append(frame);
        if (frames_.size() > MaxFrames)
            frames_.remove(0, frames_.size() - MaxFrames);
    }
    received_cv_.notify_all();
    log(QStringLiteral("<- %1").arg(hex(frame)));

    // A meter that came or went while the request was on its way never saw all of it.
    if (line_ && (followLine() || !line_->present())) {
        log(QStringLiteral("-> (no meter on the line)"));
        return;
    }
    const FaultEffect effect = faults_.take(static_cast<std::uint8_t>(frame[0]));
    const QByteArray answer = shapeAnswer(model_, frame, effect);
    if (line_)
        line_->noteRequest(frame, answer);
    if (answer.isEmpty()) {
        log(QStringLiteral("-> (silent)"));
        return;
    }
    const LineTiming timing{pace_, lineBaud(pty_.master), replyDelayMs_};
    const auto now = std::chrono::steady_clock::now();
    for (const TimedChunk& chunk : scheduleReply(answer, effect, timing)) {
        const Pending p{now + std::chrono::microseconds(chunk.atUs), chunk.bytes};
        auto it = std::upper_bound(pending_.begin(), pending_.end(), p,
                                   [](const Pending& a, const Pending& b) { return a.at < b.at; });
        pending_.insert(it, p);
    }
}

void VirtualMeter::sendDue()
{
    const auto now = std::chrono::steady_clock::now();
    while (!pending_.isEmpty() && pending_.first().at <= now) {
        const QByteArray bytes = pending_.takeFirst().bytes;
        const ssize_t n = ::write(pty_.master, bytes.constData(), size_t(bytes.size()));
        if (n == bytes.size())
            log(QStringLiteral("-> %1").arg(hex(bytes)));
        else
            log(QStringLiteral("-> %1 (the line took %2 bytes)").arg(hex(bytes)).arg(n < 0 ? 0 : n));
    }
}

bool VirtualMeter::followLine()
{
    if (!line_)
        return false;
    const std::optional<int> before = line_->present();
    if (!line_->follow(lineMs(), model_))
        return false;
    // Unplugged: the request half received and the answer not yet sent go with it.
    framer_.reset();
    pending_.clear();
    if (before)
        log(QStringLiteral("meter %1 (number %2) leaves the line")
                .arg(*before + 1)
                .arg(line_->plan().numberOf(*before)));
    if (const auto now = line_->present())
        log(QStringLiteral("meter %1 of %2 (number %3) arrives")
                .arg(*now + 1)
                .arg(line_->plan().count)
                .arg(line_->plan().numberOf(*now)));
    return true;
}

std::optional<std::chrono::steady_clock::time_point> VirtualMeter::nextLineChange() const
{
    if (!line_)
        return std::nullopt;
    const auto next = line_->plan().nextChangeAfter(lineMs());
    if (!next)
        return std::nullopt;
    return lineStart_ + std::chrono::milliseconds(*next);
}

std::int64_t VirtualMeter::lineMs() const
{
    const auto elapsed = std::chrono::steady_clock::now() - lineStart_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}
