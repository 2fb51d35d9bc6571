#include "virtual_meter.h"

#include "state_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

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
    if (!publishLink(linkPath, pty_.slavePath, error)) {
        closeMeterPty(pty_);
        pty_ = {};
        return false;
    }
    link_ = linkPath;
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Clients opening and closing the slave (the meter's own hold came before this).
    watchFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watchFd_, QFile::encodeName(pty_.slavePath).constData(), IN_OPEN | IN_CLOSE);
    stopping_ = false;
    framer_.reset();
    pending_.clear();
    lineDead_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void VirtualMeter::stop()
{
    if (!thread_.joinable())
        return;
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    withdrawLink(link_, pty_.slavePath);
    ::close(watchFd_);
    ::close(wakeFd_);
    closeMeterPty(pty_);
    watchFd_ = wakeFd_ = -1;
}

bool VirtualMeter::dumpState(const QString& path, QString* error) const
{
    return saveMeterStateFile(path, model_.state(), model_.meterTime(), error);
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

void VirtualMeter::run()
{
    while (!stopping_) {
        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {watchFd_, POLLIN, 0}, {pty_.master, POLLIN, 0}};
        // Should the master ever report a hang-up (nobody holding the slave), it would
        // do so without end: leave it out then and wait for the next open.
        const nfds_t count = lineDead_ ? 2 : 3;
        timespec wait{};
        timespec* timeout = nullptr;
        if (!pending_.isEmpty()) {
            const auto left = std::max(pending_.first().at - std::chrono::steady_clock::now(),
                                       std::chrono::steady_clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait = {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
            timeout = &wait;
        }
        if (::ppoll(fds, count, timeout, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            drain(wakeFd_);
        if (stopping_)
            break;
        // Opens and closes first: a close that came before new bytes ends the old
        // client's frame, not the new one's.
        if (fds[1].revents & POLLIN)
            readOpensAndCloses();
        if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const bool open = readAvailable();
            if (!open || (fds[2].revents & (POLLHUP | POLLERR)))
                lineDead_ = true;
        }
        sendDue();
    }
}

bool VirtualMeter::readAvailable()
{
    for (;;) {
        std::uint8_t byte = 0;
        const ssize_t n = ::read(pty_.master, &byte, 1);
        if (n == 1) {
            // The address bit is whatever parity the sender has set at this moment:
            // the program switches it between the first byte and the rest.
            const bool mark = markParityInForce(pty_.master);
            {
                std::lock_guard lock(mutex_);
                bytes_.append({byte, mark});
                if (bytes_.size() > MaxBytes)
                    bytes_.remove(0, bytes_.size() - MaxBytes);
            }
            if (const auto frame = framer_.feed(byte, mark))
                handleFrame(*frame);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

void VirtualMeter::readOpensAndCloses()
{
    alignas(inotify_event) char buffer[4096];
    bool closed = false;
    for (;;) {
        const ssize_t n = ::read(watchFd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_CLOSE)
                closed = true;
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    lineDead_ = false;
    if (!closed)
        return;
    if (framer_.inFrame())
        log(QStringLiteral("line closed in the middle of a request; dropped"));
    framer_.reset();
    pending_.clear();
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

    const FaultEffect effect = faults_.take(static_cast<std::uint8_t>(frame[0]));
    const QByteArray answer = shapeAnswer(model_, frame, effect);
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
