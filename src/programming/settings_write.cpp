/*
 * Encodes settings into request payloads and assembles the F12 frame list. buildSettingsWrite
 * starts from writePreamble and appends one or two requests per ticked group, in a fixed order.
 * Both password requests are queued with zero payloads.
 */
#include "programming/settings_write.h"
#include "link/frame.h"
#include "programming/password.h"
#include "programming/plc_modem.h"
#include <algorithm>

std::uint8_t bcd(int value)
{
    // Valid only for 0..99: 59 gives 5*16+9 = 0x59.
    return static_cast<std::uint8_t>(value / 10 * 16 + value % 10);
}

QList<QByteArray> writePreamble()
{
    return {buildRequest(FnReadNumber), buildRequest(FnReadCounters),
            buildRequest(FnAccessPassword, QByteArray(PasswordLength, '\0'))};
}

QByteArray clockPayload(const QDate& date, const QTime& time, bool summerTime)
{
    // Wall-clock arithmetic: the meter keeps no time zone.
    return clockPayloadAt(QDateTime(date, time, Qt::UTC).addSecs(1), summerTime);
}

QByteArray clockPayloadAt(const QDateTime& moment, bool summerTime)
{
    const QDate day = moment.date();
    const QTime time = moment.time();
    QByteArray p;
    p.append(static_cast<char>(bcd(time.second())));
    p.append(static_cast<char>(bcd(time.minute())));
    p.append(static_cast<char>(bcd(time.hour())));
    // The weekday goes as Qt gives it, 1 = Monday to 7 = Sunday, not BCD-encoded.
    p.append(static_cast<char>(day.dayOfWeek()));
    p.append(static_cast<char>(bcd(day.day())));
    p.append(static_cast<char>(bcd(day.month())));
    // Only the years since 2000 are sent, so only years 2000..2099 fit in the two BCD digits.
    p.append(static_cast<char>(bcd(day.year() - 2000)));
    p.append(static_cast<char>(summerTime ? 0x80 : 0x00));
    return p;
}

QByteArray numberPayload(std::uint32_t number)
{
    QByteArray p;
    for (int i = 0; i < 3; ++i)
        p.append(static_cast<char>((number >> (8 * i)) & 0xFF));
    return p;
}

std::uint8_t correctionByte(int correction)
{
    const int v = std::clamp(correction, -31, 31);
    // Example: 5 gives 0x25, -5 gives 0x05 and 0 gives 0x20, the reverse of correctionFromByte.
    return static_cast<std::uint8_t>(v >= 0 ? (v | 0x20) : -v);
}

QByteArray schedulePayload(const Schedule& zones, bool oneTariff)
{
    QByteArray p;
    // One-tariff operation sends the request with no payload, which the schedule reply reports as
    // length byte 2.
    if (oneTariff)
        return p;
    for (const ScheduleZone& zone : zones) {
        p.append(static_cast<char>(zone.tariff));
        p.append(static_cast<char>(bcd(zone.start.hour())));
        p.append(static_cast<char>(bcd(zone.start.minute())));
    }
    return p;
}

QByteArray billingPayload(int day, int hour)
{
    QByteArray p;
    // On the line the hour comes before the day, the reverse of the parameter order.
    p.append(static_cast<char>(bcd(hour)));
    p.append(static_cast<char>(bcd(day)));
    return p;
}

std::uint8_t displayByte(bool total, bool billingDay, bool date, bool time)
{
    return static_cast<std::uint8_t>((total ? 1 : 0) | (billingDay ? 2 : 0) | (date ? 4 : 0) | (time ? 8 : 0));
}

QList<QByteArray> buildSettingsWrite(const SettingsWriteInput& in)
{
    QList<QByteArray> frames = writePreamble();
    if (in.CheckTime)
        frames.append(buildRequest(FnWriteClock, clockPayload(in.DatePicker, in.TimePicker, in.CheckBoxClock)));
    // Sent only when the box is ticked and the new password differs from the access one; the
    // payload is zeros here too.
    if (writesNewPassword({in.LabeledPass2, in.LabeledPass1}, in.CheckPassword))
        frames.append(buildRequest(FnNewPassword, QByteArray(PasswordLength, '\0')));
    // The number and the modem address derived from it are written together, so writing a factory
    // number also rewrites the group and address.
    if (in.SpinEdit_NumberMarked) {
        const auto number = static_cast<std::uint32_t>(in.SpinEdit_Number);
        frames.append(buildRequest(FnWriteNumber, numberPayload(number)));
        frames.append(buildRequest(FnWritePlcAddress, plcAddressPayload(plcAddressFromNumber(number))));
    }
    if (in.CheckCorrect)
        frames.append(buildRequest(FnWriteCorrection, QByteArray(1, static_cast<char>(correctionByte(in.SpinClock)))));
    if (in.CheckShedule) {
        frames.append(buildRequest(FnWriteSchedule, schedulePayload(in.zones, in.CheckOneTarif)));
        // The billing day and hour are written with the schedule, under the same box.
        frames.append(buildRequest(FnWriteBilling, billingPayload(in.SpinDay, in.SpinHour)));
    }
    if (in.CheckIndi) {
        const auto bits = displayByte(in.CheckBox1, in.CheckBox2, in.CheckBox3, in.CheckBox4);
        frames.append(buildRequest(FnWriteDisplay, QByteArray(1, static_cast<char>(bits))));
    }
    if (in.CheckReset)
        frames.append(buildRequest(FnResetBilling));
    return frames;
}
