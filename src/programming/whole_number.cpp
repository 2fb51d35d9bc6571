/*
 * Parses whole numbers typed by the operator by hand, accepting only a sign and ASCII digits.
 */
#include "programming/whole_number.h"

std::optional<qint32> parseWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
        value = value * 10 + (t[i].unicode() - u'0');
        // The bound 2147483648 lets -2147483648 through and stops long input before the 64-bit
        // value could overflow. A positive 2147483648 is refused after the sign is applied.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<qint32>(value);
}
