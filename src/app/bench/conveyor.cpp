#include "app/bench/conveyor.h"

ConveyorStep conveyorStep(const ConveyorState& state, const ConveyorEvent& event)
{
    using Phase = ConveyorState::Phase;
    using Kind = ConveyorEvent::Kind;
    ConveyorState next = state;
    switch (event.kind) {
    case Kind::ReadingsIn: {
        bool arrived = false;
        if (state.phase == Phase::Waiting)
            arrived = state.lastWritten != event.number;  // back after silence: still the same meter
        else if (state.phase == Phase::Written || state.phase == Phase::Failed)
            arrived = state.current != event.number;  // replaced without a pause
        if (!arrived)
            return {next, false};
        next.phase = Phase::Writing;
        return {next, true};
    }
    case Kind::Silence:
        // A write under way ends by itself (its time-out reports the failure).
        if (state.phase != Phase::Writing)
            next.phase = Phase::Waiting;
        return {next, false};
    case Kind::Written:
        next.phase = Phase::Written;
        next.current = event.number;
        next.lastWritten = event.number;
        return {next, false};
    case Kind::Failed:
        next.phase = Phase::Failed;
        next.current = event.number;
        return {next, false};
    }
    return {next, false};
}
