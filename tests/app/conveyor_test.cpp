// The conveyor's decision at one position: which meters are written by themselves.
#include "app/bench/conveyor.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

using Phase = ConveyorState::Phase;
using Kind = ConveyorEvent::Kind;

// The number is the meter an event is about; silence belongs to no meter and carries 0.
ConveyorEvent readings(std::uint32_t n) { return {Kind::ReadingsIn, n}; }
ConveyorEvent silence() { return {Kind::Silence, 0}; }
ConveyorEvent written(std::uint32_t n) { return {Kind::Written, n}; }
ConveyorEvent failed(std::uint32_t n) { return {Kind::Failed, n}; }

// writes must be as long as events, which the test asserts before it walks them.
struct ConveyorCase {
    const char* name;
    std::vector<ConveyorEvent> events;
    std::vector<bool> writes;  // the decision after each event
};

class Conveyor : public testing::TestWithParam<ConveyorCase> {};

TEST_P(Conveyor, WritesEachArrivingMeterOnce)
{
    const ConveyorCase& c = GetParam();
    ASSERT_EQ(c.events.size(), c.writes.size());
    // The state starts default-constructed and is threaded through the events: each step's next is
    // the input for the following event.
    ConveyorState state;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        const ConveyorStep step = conveyorStep(state, c.events[i]);
        EXPECT_EQ(step.write, c.writes[i]) << c.name << ", event " << i;
        state = step.next;
    }
}

// Traced: in "replaced without a pause" readings(10) gives a write, written(10) none, and
// readings(11) a write for the new number; in "the same meter back after a pause" meter 10 after
// silence gives none because the state still holds it as written; in "silence during a write" the
// silence does not release meter 10, and only failed(10) and another silence let meter 11 be
// written.
INSTANTIATE_TEST_SUITE_P(
    Table, Conveyor,
    testing::Values(
        ConveyorCase{"first meter, polled on after its write",
                     {readings(10), readings(10), written(10), readings(10), readings(10)},
                     {true, false, false, false, false}},
        ConveyorCase{"a line with pauses between the meters",
                     {readings(10), written(10), silence(), readings(11), written(11), silence(), readings(12)},
                     {true, false, false, true, false, false, true}},
        ConveyorCase{"replaced without a pause",
                     {readings(10), written(10), readings(11)},
                     {true, false, true}},
        ConveyorCase{"the same meter back after a pause is not written again",
                     {readings(10), written(10), silence(), readings(10), silence(), readings(10)},
                     {true, false, false, false, false, false}},
        ConveyorCase{"a failure waits while the meter stays",
                     {readings(10), failed(10), readings(10), readings(10)},
                     {true, false, false, false}},
        ConveyorCase{"a failed meter taken away and put back is tried again",
                     {readings(10), failed(10), silence(), readings(10)},
                     {true, false, false, true}},
        ConveyorCase{"a failed meter replaced",
                     {readings(10), failed(10), readings(11)},
                     {true, false, true}},
        ConveyorCase{"silence during a write: the write's own failure follows",
                     {readings(10), silence(), readings(10), failed(10), silence(), readings(11)},
                     {true, false, false, false, false, true}},
        ConveyorCase{"the operator's write counts as written",
                     {written(10), readings(10), silence(), readings(10), readings(11)},
                     {false, false, false, false, true}}));

TEST(ConveyorState, WrittenRemembersTheMeter)
{
    // From Writing with 5 as the third value, a Written event for meter 7 leads to Written with
    // both stored numbers 7, so the reported meter replaces the one that was being written.
    const ConveyorStep step = conveyorStep({Phase::Writing, 0, 5u}, written(7));
    EXPECT_EQ(step.next, (ConveyorState{Phase::Written, 7, 7u}));
}

} // namespace
