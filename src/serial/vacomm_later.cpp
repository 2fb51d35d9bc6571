// Bytes written at a set time with new line settings: a meter request, its code byte
// after the send interval and the rest after its parity pause, written by the event
// thread so that the GUI thread sleeps through both. Whoever writes a piece holds the
// write lock from taking it to its last byte, so nothing written or changed afterwards
// can overtake it, and a piece is either still queued or wholly written.
#include "serial/vacomm_threads.h"
#include <cerrno>
#include <thread>

// A request is a few bytes and the driver's buffer takes them at once; the bound only
// keeps a line held by flow control from holding the thread.
constexpr int LaterWriteBoundMs = 1000;

std::optional<std::chrono::steady_clock::time_point> writeLaterBytes(TVaPortShared& port, bool wait)
{
    std::lock_guard lock(*port.writeLock);
    while (!port.later.empty()) {
        if (std::chrono::steady_clock::now() < port.later.front().at) {
            if (!wait)
                return port.later.front().at;
            std::this_thread::sleep_until(port.later.front().at);
        }
        const TVaPortShared::LaterWrite job = std::move(port.later.front());
        port.later.pop_front();
        // A refused piece leaves the request unanswered, and the reader's time-out
        // reports it; a write that only ran out of time goes on, as a direct one does.
        int err = port.lost ? EIO : applyTermiosPlan(port.fd, job.plan, true, port.noModemLines);
        if (!err)
            err = writeWithin(port, job.bytes.constData(), int(job.bytes.size()), LaterWriteBoundMs);
        if (err && err != ETIMEDOUT)
            port.later.clear();
        else if (!port.later.empty())
            port.later.front().at = std::chrono::steady_clock::now() + port.later.front().afterPrevious;
    }
    port.laterPending = false;
    return std::nullopt;
}

bool takeBackLaterBytes(TVaPortShared& port, std::size_t pieces)
{
    std::lock_guard lock(*port.writeLock);
    if (port.later.size() < pieces)
        return false;
    port.later.erase(port.later.end() - std::ptrdiff_t(pieces), port.later.end());
    port.laterPending = !port.later.empty();
    return true;
}

void dropLaterBytes(TVaPortShared& port)
{
    std::lock_guard lock(*port.writeLock);
    port.later.clear();
    port.laterPending = false;
}
