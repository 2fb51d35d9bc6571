/*
 * Turns the value returned by a number query into a proposal for SpinEdit_Number, and refuses any
 * result outside 0..FactoryNumberMax.
 */
#include "programming/number_proposal.h"
#include <cmath>

namespace {

NumberProposal proposal(double number)
{
    // The test is written negated so that a NaN also counts as out of range.
    if (!(number >= 0 && number <= FactoryNumberMax))
        return {NumberProposal::Kind::OutOfRange, 0};
    return {NumberProposal::Kind::Proposed, static_cast<int>(number)};
}

} // namespace

NumberProposal proposalFromLoggedMax(const std::optional<QVariant>& maxNumber)
{
    if (!maxNumber)
        return {};
    const double max = maxNumber->isNull() ? 0.0 : maxNumber->toDouble();
    return proposal(std::nearbyint(max) + 1);
}

NumberProposal proposalFromUnprogrammed(const std::optional<QVariant>& smallest)
{
    if (!smallest || smallest->isNull())
        return {};
    return proposal(static_cast<double>(smallest->toLongLong()));
}
