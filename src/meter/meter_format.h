#pragma once
// Display texts of the meter data. Several of them are parsed back by the settings
// logs, so their formats are fixed here in one place. Regional settings are those of
// QLocale() (the default locale).
#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>

// Two decimal digits, tens in the high nibble; the nibbles are not validated
// (0x1A gives 20).
int bcdValue(std::uint8_t byte);

// "1.5": major and minor version in decimal, no leading zeros.
QString versionText(int major, int minor);

// The 24-bit type code as six upper-case hexadecimal digits, zero-filled.
QString typeCodeText(std::uint32_t typeCode);

// Display name of a type code text: "0460" / "0480" by their first four digits,
// anything else shown as the code itself.
QString MeterTypeName(const QString& typeCode);

// 8 for the three-tariff meter (type code beginning "0480"), 0 for any other type.
int meterTypeIdFor(const QString& typeCode);

// Regional short date, e.g. "01.03.2024".
QString shortDateText(const QDate& date);

// Regional long time without the time-zone field, e.g. "09:05:07": the meter's
// clock has no zone, and naming the workstation's would be wrong.
QString longTimeText(const QTime& time);

// Regional short date + " " + long time.
QString clockText(const QDate& date, const QTime& time);

// Operating time "h:mm:ss", hours not padded: 3725 -> "1:02:05".
QString operatingTimeText(std::uint32_t seconds);

// A number in fixed-point with `decimals` decimals, first rounded to at most
// `significant` significant digits (the digits beyond them show as zeros), with the
// regional decimal separator and no digit grouping. Never scientific notation.
QString fixedText(double value, int significant, int decimals);

// Energy counts (0.00025 kWh each) in kWh with `decimals` decimals (0..5), computed
// exactly in decimal and rounded half away from zero; regional decimal separator.
// 32-bit counts reach at most 536870.91175 kWh (eleven digits), so the main window's
// limit of ten significant digits at three decimals (and the journals' twelve at
// five) never cuts a digit.
QString energyText(std::int32_t counts, int decimals = 3);

// Clock drift in seconds per day: two decimals, at most five significant digits.
QString driftText(double secondsPerDay);
