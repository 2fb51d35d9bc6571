/*
 * Decodes the meter's poll replies into typed results. Each decoder first asks reaches whether the
 * payload covers the last byte it reads; if not, it returns a default result flagged too short.
 * Otherwise it reads fields through at, le24, le32 and bcdValue and builds the display texts with
 * the meter_format helpers.
 */
#include "meter/poll_replies.h"

#include "meter/meter_format.h"
#include "meter/status_byte.h"

namespace {

std::uint8_t at(const QByteArray& reply, int i)
{
    return static_cast<std::uint8_t>(reply[i]);
}

// Bytes 0 to N-1 carry code, length and payload; the two after them the checksum.
// The smaller of that and the bytes actually present ends the readable data.
int dataEnd(const QByteArray& reply)
{
    if (reply.size() < 2)
        return 0;
    // Example: N = 8 in a ten-byte reply gives 8; the same reply cut to seven bytes gives 5.
    return std::min<int>(at(reply, 1), reply.size() - 2);
}

// True when the payload reaches byte `last`; otherwise marks the reply too short.
bool reaches(const QByteArray& reply, int last, DecodedReply& out)
{
    // `last` is a byte index, so decodeNumber's last of 4 needs N of at least 5 and at least seven
    // bytes present. The warning list is replaced, not appended to.
    if (last < dataEnd(reply))
        return true;
    out.tooShort = true;
    out.warnings = QStringList{ShortReplyText};
    return false;
}

std::uint32_t le24(const QByteArray& reply, int i)
{
    // Little-endian: bytes 01 02 03 give 0x030201.
    return at(reply, i) | at(reply, i + 1) << 8 | std::uint32_t(at(reply, i + 2)) << 16;
}

std::uint32_t le32(const QByteArray& reply, int i)
{
    return le24(reply, i) | std::uint32_t(at(reply, i + 3)) << 24;
}

} // namespace

IdentificationReply decodeIdentification(const QByteArray& reply)
{
    IdentificationReply r;
    if (!reaches(reply, 6, r))
        return r;
    r.minorVersion = bcdValue(at(reply, 2));
    r.majorVersion = bcdValue(at(reply, 3));
    r.versionText = versionText(r.majorVersion, r.minorVersion);
    r.typeCode = le24(reply, 4);
    r.typeCodeText = typeCodeText(r.typeCode);
    r.typeName = MeterTypeName(r.typeCodeText);
    r.meterTypeId = meterTypeIdFor(r.typeCodeText);
    // Only type id 8, the "0480" code, leaves clearsMeterData false.
    r.clearsMeterData = r.meterTypeId != 8;
    return r;
}

NumberReply decodeNumber(const QByteArray& reply)
{
    NumberReply r;
    if (reaches(reply, 4, r))
        r.number = le24(reply, 2);
    return r;
}

QDateTime ClockReply::meterDateTime() const
{
    return canSampleDrift() ? QDateTime(date, time) : QDateTime();
}

ClockReply decodeClock(const QByteArray& reply)
{
    ClockReply r;
    if (!reaches(reply, 9, r))
        return r;
    r.second = bcdValue(at(reply, 2));
    r.minute = bcdValue(at(reply, 3));
    r.hour = bcdValue(at(reply, 4));
    r.weekdayByte = at(reply, 5);
    r.day = bcdValue(at(reply, 6));
    r.month = bcdValue(at(reply, 7));
    // bcdValue does not reject bad nibbles (0x1A reads 20), so only the range checks below judge
    // the fields; the year is 2000 plus the BCD byte.
    r.year = 2000 + bcdValue(at(reply, 8));
    r.status = at(reply, 9);

    r.timeValid = r.hour <= 23 && r.minute <= 59 && r.second <= 59;
    if (r.timeValid) {
        r.time = QTime(r.hour, r.minute, r.second);
        // Time alone; it is replaced below by date and time when the date is valid too.
        r.clockText = longTimeText(r.time);
    } else {
        r.warnings << QStringLiteral("Получено ошибочное время");
    }

    r.dateValid = QDate::isValid(r.year, r.month, r.day);
    if (r.dateValid) {
        r.date = QDate(r.year, r.month, r.day);
        // A date with an unusable time is shown alone.
        r.clockText = r.timeValid ? clockText(r.date, r.time) : shortDateText(r.date);
    } else {
        r.warnings << QStringLiteral("Получена ошибочная дата");
    }

    // Without a valid date there is no weekday to compare with.
    r.weekdayMismatch = r.dateValid && r.date.dayOfWeek() != r.weekdayByte;
    // The raw weekday byte is compared with QDate::dayOfWeek, which counts Monday as 1 and Sunday
    // as 7.
    if (r.weekdayMismatch)
        r.warnings << QStringLiteral("Предупреждение: Получен ошибочный день недели");

    const StatusMeaning meaning = decodeStatusByte(r.status);
    r.summerTime = meaning.summerTime;
    r.statusLines = meaning.lines;
    return r;
}

int correctionFromByte(std::uint8_t byte)
{
    // Bit 0x20 gives the sign (set means positive) and the low five bits the size; bits 6 and 7
    // are ignored. So 0x25 gives +5 and 0x05 gives -5.
    const int magnitude = byte & 0x1F;
    return (byte & 0x20) ? magnitude : -magnitude;
}

CorrectionReply decodeCorrection(const QByteArray& reply)
{
    CorrectionReply r;
    if (reaches(reply, 2, r))
        r.correction = correctionFromByte(at(reply, 2));
    return r;
}

ScheduleReply decodeSchedule(const QByteArray& reply)
{
    ScheduleReply r;
    if (reply.size() < 2) {
        r.tooShort = true;
        r.warnings = QStringList{ShortReplyText};
        return r;
    }
    // Only N = 20 is checked against the bytes present. Any other N is recorded with no zones, and
    // N = 2 marks one tariff.
    const int n = at(reply, 1);
    if (n == 20 && !reaches(reply, 19, r))
        return r;
    r.lengthByte = n;
    r.oneTariff = n == 2;
    r.hasZones = n == 20;
    if (!r.hasZones)
        return r;
    // Six zones of three bytes each, starting at byte 2 and ending at byte 19: tariff, BCD hour,
    // BCD minute. A bad start warns with the zone's zero-based index.
    for (int z = 0; z < 6; ++z) {
        ScheduleReplyZone& zone = r.zones[z];
        zone.tariff = at(reply, 2 + 3 * z);
        zone.hour = bcdValue(at(reply, 3 + 3 * z));
        zone.minute = bcdValue(at(reply, 4 + 3 * z));
        zone.startValid = zone.hour <= 23 && zone.minute <= 59;
        if (zone.startValid)
            zone.start = QTime(zone.hour, zone.minute);
        else
            r.warnings << QStringLiteral("Некорректный тариф, зона %1").arg(z);
    }
    return r;
}

PlcAddressReply decodePlcAddress(const QByteArray& reply)
{
    PlcAddressReply r;
    if (reaches(reply, 3, r)) {
        r.group = at(reply, 2);
        r.address = at(reply, 3);
    }
    return r;
}

DisplaySetReply decodeDisplaySet(const QByteArray& reply)
{
    DisplaySetReply r;
    if (!reaches(reply, 2, r))
        return r;
    // Only the low nibble counts; bit i sets check box i.
    r.bits = at(reply, 2) & 0x0F;
    for (int i = 0; i < 4; ++i)
        r.checkBoxes[i] = (r.bits >> i) & 1;
    return r;
}

ReadingsReply decodeReadings(const QByteArray& reply)
{
    ReadingsReply r;
    // With N = 26, billing readings at bytes 14 to 25 follow the current ones at bytes 2 to 13,
    // each three signed little-endian 32-bit counts. Any other length is read as current readings
    // only.
    const bool billing = reply.size() >= 2 && at(reply, 1) == 26;
    if (!reaches(reply, billing ? 25 : 13, r))
        return r;
    for (int t = 0; t < 3; ++t) {
        r.current[t] = static_cast<std::int32_t>(le32(reply, 2 + 4 * t));
        r.currentText[t] = energyText(r.current[t]);
    }
    r.hasBilling = billing;
    if (billing) {
        for (int t = 0; t < 3; ++t) {
            r.billing[t] = static_cast<std::int32_t>(le32(reply, 14 + 4 * t));
            r.billingText[t] = energyText(r.billing[t]);
        }
    }
    return r;
}

CountersReply decodeCounters(const QByteArray& reply)
{
    CountersReply r;
    if (!reaches(reply, 6, r))
        return r;
    // Operating seconds are bytes 2 to 5, and the correction count is byte 6.
    r.operatingSeconds = le32(reply, 2);
    r.operatingText = operatingTimeText(r.operatingSeconds);
    r.correctionCount = at(reply, 6);
    r.correctionCountText = QString::number(r.correctionCount);
    return r;
}

BillingReply decodeBilling(const QByteArray& reply)
{
    BillingReply r;
    if (reaches(reply, 3, r)) {
        r.hour = bcdValue(at(reply, 2));
        r.day = bcdValue(at(reply, 3));
    }
    return r;
}
