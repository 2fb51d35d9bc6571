#include "address_bit.h"

namespace {

// A write reported in mark parity this close to reading a mark byte, with no space byte
// between, is that byte's own write, reported after the byte came in. Requests are
// further apart than this: the sender waits 10 ms inside each one and then for the
// answer.
constexpr auto SameWrite = std::chrono::milliseconds(20);

}  // namespace

void AddressBitTracker::markWrite(Clock::time_point at)
{
    if (markReadAt_ && at - *markReadAt_ < SameWrite && *markReadAt_ - at < SameWrite) {
        markReadAt_.reset();
        return;
    }
    // The sender waits for an answer after each request, so at most one is outstanding.
    markWritePending_ = true;
}

bool AddressBitTracker::byteRead(bool markNow, Clock::time_point at)
{
    if (markWritePending_) {
        markWritePending_ = false;
        return true;
    }
    if (markNow)
        markReadAt_ = at;
    else
        markReadAt_.reset();
    return markNow;
}

void AddressBitTracker::reset()
{
    markWritePending_ = false;
    markReadAt_.reset();
}
