#include "meter/meter_format.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A C-locale number text ("-12.50") with the regional separator and sign; a value
// that rounded to zero shows without a sign.
QString localized(QString text)
{
    const bool allZero = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (allZero && text.startsWith(u'-'))
        text.remove(0, 1);
    const QLocale locale;
    text.replace(u'.', locale.decimalPoint());
    if (text.startsWith(u'-'))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

// The time format without its time-zone field ("t" runs outside quoted literals).
QString withoutTimeZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.simplified();
}

} // namespace

int bcdValue(std::uint8_t byte)
{
    return 10 * (byte >> 4) + (byte & 0x0F);
}

QString versionText(int major, int minor)
{
    return QString::number(major) + u'.' + QString::number(minor);
}

QString typeCodeText(std::uint32_t typeCode)
{
    return QStringLiteral("%1").arg(typeCode & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper();
}

QString MeterTypeName(const QString& typeCode)
{
    if (typeCode.startsWith(QStringLiteral("0460")))
        return QStringLiteral("ЛЕНТАР-3Д М (1т.)");
    if (typeCode.startsWith(QStringLiteral("0480")))
        return QStringLiteral("ЛЕНТАР-3Д М (3т.)");
    return typeCode;
}

int meterTypeIdFor(const QString& typeCode)
{
    return typeCode.startsWith(QStringLiteral("0480")) ? 8 : 0;
}

QString shortDateText(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString longTimeText(const QTime& time)
{
    const QLocale locale;
    return locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

QString clockText(const QDate& date, const QTime& time)
{
    return shortDateText(date) + u' ' + longTimeText(time);
}

QString operatingTimeText(std::uint32_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString fixedText(double value, int significant, int decimals)
{
    if (!std::isfinite(value))
        return localized(QString::number(value));
    // The exponent of the value once rounded to `significant` digits tells how many
    // of them lie before the point.
    // Qt's formatting, not the C library's: it is the same under every C locale.
    const QString rounded = QString::number(value, 'e', significant - 1);
    const int exponent = rounded.mid(rounded.indexOf(u'e') + 1).toInt();
    const int allowed = significant - (exponent + 1);  // decimals the digits leave room for
    QString text;
    if (allowed >= decimals) {
        text = QString::number(value, 'f', decimals);
    } else if (allowed >= 0) {
        text = QString::number(value, 'f', allowed);
        if (decimals > 0)
            text += (allowed == 0 ? QStringLiteral(".") : QString()) + QString(decimals - allowed, u'0');
    } else {
        text = QString::number(rounded.toDouble(), 'f', 0);
        if (decimals > 0)
            text += u'.' + QString(decimals, u'0');
    }
    return localized(text);
}

QString energyText(std::int32_t counts, int decimals)
{
    // One count is 25 units of 0.00001 kWh, so five decimals are exact.
    decimals = std::clamp(decimals, 0, 5);
    const std::int64_t units = std::int64_t(counts) * 25;
    std::int64_t step = 1;
    for (int i = decimals; i < 5; ++i)
        step *= 10;
    const std::int64_t magnitude = (std::llabs(units) + step / 2) / step;  // half away from zero
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = QString::number(magnitude / scale);
    if (decimals > 0)
        text += u'.' + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QChar(u'0'));
    if (units < 0)
        text.prepend(u'-');
    return localized(text);
}

QString driftText(double secondsPerDay)
{
    return fixedText(secondsPerDay, 5, 2);
}
