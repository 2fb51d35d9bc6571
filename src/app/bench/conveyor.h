#pragma once
// The conveyor's decision for one position: when a meter that has arrived is written
// by itself. A meter arrives when it first answers after silence or when another
// factory number than the last one written there answers; it is written once its
// readings are in. After a success the position waits for the meter to go or to be
// replaced, and never writes the same meter twice in a row; after a failure it waits
// for the meter to go or to be replaced (or for the operator).
#include <cstdint>
#include <optional>

struct ConveyorState {
    enum class Phase {
        Waiting,  // no meter, or one that may be written once its readings are in
        Writing,  // a write is under way
        Written,  // the meter `current` was written; waiting for it to go
        Failed,   // the write into `current` failed; waiting for it to go
    };
    Phase phase = Phase::Waiting;
    std::uint32_t current = 0;                 // the meter of Written and Failed
    std::optional<std::uint32_t> lastWritten;  // the meter written last at this position
    bool operator==(const ConveyorState&) const = default;
};

struct ConveyorEvent {
    enum class Kind {
        ReadingsIn,  // the meter `number` answers and its readings are in
        Silence,     // the meter no longer answers
        Written,     // a write into `number` succeeded (the conveyor's or the operator's)
        Failed,      // a write into `number` failed
    };
    Kind kind = Kind::ReadingsIn;
    std::uint32_t number = 0;
};

struct ConveyorStep {
    ConveyorState next;
    bool write = false;  // start a write now
};

ConveyorStep conveyorStep(const ConveyorState& state, const ConveyorEvent& event);
