// Bytes written at a set time with new line settings: the rest of a meter request
// after its parity pause, written by the event thread so that the GUI thread sleeps
// through the pause. Whoever writes them holds the write lock from taking them to the
// last byte, so nothing written or changed afterwards can overtake them.
#include "serial/vacomm_threads.h"
#include <thread>

// A request's rest is a few bytes and the driver's buffer takes them at once; the bound
// only keeps a line held by flow control from holding the thread.
constexpr int LaterWriteBoundMs = 1000;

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
    // A failure leaves the request unanswered, and the reader's time-out reports it.
    if (!port.lost && applyTermiosPlan(port.fd, job.plan, true, port.noModemLines) == 0)
        writeWithin(port, job.bytes.constData(), int(job.bytes.size()), LaterWriteBoundMs);
    port.laterPending = false;
}

void dropLaterBytes(TVaPortShared& port)
{
    std::lock_guard lock(*port.writeLock);
    port.later.reset();
    port.laterPending = false;
}
