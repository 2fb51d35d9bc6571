#pragma once
// Decides the address bit (mark parity) of each byte the meter receives on its
// pseudo-terminal.
//
// The program sets mark parity, writes the function code, waits about 10 ms, sets
// space parity and writes the rest. The parity in force is visible to the meter at once
// (the slave's termios), but the bytes reach the meter only when a kernel worker passes
// them on, which on a loaded machine can take tens of milliseconds: the parity found
// when a byte is read may already be the sender's next one. So the parity is also taken
// at the moment of each write, and a write made in mark parity gives the address bit to
// the first byte that arrives after it.
#include <chrono>
#include <optional>

class AddressBitTracker {
public:
    using Clock = std::chrono::steady_clock;

    // A write was made while mark parity was in force, seen at `at`.
    void markWrite(Clock::time_point at);
    // A byte has been read; `markNow` is the parity in force as it was read. Returns
    // whether the byte carries the address bit.
    bool byteRead(bool markNow, Clock::time_point at);
    // The client went away: nothing outstanding.
    void reset();

private:
    bool markWritePending_ = false;  // the first byte of a mark write is still to come
    // When a byte was last read in mark parity with no write reported for it yet.
    std::optional<Clock::time_point> markReadAt_;
};
