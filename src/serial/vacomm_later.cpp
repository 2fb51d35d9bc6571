// Bytes written at a set time with new line settings: the rest of a meter request
// after its parity pause, written by the event thread so that the GUI thread sleeps
// through the pause. Whoever writes them holds the write lock from taking them to the
// last byte, so nothing written or changed afterwards can overtake them.
#include "serial/vacomm_threads.h"
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// A request's rest is a few bytes and the driver's buffer takes them at once; the bound
// only keeps a line held by flow control from holding the thread.
constexpr int LaterWriteBoundMs = 1000;

void writeAll(TVaPortShared& port, const QByteArray& bytes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LaterWriteBoundMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(port.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // The request stays unanswered and the reader's time-out reports it.
            if (errno == EIO || errno == ENXIO || errno == ENODEV)
                port.lost = true;
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd pfd{port.fd, POLLOUT, 0};
        ::poll(&pfd, 1, int(left.count()));
    }
}

}  // namespace

void writeLaterBytes(TVaPortShared& port, bool wait)
{
    std::lock_guard lock(*port.writeLock);
    if (!port.later)
        return;
    if (std::chrono::steady_clock::now() < port.later->at) {
        if (!wait)
            return;
        std::this_thread::sleep_until(port.later->at);
    }
    const TVaPortShared::LaterWrite job = std::move(*port.later);
    port.later.reset();
    if (!port.lost && applyTermiosPlan(port.fd, job.plan, true, port.noModemLines) == 0)
        writeAll(port, job.bytes);
    port.laterPending = false;
}

void dropLaterBytes(TVaPortShared& port)
{
    std::lock_guard lock(*port.writeLock);
    port.later.reset();
    port.laterPending = false;
}
