/*
 * Checks the text and number helpers behind the decoders: BCD bytes, the meter type table,
 * operating time, energy and drift figures, and clock text. Energy, drift and clock text follow
 * the default QLocale, and the expected strings assume its comma and day-first date; the last test
 * switches to US English and puts the default back afterwards.
 */
#include "meter/meter_format.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <climits>

TEST(MeterFormat, BcdNibblesAreNotValidated)
{
    EXPECT_EQ(bcdValue(0x00), 0);
    EXPECT_EQ(bcdValue(0x59), 59);
    EXPECT_EQ(bcdValue(0x1A), 20);
    // bcdValue is the high nibble times ten plus the low nibble, without range checks: FF gives
    // 15*10+15 = 165.
    EXPECT_EQ(bcdValue(0xFF), 165);
}

TEST(MeterFormat, TypeTable)
{
    // Type codes are printed as six upper-case hex digits, zero-padded on the left.
    EXPECT_EQ(typeCodeText(0x048012), "048012");
    EXPECT_EQ(typeCodeText(0x00abcd), "00ABCD");
    EXPECT_EQ(MeterTypeName("048012"), "ЛЕНТАР-3Д М (3т.)");
    EXPECT_EQ(MeterTypeName("046001"), "ЛЕНТАР-3Д М (1т.)");
    // An unlisted code is named by the code itself.
    EXPECT_EQ(MeterTypeName("04810A"), "04810A");
    // Both 048012 and 048099 give id 8, so the id does not rest on a single listed code.
    EXPECT_EQ(meterTypeIdFor("048099"), 8);
    EXPECT_EQ(meterTypeIdFor("046001"), 0);
    EXPECT_EQ(meterTypeIdFor("480000"), 0);
}

TEST(MeterFormat, OperatingTime)
{
    EXPECT_EQ(operatingTimeText(0), "0:00:00");
    EXPECT_EQ(operatingTimeText(3725), "1:02:05");
    EXPECT_EQ(operatingTimeText(360000), "100:00:00");
    // UINT32_MAX seconds is 1193046 h 28 min 15 s; hours are never folded into days.
    EXPECT_EQ(operatingTimeText(UINT32_MAX), "1193046:28:15");
}

TEST(MeterFormat, EnergyIsExactWithRegionalSeparator)
{
    // Counts are divided by 4000, so 10000 gives 2.5, and 1 count at five decimals gives 0.00025.
    const struct { std::int32_t counts; int decimals; const char* text; } cases[] = {
        {10000, 3, "2,500"},
        {0, 3, "0,000"},
        {-10000, 3, "-2,500"},
        {1, 3, "0,000"},      // 0.00025
        {2, 3, "0,001"},      // 0.0005: half away from zero
        {-2, 3, "-0,001"},
        {-1, 3, "0,000"},     // rounds to zero: no sign
        {INT32_MAX, 3, "536870,912"},
        {INT32_MIN, 3, "-536870,912"},
        {1, 5, "0,00025"},
        {INT32_MAX, 5, "536870,91175"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(energyText(c.counts, c.decimals), QString::fromUtf8(c.text)) << c.counts << " " << c.decimals;
}

TEST(MeterFormat, DriftHasTwoDecimalsAndFiveSignificantDigits)
{
    // The value is first cut to five significant digits and then shown with two decimals: 1234.567
    // becomes 1234.6, shown "1234,60", and 123456.7 becomes 123460.
    const struct { double value; const char* text; } cases[] = {
        {2.0, "2,00"},
        {-1.5, "-1,50"},
        {9.999, "10,00"},
        {1234.567, "1234,60"},
        {12345.6, "12346,00"},
        {123456.7, "123460,00"},
        {99999.5, "100000,00"},
        {-0.001, "0,00"},
        {0.004, "0,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driftText(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(MeterFormat, ClockTextUsesShortDateAndLongTimeWithoutZone)
{
    EXPECT_EQ(clockText(QDate(2024, 3, 1), QTime(9, 5, 7)), "01.03.2024 09:05:07");
    EXPECT_EQ(longTimeText(QTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(shortDateText(QDate(2099, 12, 31)), "31.12.2099");
}

TEST(MeterFormat, FollowsTheDefaultLocale)
{
    // The destructor puts the saved locale back at the end of the test, so later tests run under
    // the original default.
    struct Restore {
        QLocale saved;
        ~Restore() { QLocale::setDefault(saved); }
    } restore{QLocale()};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(energyText(10000), "2.500");
    EXPECT_EQ(driftText(-2), "-2.00");
    EXPECT_EQ(clockText(QDate(2024, 3, 1), QTime(13, 5, 7)), "3/1/24 1:05:07 PM");
}
