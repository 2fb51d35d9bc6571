#pragma once
// Whole numbers typed by the operator: optional blanks around, an optional sign, and
// decimal digits only (no group or decimal separators).
#include <QString>
#include <optional>

// The number, or nothing when the text is not a whole number or does not fit 32 bits.
std::optional<qint32> parseWholeNumber(const QString& text);
