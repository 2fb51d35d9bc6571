/*
 * Checks the reply decoders of the meter polls against hand-built frames: each test wraps a
 * payload in a frame through buildRequest, passes it to one decodeX function and compares the
 * fields of the returned reply struct. Every reply type carries tooShort and warnings, which the
 * last two tests reach through DecodedReply to prove that no decoder reads past the bytes the
 * frame actually holds. Multi-byte integers arrive low byte first, while clock, schedule and
 * billing fields arrive as BCD nibble pairs.
 */
#include "link/frame.h"
#include "meter/poll_replies.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// A valid reply frame: code, length byte, payload, checksum.
QByteArray reply(std::uint8_t code, const char* payloadHex)
{
    // Replies share the request layout, so the request builder also makes test replies: code byte,
    // a length byte counting the payload plus the two checksum bytes, the payload, then the
    // checksum.
    return buildRequest(code, hexBytes(payloadHex));
}

} // namespace

TEST(Identification, TypeTable)
{
    // The five payload bytes are two version bytes and a three-byte type code read low byte first,
    // so 12 80 04 becomes 048012; the second version byte is printed before the point, giving
    // "1.5" from 05 01 and "2.10" from 10 02.
    const struct {
        const char* payload;
        const char* version;
        const char* code;
        const char* name;
        int typeId;
    } cases[] = {
        {"05 01 12 80 04", "1.5", "048012", "ЛЕНТАР-3Д М (3т.)", 8},
        {"05 01 01 60 04", "1.5", "046001", "ЛЕНТАР-3Д М (1т.)", 0},
        {"10 02 CD AB 00", "2.10", "00ABCD", "00ABCD", 0},
    };
    for (const auto& c : cases) {
        const IdentificationReply r = decodeIdentification(reply(FnIdentification, c.payload));
        SCOPED_TRACE(c.payload);
        EXPECT_FALSE(r.tooShort);
        // An unlisted type code such as 00ABCD raises no warning; it is simply named by its own
        // code with type id 0.
        EXPECT_TRUE(r.warnings.isEmpty());
        EXPECT_EQ(r.versionText, c.version);
        EXPECT_EQ(r.typeCodeText, c.code);
        EXPECT_EQ(r.typeName, QString::fromUtf8(c.name));
        EXPECT_EQ(r.meterTypeId, c.typeId);
        // Only type id 8 keeps the meter data; every other id, including 0 for an unlisted code,
        // clears it.
        EXPECT_EQ(r.clearsMeterData, c.typeId != 8);
    }
}

TEST(Number, IsKeptAsReceived)
{
    // The three bytes are read low byte first: 40 0D 03 is 0x030D40, which is 200000, and the
    // all-FF row shows that no bit is masked off or taken as a sign.
    EXPECT_EQ(decodeNumber(reply(FnReadNumber, "40 0D 03")).number, 200000u);
    EXPECT_EQ(decodeNumber(reply(FnReadNumber, "00 00 00")).number, 0u);
    EXPECT_EQ(decodeNumber(reply(FnReadNumber, "FF FF FF")).number, 0xFFFFFFu);
}

TEST(Clock, DateTimeAndWarnings)
{
    const QString badTime = "Получено ошибочное время";
    const QString badDate = "Получена ошибочная дата";
    const QString badWeekday = "Предупреждение: Получен ошибочный день недели";
    const struct {
        const char* payload;  // second minute hour weekday day month year status
        // Time and date are judged apart, so one bad half still leaves the other half in
        // clockText, and only both bad gives no text at all.
        bool timeValid, dateValid;
        std::optional<QString> text;
        QStringList warnings;
    } cases[] = {
        // 1 March 2024 is a Friday.
        {"07 05 09 05 01 03 24 00", true, true, "01.03.2024 09:05:07", {}},
        {"1A 59 23 05 01 03 24 00", true, true, "01.03.2024 23:59:20", {}},  // 0x1A is 20
        {"07 05 09 03 01 03 24 00", true, true, "01.03.2024 09:05:07", {badWeekday}},
        {"07 05 24 05 01 03 24 00", false, true, "01.03.2024", {badTime}},
        {"07 60 09 05 01 03 24 00", false, true, "01.03.2024", {badTime}},
        {"60 05 09 05 01 03 24 00", false, true, "01.03.2024", {badTime}},
        {"00 00 00 04 29 02 24 00", true, true, "29.02.2024 00:00:00", {}},
        // 29 February of a non-leap year; no weekday judgement without a date.
        {"07 05 09 03 29 02 23 00", true, false, "09:05:07", {badDate}},
        {"07 05 09 05 00 03 24 00", true, false, "09:05:07", {badDate}},
        {"07 05 09 05 01 13 24 00", true, false, "09:05:07", {badDate}},
        {"07 05 25 01 32 01 24 00", false, false, std::nullopt, {badTime, badDate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const ClockReply r = decodeClock(reply(FnReadClock, c.payload));
        EXPECT_FALSE(r.tooShort);
        EXPECT_EQ(r.timeValid, c.timeValid);
        EXPECT_EQ(r.dateValid, c.dateValid);
        EXPECT_EQ(r.clockText, c.text);
        EXPECT_EQ(r.warnings, c.warnings);
        // Drift sampling and a full QDateTime need both halves valid; a wrong weekday alone only
        // adds a warning and leaves both flags set.
        EXPECT_EQ(r.canSampleDrift(), c.timeValid && c.dateValid);
        EXPECT_EQ(r.meterDateTime().isValid(), c.timeValid && c.dateValid);
    }
    const ClockReply r = decodeClock(reply(FnReadClock, "07 05 09 05 01 03 24 00"));
    EXPECT_EQ(r.meterDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)));
    // Besides being checked against the date, the raw weekday byte is kept in the reply.
    EXPECT_EQ(r.weekdayByte, 5);
}

TEST(Clock, StatusByte)
{
    const QString timerNotSet = "Дата и время таймера не установлены.";
    const QString timerFault = "Неисправность таймера календаря.";
    // Bit 7 (0x80) sets summerTime; 0x40 and 0x20 each add one status line, the not-set line
    // first; bits 0-4 have no effect, as 0x1F shows, and no status byte ever raises a warning.
    const struct { std::uint8_t status; bool summer; QStringList lines; } cases[] = {
        {0x00, false, {}},
        {0x60, false, {timerNotSet, timerFault}},
        {0x40, false, {timerNotSet}},
        {0x20, false, {timerFault}},
        {0x80, true, {}},
        {0xFF, true, {timerNotSet, timerFault}},
        {0x1F, false, {}},
    };
    for (const auto& c : cases) {
        // The seven date-time bytes give a valid Friday, so any line or flag can only come from
        // the status byte appended after them.
        QByteArray payload = hexBytes("07 05 09 05 01 03 24");
        payload.append(char(c.status));
        const ClockReply r = decodeClock(buildRequest(FnReadClock, payload));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.summerTime, c.summer) << int(c.status);
        EXPECT_EQ(r.statusLines, c.lines) << int(c.status);
        EXPECT_TRUE(r.warnings.isEmpty());
    }
}

TEST(Correction, SignBit)
{
    // Bit 5 (0x20) set means positive and clear means negative; bits 0-4 hold the magnitude and
    // bits 6-7 are ignored, so 0xE5 reads as +5 and 0xC5 as -5, while both 0x20 and 0x00 give 0.
    const struct { std::uint8_t byte; int value; } cases[] = {
        {0x20, 0}, {0x00, 0}, {0x3F, 31}, {0x1F, -31}, {0x25, 5}, {0x05, -5}, {0xE5, 5}, {0xC5, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(correctionFromByte(c.byte), c.value) << int(c.byte);
        // The same byte inside a correction reply must decode to the same value that
        // correctionFromByte gives.
        EXPECT_EQ(decodeCorrection(buildRequest(FnReadCorrection, QByteArray(1, char(c.byte)))).correction, c.value);
    }
}

TEST(Schedule, OneTariffReplyHasNoZones)
{
    // An empty payload is the one-tariff reply, which has no zones to read.
    const ScheduleReply r = decodeSchedule(reply(FnReadSchedule, ""));
    EXPECT_FALSE(r.tooShort);
    EXPECT_TRUE(r.oneTariff);
    EXPECT_FALSE(r.hasZones);
    EXPECT_TRUE(r.warnings.isEmpty());
}

TEST(Schedule, SixZonesWithBadStarts)
{
    // Zone 3 starts at 24:00 and zone 5 at 23:60: both reported, tariffs still read.
    const ScheduleReply r = decodeSchedule(
        reply(FnReadSchedule, "01 00 00  02 07 00  03 08 30  02 24 00  01 20 00  FF 23 60"));
    EXPECT_FALSE(r.tooShort);
    EXPECT_FALSE(r.oneTariff);
    ASSERT_TRUE(r.hasZones);
    // Warnings number the zones by their array index, so the sixth zone's warning says 5.
    EXPECT_EQ(r.warnings, QStringList({"Некорректный тариф, зона 3", "Некорректный тариф, зона 5"}));
    // A bad start does not drop the zone: its tariff, 255 included, is still kept, and its start
    // is a null QTime with startValid false.
    const int tariffs[] = {1, 2, 3, 2, 1, 255};
    const QTime starts[] = {QTime(0, 0), QTime(7, 0), QTime(8, 30), QTime(), QTime(20, 0), QTime()};
    for (int z = 0; z < 6; ++z) {
        EXPECT_EQ(r.zones[z].tariff, tariffs[z]) << z;
        EXPECT_EQ(r.zones[z].startValid, starts[z].isValid()) << z;
        EXPECT_EQ(r.zones[z].start, starts[z]) << z;
    }
}

TEST(Schedule, OtherLengthsOnlyClearOneTariff)
{
    // Three bytes are neither empty nor six zones, so both flags stay false and no warning is
    // raised.
    const ScheduleReply r = decodeSchedule(reply(FnReadSchedule, "01 00 00"));
    EXPECT_FALSE(r.tooShort);
    EXPECT_FALSE(r.oneTariff);
    EXPECT_FALSE(r.hasZones);
    EXPECT_TRUE(r.warnings.isEmpty());
}

TEST(PlcAndDisplaySet, Bytes)
{
    // Group is the first byte and address the second, both taken as plain numbers: C8 is 200.
    const PlcAddressReply plc = decodePlcAddress(reply(FnReadPlcAddress, "05 C8"));
    EXPECT_EQ(plc.group, 5);
    EXPECT_EQ(plc.address, 200);

    // Box i mirrors bit i of the byte; bits 4-7 reach neither the boxes nor the bits field.
    const struct { std::uint8_t byte; std::array<bool, 4> boxes; } cases[] = {
        {0x00, {false, false, false, false}},
        {0x05, {true, false, true, false}},
        {0xFA, {false, true, false, true}},  // bits 4-7 ignored
        {0x0F, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        const DisplaySetReply r = decodeDisplaySet(buildRequest(FnReadDisplay, QByteArray(1, char(c.byte))));
        EXPECT_EQ(r.checkBoxes, c.boxes) << int(c.byte);
        EXPECT_EQ(r.bits, c.byte & 0x0F);
    }
}

TEST(Readings, CurrentOnlyAndWithBillingDay)
{
    // Each reading is a signed 32-bit little-endian count shown at 4000 counts per unit with three
    // decimals: F0 D8 FF FF is -10000, shown as "-2,500". A 12-byte payload holds only the current
    // readings, so billingText stays empty.
    const ReadingsReply current = decodeReadings(reply(FnReadReadings, "10 27 00 00  00 00 00 00  F0 D8 FF FF"));
    EXPECT_FALSE(current.tooShort);
    EXPECT_EQ(current.current, (std::array<std::int32_t, 3>{10000, 0, -10000}));
    EXPECT_EQ(current.currentText, (std::array<QString, 3>{"2,500", "0,000", "-2,500"}));
    EXPECT_FALSE(current.hasBilling);
    EXPECT_EQ(current.billingText, (std::array<QString, 3>{}));

    // 24 bytes add three billing-day readings after the current ones; INT32_MAX and INT32_MIN
    // check both ends of the range, since 2147483647 / 4000 = 536870.91175 rounds to 536870,912.
    const ReadingsReply both = decodeReadings(reply(FnReadReadings,
        "10 27 00 00  01 00 00 00  FF FF FF 7F  A0 86 01 00  02 00 00 00  00 00 00 80"));
    EXPECT_EQ(both.currentText, (std::array<QString, 3>{"2,500", "0,000", "536870,912"}));
    ASSERT_TRUE(both.hasBilling);
    EXPECT_EQ(both.billing, (std::array<std::int32_t, 3>{100000, 2, INT32_MIN}));
    EXPECT_EQ(both.billingText, (std::array<QString, 3>{"25,000", "0,001", "-536870,912"}));
}

TEST(Counters, OperatingTimeAndCorrections)
{
    // Five bytes: the operating seconds as four bytes low first, then a one-byte correction count.
    const CountersReply zero = decodeCounters(reply(FnReadCounters, "00 00 00 00 00"));
    EXPECT_EQ(zero.operatingText, "0:00:00");
    EXPECT_EQ(zero.correctionCountText, "0");

    // 40 7E 05 00 is 0x057E40 = 360000 s, exactly 100 hours, which shows the hour field is not
    // wrapped at 24.
    const CountersReply r = decodeCounters(reply(FnReadCounters, "40 7E 05 00 FE"));
    EXPECT_EQ(r.operatingSeconds, 360000u);
    EXPECT_EQ(r.operatingText, "100:00:00");
    EXPECT_EQ(r.correctionCount, 254);
    EXPECT_EQ(r.correctionCountText, "254");

    EXPECT_EQ(decodeCounters(reply(FnReadCounters, "FF FF FF FF 00")).operatingSeconds, 0xFFFFFFFFu);
}

TEST(Billing, HourThenDayAsDecoded)
{
    // The hour comes first and then the day, both BCD, so 1A reads as 1*10+10 = 20.
    const BillingReply r = decodeBilling(reply(FnReadBilling, "23 00"));
    EXPECT_EQ(r.hour, 23);
    EXPECT_EQ(r.day, 0);  // SpinDay clamps it to 1
    const BillingReply late = decodeBilling(reply(FnReadBilling, "1A 31"));
    EXPECT_EQ(late.hour, 20);
    EXPECT_EQ(late.day, 31);
}

// For every code: the shortest payload its layout needs decodes, one byte less is too
// short (the checksum is never taken for data) and leaves every field at its default.
TEST(ShortReplies, NeverReadPastThePayload)
{
    // Each row gives the payload length its decoder needs; only tooShort is checked on the full
    // frame, so the filler byte 0x11 does not matter.
    const struct {
        std::uint8_t code;
        int payloadBytes;
        std::function<DecodedReply(const QByteArray&)> decode;
    } cases[] = {
        {FnIdentification, 5, [](const QByteArray& r) -> DecodedReply { return decodeIdentification(r); }},
        {FnReadNumber, 3, [](const QByteArray& r) -> DecodedReply { return decodeNumber(r); }},
        {FnReadClock, 8, [](const QByteArray& r) -> DecodedReply { return decodeClock(r); }},
        {FnReadCorrection, 1, [](const QByteArray& r) -> DecodedReply { return decodeCorrection(r); }},
        {FnReadPlcAddress, 2, [](const QByteArray& r) -> DecodedReply { return decodePlcAddress(r); }},
        {FnReadDisplay, 1, [](const QByteArray& r) -> DecodedReply { return decodeDisplaySet(r); }},
        {FnReadReadings, 12, [](const QByteArray& r) -> DecodedReply { return decodeReadings(r); }},
        {FnReadCounters, 5, [](const QByteArray& r) -> DecodedReply { return decodeCounters(r); }},
        {FnReadBilling, 2, [](const QByteArray& r) -> DecodedReply { return decodeBilling(r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        const QByteArray full(c.payloadBytes, char(0x11));
        EXPECT_FALSE(c.decode(buildRequest(c.code, full)).tooShort);
        // The payload loses its last byte but buildRequest still appends the checksum, so a
        // decoder that took the checksum for data would not report tooShort.
        const DecodedReply shortReply = c.decode(buildRequest(c.code, full.left(c.payloadBytes - 1)));
        EXPECT_TRUE(shortReply.tooShort);
        // A short reply carries exactly one warning, ShortReplyText.
        EXPECT_EQ(shortReply.warnings, QStringList{ShortReplyText});
        // A lone code byte, with no length byte after it, must also be caught as short.
        EXPECT_TRUE(c.decode(QByteArray(1, char(c.code))).tooShort);
    }
    EXPECT_EQ(ShortReplyText, "Отклик короче требуемого");

    // The fields of a short reply stay untouched.
    const ClockReply clock = decodeClock(reply(FnReadClock, "07 05 09 05 01 03 C0"));
    // The seven-byte clock payload stops before the status byte; even though the first seven bytes
    // were present, the short reply keeps clockText empty, status 0 and no status lines.
    EXPECT_FALSE(clock.clockText.has_value());
    EXPECT_EQ(clock.status, 0);
    EXPECT_TRUE(clock.statusLines.isEmpty());
    const ReadingsReply readings = decodeReadings(reply(FnReadReadings, "10 27 00 00 10 27 00 00 10 27 00"));
    // Eleven of the twelve bytes arrive, and even the two complete current readings get no text.
    EXPECT_EQ(readings.currentText, (std::array<QString, 3>{}));
}

TEST(ShortReplies, LengthByteBeyondTheBytesPresent)
{
    // A cut frame whose length byte promises zones or billing-day readings.
    QByteArray schedule = reply(FnReadSchedule, "01 00 00 02 07 00 03 08 30 02 24 00 01 20 00 01 23 00");
    EXPECT_FALSE(decodeSchedule(schedule).tooShort);
    // The full frame is 22 bytes; left(12) keeps a length byte that promises 18 payload bytes, but
    // only ten arrive, so the decoder must go by the bytes present and set neither flag.
    const ScheduleReply cutSchedule = decodeSchedule(schedule.left(12));
    EXPECT_TRUE(cutSchedule.tooShort);
    EXPECT_FALSE(cutSchedule.hasZones);
    EXPECT_FALSE(cutSchedule.oneTariff);

    QByteArray readings(24, char(0x01));  // N = 26
    // left(20) keeps the two header bytes and 18 payload bytes: the current readings are complete,
    // but the billing readings the length byte promises are not.
    const ReadingsReply cut = decodeReadings(buildRequest(FnReadReadings, readings).left(20));
    EXPECT_TRUE(cut.tooShort);
    EXPECT_FALSE(cut.hasBilling);
}
