#pragma once
// The "+" button beside the factory number: proposes the next number to program,
// taken from the local settings log or from the production database.
#include <QVariant>
#include <optional>

inline constexpr int FactoryNumberMax = 131071;  // range of SpinEdit_Number

struct NumberProposal {
    enum class Kind {
        Proposed,    // SpinEdit_Number := number, with its edit mark
        NoNumber,    // nothing came back: the field stays as it is
        OutOfRange,  // the next number does not fit the field: the field stays
    };
    Kind kind = Kind::NoNumber;
    int number = 0;
    bool operator==(const NumberProposal&) const = default;
};

// Local log: the largest logged number rounded to an integer, plus one; an empty log
// (NULL) proposes 1.
NumberProposal proposalFromLoggedMax(const std::optional<QVariant>& maxNumber);

// Production database: the smallest unprogrammed number itself; NULL (none left)
// proposes nothing.
NumberProposal proposalFromUnprogrammed(const std::optional<QVariant>& smallest);
