/*
 * Decodes the annual journal reply (code 18) and the consumption journal reply (code 19) into the
 * texts the page shows. In a reply, byte 1 is the length N and byte 2 the month or page. Fixed
 * offsets after them hold a BCD time and little-endian 32-bit energies and working time. Each
 * decoder checks its fields with holds, against both N and the reply size less the two checksum
 * bytes, before reading any of them. The time separator and the number texts follow the regional
 * settings of QLocale().
 */
#include "journals/journal_replies.h"
#include "meter/meter_format.h"
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <cstdlib>

namespace {

// The working time, the last field at offset 16, ends at byte 19, so holds(reply, 19) covers the
// whole entry.
constexpr int AnnualEntryLength = 20;  // N of a month entry
// The last field, the working time at offset 20, ends at byte 23.
constexpr int ConsumptionRecordLength = 24;  // N of a record

std::uint8_t byteAt(const QByteArray& reply, int offset)
{
    // Precondition: offset lies inside the reply; callers check it with holds first.
    return static_cast<std::uint8_t>(reply[offset]);
}

std::int32_t int32At(const QByteArray& reply, int offset)
{
    // Little-endian: byte offset+3 is shifted in first. Bytes 01 00 00 00 give 1, and 00 00 00 80
    // give INT32_MIN after the cast.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | byteAt(reply, offset + i);
    return static_cast<std::int32_t>(v);
}

// N, and whether the payload (bytes 2 to N-1) holds byte `offset`; checksum bytes
// never count as data.
bool holds(const QByteArray& reply, int offset)
{
    if (reply.size() < 2)
        return false;
    // Example: a 24-byte reply with N 20. Offset 19 passes, since 19 < 20 and 19 < 22; offset 22
    // is a checksum byte and fails.
    const int n = byteAt(reply, 1);
    return offset < n && offset < reply.size() - 2;
}

// The separator the regional short time format puts between hours and minutes.
QString timeSeparator()
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Falls back to ":" when the format has no hour letter, when no 'm' follows the hours, or when
    // 'm' follows at once with nothing between. "HH:mm" gives ":" and "h.mm" gives ".". Quote
    // marks around a literal separator are stripped.
    const qsizetype hour = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (hour < 0)
        return QStringLiteral(":");
    qsizetype at = hour;
    while (at < format.size() && (format[at] == u'h' || format[at] == u'H'))
        ++at;
    const qsizetype minute = format.indexOf(u'm', at);
    if (minute <= at)
        return QStringLiteral(":");
    return format.mid(at, minute - at).remove(u'\'');
}

std::array<QString, 4> annualValues(const QByteArray& reply)
{
    // Offsets 4, 8 and 12 hold tariffs 1 to 3 in counts; offset 16 holds the working time in
    // seconds.
    return {journalEnergyText(int32At(reply, 4)), journalEnergyText(int32At(reply, 8)),
            journalEnergyText(int32At(reply, 12)), workingTimeText(int32At(reply, 16))};
}

} // namespace

QString journalMonthName(int monthIndex)
{
    static const char* const names[JournalMonthCount] = {"янв.", "фев.", "март", "апр.", "май",  "июнь",
                                                         "июль", "авг.", "сент.", "окт.", "нояб.", "дек."};
    // Any index outside 0 to 11 gives an empty text.
    return monthIndex >= 0 && monthIndex < JournalMonthCount ? QString::fromUtf8(names[monthIndex]) : QString();
}

QStringList annualJournalTitles()
{
    return {QStringLiteral("месяц"), QStringLiteral("1 тариф"), QStringLiteral("2 тариф"), QStringLiteral("3 тариф"),
            QStringLiteral("наработка")};
}

QStringList consumptionJournalTitles()
{
    return {QStringLiteral("Страница"), QStringLiteral("Запись"),  QStringLiteral("Время"),
            QStringLiteral("1 тариф"),  QStringLiteral("2 тариф"), QStringLiteral("3 тариф"),
            QStringLiteral("Наработка")};
}

QString journalEnergyText(std::int32_t counts)
{
    // At most 536870.91175 kWh: eleven significant digits, within the twelve allowed.
    return energyText(counts, 5);
}

QString workingTimeText(std::int32_t seconds)
{
    // Hours and minutes of the magnitude, so that a negative time reads "-1:30" and
    // not "-1:-30"; a magnitude under a minute shows no sign, like 59 s.
    const std::int64_t magnitude = std::llabs(std::int64_t(seconds));
    // -30 s has magnitude 30, so no sign and "0:00"; -5400 s has magnitude 5400, so "-" and
    // "1:30".
    const QString sign = seconds < 0 && magnitude >= 60 ? QStringLiteral("-") : QString();
    // Hours are not wrapped at 24: 90000 s gives "25:00".
    return sign + QString::number(magnitude / 3600) + u':'
        + QStringLiteral("%1").arg(magnitude % 3600 / 60, 2, 10, QChar(u'0'));
}

QString recordTimeText(std::uint8_t minuteBcd, std::uint8_t hourBcd, std::uint8_t dayBcd, std::uint8_t monthBcd,
                       int year)
{
    const int minute = bcdValue(minuteBcd), hour = bcdValue(hourBcd);
    const int day = bcdValue(dayBcd), month = bcdValue(monthBcd);
    // QDate::isValid checks the day against the month and leap year: day 29 of month 2 is empty in
    // 2025.
    if (hour > 23 || minute > 59 || !QDate::isValid(year, month, day))
        return {};
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    return two(day) + u'.' + two(month) + u' ' + two(hour) + timeSeparator() + two(minute);
}

AnnualJournalReply decodeAnnualJournal(const QByteArray& reply)
{
    AnnualJournalReply r;
    if (!holds(reply, 2))
        return r;
    const int month = byteAt(reply, 2);
    // Set before any other check, so the gauge advances even for a short reply or a bad month:
    // month byte 11 gives 12.
    r.progress = month + 1;
    // A month entry carries every field of its layout (a validated reply always does).
    const bool entry = byteAt(reply, 1) == AnnualEntryLength && holds(reply, AnnualEntryLength - 1);
    // A month byte of 12 or more writes no row; only a full entry is warned about.
    if (month >= JournalMonthCount) {
        if (entry)
            r.warnings << BadJournalMonthText;
        return r;
    }
    r.row = month + 1;
    // A reply without an entry still names its row, with the bare month name.
    if (!entry) {
        r.monthText = journalMonthName(month);
        return r;
    }
    // Byte 3 is shown as two uppercase hex digits: 0x07 in month 0 gives "07 янв.".
    r.monthText = QStringLiteral("%1 ").arg(byteAt(reply, 3), 2, 16, QChar(u'0')).toUpper() + journalMonthName(month);
    r.values = annualValues(reply);
    return r;
}

ConsumptionJournalReply decodeConsumptionJournal(const QByteArray& reply, int currentYear)
{
    ConsumptionJournalReply r;
    if (!holds(reply, 2))
        return r;
    const int page = byteAt(reply, 2);
    // Unlike the annual journal's month + 1, this is the raw page byte.
    r.progress = page;
    // Any N other than 24, or a reply shorter than N, adds no record; progress is still reported.
    if (byteAt(reply, 1) != ConsumptionRecordLength || !holds(reply, ConsumptionRecordLength - 1))
        return r;
    // Byte 3 is the record, bytes 4 to 7 are its minute, hour, day and month, offsets 8, 12 and 16
    // are the tariff energies, and offset 20 is the working time.
    r.item = std::array<QString, 7>{
        QString::number(page),
        QString::number(byteAt(reply, 3)),
        recordTimeText(byteAt(reply, 4), byteAt(reply, 5), byteAt(reply, 6), byteAt(reply, 7), currentYear),
        journalEnergyText(int32At(reply, 8)),
        journalEnergyText(int32At(reply, 12)),
        journalEnergyText(int32At(reply, 16)),
        workingTimeText(int32At(reply, 20)),
    };
    return r;
}
