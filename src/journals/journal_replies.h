#pragma once
// Decoders of the two journal replies: each takes a whole validated reply (code,
// length byte N, payload, checksum) and returns what the "Журнал" page shows for it.
// They touch no widget; texts use the regional settings of QLocale().
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

constexpr int JournalMonthCount = 12;
constexpr int JournalPageCount = 69;

inline const QString BadJournalMonthText = QStringLiteral("Некорректный месяц журнала");

// "янв." … "дек." for month index 0 … 11.
QString journalMonthName(int monthIndex);
// "месяц", "1 тариф", "2 тариф", "3 тариф", "наработка".
QStringList annualJournalTitles();
// "Страница", "Запись", "Время", "1 тариф", "2 тариф", "3 тариф", "Наработка".
QStringList consumptionJournalTitles();

// Energy counts of 0.00025 kWh in kWh with five decimals: 10000 -> "2,50000".
QString journalEnergyText(std::int32_t counts);

// Working time "h:mm" from seconds, hours unpadded, minutes truncated: 5400 -> "1:30",
// 59 -> "0:00". A negative time carries one leading minus: -5400 -> "-1:30".
QString workingTimeText(std::int32_t seconds);

// "dd.mm hh:nn" of a record's BCD minute, hour, day and month in `year` (the record
// carries none), ":" being the regional time separator; empty when the hour, the
// minute or the day is not valid for that month and year.
QString recordTimeText(std::uint8_t minuteBcd, std::uint8_t hourBcd, std::uint8_t dayBcd, std::uint8_t monthBcd,
                       int year);

// Code 18: one month of the annual journal.
struct AnnualJournalReply {
    // The row of the grid (month index + 1, 1..12) the reply writes; none when it
    // writes nothing.
    std::optional<int> row;
    QString monthText;  // column 0: "07 янв." for a month entry, the bare name otherwise
    // Columns 1 to 4 (three energies, working time); written only for a month entry,
    // otherwise the row keeps them.
    std::optional<std::array<QString, 4>> values;
    // Gauge1: month index + 1, whatever the reply holds; none when it has no month byte.
    std::optional<int> progress;
    QStringList warnings;  // terminal lines
};
AnnualJournalReply decodeAnnualJournal(const QByteArray& reply);

// Code 19: one page of the consumption journal.
struct ConsumptionJournalReply {
    // The item added at the end of the list: page, record, time, three energies,
    // working time. None when the page holds no record.
    std::optional<std::array<QString, 7>> item;
    std::optional<int> progress;  // Gauge2: the page number; none without a page byte
};
// `currentYear`: the year of the workstation's clock.
ConsumptionJournalReply decodeConsumptionJournal(const QByteArray& reply, int currentYear);
