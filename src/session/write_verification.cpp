/*
 * Turns a settings write's inputs into the read requests that prove it, then judges the decoded
 * replies against those inputs and reports the differences in Russian for the operator.
 * readBackRequests and compareReadBack test the same input flags, so each group written is both
 * read back and compared. A reply that is missing or too short is itself recorded as a difference
 * through Comparison::present, before any value is checked. mismatchText joins the list into one
 * message. Differences come out in the order compareReadBack checks the groups, which puts the new
 * password second, although its request is queued last.
 */
#include "session/write_verification.h"
#include "link/frame.h"
#include "programming/password.h"
#include "programming/plc_modem.h"
#include <QStringList>
#include <cstdlib>

namespace {

// Shown as the read value when a group's reply never came; TooShort is shown when the reply came
// but was too short.
const QString NotRead = QStringLiteral("ничего (ответ не получен)");
const QString TooShort = QStringLiteral("ответ короче требуемого");

QString yesNo(bool on)
{
    return on ? QStringLiteral("да") : QStringLiteral("нет");
}

// The meter keeps no time zone: its clock is compared as wall-clock time.
QDateTime wallClock(const QDate& date, const QTime& time)
{
    // Giving both sides the same UTC spec keeps msecsTo from applying any local offset to either
    // of them.
    return QDateTime(date, time, Qt::UTC);
}

QString clockText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString plcText(int group, int address)
{
    return QStringLiteral("группа %1, адрес %2").arg(group).arg(address);
}

QString zonesText(const Schedule& zones)
{
    QStringList parts;
    for (const ScheduleZone& z : zones)
        parts << QStringLiteral("Т%1 с %2").arg(z.tariff).arg(z.start.toString(QStringLiteral("HH:mm")));
    return parts.join(QStringLiteral(", "));
}

QString zonesText(const ScheduleReply& reply)
{
    if (reply.oneTariff)
        return QStringLiteral("работа по одному тарифу");
    QStringList parts;
    for (const ScheduleReplyZone& z : reply.zones)
        parts << QStringLiteral("Т%1 с %2:%3")
                     .arg(z.tariff)
                     .arg(z.hour, 2, 10, QLatin1Char('0'))
                     .arg(z.minute, 2, 10, QLatin1Char('0'));
    return parts.join(QStringLiteral(", "));
}

bool sameZones(const Schedule& written, const ScheduleReply& reply)
{
    // A reply without zones never matches a written schedule.
    if (!reply.hasZones)
        return false;
    for (int z = 0; z < ZoneCount; ++z) {
        const ScheduleReplyZone& r = reply.zones[size_t(z)];
        const ScheduleZone& w = written[size_t(z)];
        // Zones are matched by position over all ZoneCount entries. Only the hour and minute of a
        // written start count, and a start the reply marks invalid fails even when its numbers
        // agree.
        if (r.tariff != w.tariff || !r.startValid || r.hour != w.start.hour() || r.minute != w.start.minute())
            return false;
    }
    return true;
}

QString displayText(std::uint8_t bits)
{
    static const char* const names[] = {"Суммарная", "На расч. день", "Дата", "Время"};
    QStringList on;
    // Bit i names the i-th item, so bits 0b0101 give "Суммарная, Дата"; bits above the fourth are
    // not shown.
    for (int i = 0; i < 4; ++i)
        if (bits & (1 << i))
            on << QString::fromUtf8(names[i]);
    return on.isEmpty() ? QStringLiteral("ничего") : on.join(QStringLiteral(", "));
}

QString billingReadingsText(const ReadingsReply& reply)
{
    QStringList parts;
    for (int t = 0; t < 3; ++t)
        parts << QStringLiteral("Т%1 %2").arg(t + 1).arg(reply.billingText[size_t(t)]);
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" кВт·ч");
}

// Collects the differences, each reply judged once it is known to be there and whole.
class Comparison {
public:
    QList<WriteMismatch> out;

    // False (and the group counted as differing) when the reply is missing or short.
    template <typename Reply>
    bool present(const std::optional<Reply>& reply, const QString& group, const QString& written)
    {
        // This only reports presence; the caller checks the value afterwards, so a missing reply
        // yields exactly one difference.
        if (reply && !reply->tooShort)
            return true;
        // The expected value is still given, so the operator sees what was written even when
        // nothing was read.
        out.append({group, written, reply ? TooShort : NotRead});
        return false;
    }
    void check(bool same, const QString& group, const QString& written, const QString& read)
    {
        if (!same)
            out.append({group, written, read});
    }
};

void compareNumber(Comparison& c, const SettingsWriteInput& in, const WriteReadBack& rb)
{
    const auto number = static_cast<std::uint32_t>(in.SpinEdit_Number);
    const QString group = QStringLiteral("заводской номер");
    if (c.present(rb.number, group, QString::number(number)))
        c.check(rb.number->number == number, group, QString::number(number), QString::number(rb.number->number));
    // The PLC group and address are derived from the same number, so a number write is proven by
    // two replies.
    const PlcAddress plc = plcAddressFromNumber(number);
    const QString plcGroup = QStringLiteral("группа и адрес PLC-модема");
    if (c.present(rb.plcAddress, plcGroup, plcText(plc.group, plc.address)))
        c.check(rb.plcAddress->group == plc.group && rb.plcAddress->address == plc.address, plcGroup,
                plcText(plc.group, plc.address), plcText(rb.plcAddress->group, rb.plcAddress->address));
}

void compareClock(Comparison& c, const SettingsWriteInput& in, const WriteReadBack& rb)
{
    // Rebuilt from date and time alone. An invalid clockExpected stays invalid and takes the first
    // branch below.
    const QDateTime expected = wallClock(rb.clockExpected.date(), rb.clockExpected.time());
    const QString group = QStringLiteral("время");
    if (!c.present(rb.clock, group, clockText(expected)))
        return;
    const ClockReply& r = *rb.clock;
    if (!expected.isValid()) {
        // The time the meter took is not known: nothing to prove its clock against.
        c.check(false, group, QStringLiteral("неизвестно"), r.clockText.value_or(QStringLiteral("неверные дата или время")));
    } else if (!r.canSampleDrift()) {
        c.check(false, group, clockText(expected), QStringLiteral("неверные дата или время"));
    } else {
        const QDateTime read = wallClock(r.date, r.time);
        // A difference in either direction counts. Expected 12:00:00 and read 12:00:01.5 are 1500
        // ms apart and pass; a read of 12:00:02.5 is 2500 ms off and fails.
        c.check(std::llabs(expected.msecsTo(read)) <= ClockToleranceMs, group, clockText(expected), clockText(read));
    }
    // The summer-time flag is checked whenever the clock reply is present, whatever the time check
    // found.
    c.check(r.summerTime == in.CheckBoxClock, QStringLiteral("автопереход на летнее время"), yesNo(in.CheckBoxClock),
            yesNo(r.summerTime));
}

void compareSchedule(Comparison& c, const SettingsWriteInput& in, const WriteReadBack& rb)
{
    const QString written = in.CheckOneTarif ? QStringLiteral("работа по одному тарифу") : zonesText(in.zones);
    const QString group = QStringLiteral("расписание");
    if (c.present(rb.schedule, group, written)) {
        // With one tariff, only the reply's one-tariff flag is judged and its zones are ignored.
        const bool same = in.CheckOneTarif ? rb.schedule->oneTariff : sameZones(in.zones, *rb.schedule);
        c.check(same, group, written, zonesText(*rb.schedule));
    }
    const QString day = QStringLiteral("расчетный день");
    const QString hour = QStringLiteral("расчетный час");
    // A missing billing reply counts once, under the joint day-and-hour group; a present reply is
    // judged for day and hour separately.
    if (!c.present(rb.billing, day + QStringLiteral(" и час"),
                   QStringLiteral("%1 и %2").arg(in.SpinDay).arg(in.SpinHour)))
        return;
    c.check(rb.billing->day == in.SpinDay, day, QString::number(in.SpinDay), QString::number(rb.billing->day));
    c.check(rb.billing->hour == in.SpinHour, hour, QString::number(in.SpinHour), QString::number(rb.billing->hour));
}

} // namespace

QList<QByteArray> readBackRequests(const SettingsWriteInput& in)
{
    // Frames are appended in the order they go. A number write needs two reads, one for the number
    // and one for the PLC address.
    QList<QByteArray> frames;
    if (in.CheckTime)
        frames.append(buildRequest(FnReadClock));
    if (in.SpinEdit_NumberMarked) {
        frames.append(buildRequest(FnReadNumber));
        frames.append(buildRequest(FnReadPlcAddress));
    }
    if (in.CheckCorrect)
        frames.append(buildRequest(FnReadCorrection));
    if (in.CheckShedule) {
        frames.append(buildRequest(FnReadSchedule));
        frames.append(buildRequest(FnReadBilling));
    }
    if (in.CheckIndi)
        frames.append(buildRequest(FnReadDisplay));
    if (in.CheckReset)
        frames.append(buildRequest(FnReadReadings));
    if (writesNewPassword({in.LabeledPass2, in.LabeledPass1}, in.CheckPassword))
        frames.append(buildRequest(FnAccessPassword, QByteArray(PasswordLength, '\0')));
    return frames;
}

QList<WriteMismatch> compareReadBack(const SettingsWriteInput& in, const WriteReadBack& rb)
{
    Comparison c;
    if (in.CheckTime)
        compareClock(c, in, rb);
    if (writesNewPassword({in.LabeledPass2, in.LabeledPass1}, in.CheckPassword) && !rb.newPasswordAccepted.value_or(false))
        c.check(false, QStringLiteral("новый пароль"), QString(),
                rb.newPasswordAccepted ? QStringLiteral("счетчик не открыл доступ с ним")
                                       : QStringLiteral("доступ с ним не проверен"));
    if (in.SpinEdit_NumberMarked)
        compareNumber(c, in, rb);
    if (in.CheckCorrect) {
        // The expected value is the spin box's value passed through the byte encoding and back, so
        // it is what the byte carries rather than the raw entry.
        const int written = correctionFromByte(correctionByte(in.SpinClock));
        const QString group = QStringLiteral("суточная коррекция");
        if (c.present(rb.correction, group, QString::number(written)))
            c.check(rb.correction->correction == written, group, QString::number(written),
                    QString::number(rb.correction->correction));
    }
    if (in.CheckShedule)
        compareSchedule(c, in, rb);
    if (in.CheckIndi) {
        const auto bits = displayByte(in.CheckBox1, in.CheckBox2, in.CheckBox3, in.CheckBox4);
        const QString group = QStringLiteral("индикация");
        if (c.present(rb.displaySet, group, displayText(bits)))
            c.check(rb.displaySet->bits == bits, group, displayText(bits), displayText(rb.displaySet->bits));
    }
    if (in.CheckReset) {
        const QString group = QStringLiteral("показания на расч. день и час");
        const QString written = QStringLiteral("сброшены в ноль");
        if (c.present(rb.readings, group, written)) {
            const ReadingsReply& r = *rb.readings;
            // A reply without a billing section counts as zero; otherwise all three tariffs must
            // be zero.
            const bool zero = !r.hasBilling || (r.billing[0] == 0 && r.billing[1] == 0 && r.billing[2] == 0);
            c.check(zero, group, written, billingReadingsText(r));
        }
    }
    return c.out;
}

QString mismatchText(const QList<WriteMismatch>& mismatches)
{
    QStringList parts;
    for (const WriteMismatch& m : mismatches)
        parts << (m.written.isEmpty() ? QStringLiteral("%1: %2").arg(m.group, m.read)
                                      : QStringLiteral("%1: записано %2, прочитано %3").arg(m.group, m.written, m.read));
    return QStringLiteral("Счетчик подтвердил запись, но хранит другое: ") + parts.join(QStringLiteral("; "))
        + QLatin1Char('.');
}
