// Bytes written at a set time with new line settings: a meter request, its code byte
// after the send interval and the rest after its parity pause, written by the event
// thread so that the GUI thread sleeps through both. Whoever writes a piece holds the
// write lock from taking it to its last byte, so nothing written or changed afterwards
// can overtake it, and a piece is either still queued or wholly written. The bytes
// received before the last piece belong to no answer to it: they are dropped as it goes.
#include "serial/vacomm_threads.h"
#include <cerrno>
#include <termios.h>
#include <thread>

// A request is a few bytes and the driver's buffer takes them at once; the bound only
// keeps a line held by flow control from holding the thread.
constexpr int LaterWriteBoundMs = 1000;

namespace {

// The later bytes are done: the bytes received so far, kept or still in the device,
// came before them and are dropped, and a read from now on sees only what came after.
// The caller holds the input lock.
void endLaterWrite(TVaPortShared& port)
{
    port.kept.clear();
    if (!port.lost)
        ::tcflush(port.fd, TCIFLUSH);
    port.laterPending = false;
}

}  // namespace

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
        if (!err && port.later.empty()) {
            // The last piece: whatever is read from the moment it is written on is the
            // answer to it, and nothing before. The reader meets the two in one lock.
            std::lock_guard input(port.inputLock);
            endLaterWrite(port);
            err = writeWithin(port, job.bytes.constData(), int(job.bytes.size()), LaterWriteBoundMs);
        } else if (!err) {
            err = writeWithin(port, job.bytes.constData(), int(job.bytes.size()), LaterWriteBoundMs);
        }
        if (err && err != ETIMEDOUT)
            port.later.clear();
        else if (!port.later.empty())
            port.later.front().at = std::chrono::steady_clock::now() + port.later.front().afterPrevious;
    }
    if (port.laterPending) {
        // A piece was refused: the request stays unfinished, and nothing read from now
        // on passes for an answer that came before it.
        std::lock_guard input(port.inputLock);
        endLaterWrite(port);
    }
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
