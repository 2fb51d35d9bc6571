/*
 * Checks the two ways a new factory number is proposed: the largest number in the local log plus
 * one, or the smallest unprogrammed number from the database. In both, a missing row gives
 * NoNumber and a proposal beyond the number field gives OutOfRange.
 */
#include "programming/number_proposal.h"
#include <gtest/gtest.h>

namespace {

using Kind = NumberProposal::Kind;

} // namespace

TEST(NumberProposal, LocalLogProposesTheLargestPlusOne)
{
    // The logged maximum is rounded before 1 is added, so 1234.6 gives 1236; a NULL maximum counts
    // as 0, so 1 is proposed.
    struct Case { const char* name; std::optional<QVariant> max; NumberProposal expected; };
    const Case cases[] = {
        {"largest logged number", QVariant(1234.0), {Kind::Proposed, 1235}},
        {"rounded first", QVariant(1234.6), {Kind::Proposed, 1236}},
        {"empty log reads as 0", QVariant(), {Kind::Proposed, 1}},
        {"no row", std::nullopt, {Kind::NoNumber, 0}},
        {"the last number of the field is taken", QVariant(131071.0), {Kind::OutOfRange, 0}},
        {"one below the last", QVariant(131070.0), {Kind::Proposed, 131071}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposalFromLoggedMax(c.max), c.expected) << c.name;
}

TEST(NumberProposal, DatabaseProposesTheSmallestUnprogrammed)
{
    struct Case { const char* name; std::optional<QVariant> smallest; NumberProposal expected; };
    const Case cases[] = {
        {"a free number", QVariant(qlonglong(4711)), {Kind::Proposed, 4711}},
        {"none left (NULL)", QVariant(), {Kind::NoNumber, 0}},
        {"no row", std::nullopt, {Kind::NoNumber, 0}},
        {"beyond the field", QVariant(qlonglong(200000)), {Kind::OutOfRange, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposalFromUnprogrammed(c.smallest), c.expected) << c.name;
}
