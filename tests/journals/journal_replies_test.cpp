/*
 * Tests decoding of meter journal replies into table texts: annual-journal months with their four
 * values and progress, consumption-journal records, and the working-time and record-time texts.
 * Replies are built with the same framing as requests, from a function code and a hex payload.
 */
#include "journals/journal_replies.h"
#include "link/frame.h"
#include "test_support.h"
#include <gtest/gtest.h>
#include <climits>

namespace {

QByteArray reply(std::uint8_t code, const char* payloadHex)
{
    return buildRequest(code, hexBytes(payloadHex));
}

// An absent value array is shown as "none", otherwise its four texts are joined with '|'.
std::string joined(const std::optional<std::array<QString, 4>>& values)
{
    return values ? QStringList(values->begin(), values->end()).join(u'|').toStdString() : "none";
}

} // namespace

TEST(AnnualJournal, RepliesTable)
{
    const struct {
        const char* payload;
        int row;  // 0: nothing written
        const char* monthText;
        const char* values;
        int progress;
        bool warned;
    } cases[] = {
        // 10000 counts in each tariff, 5400 s.
        {"00 07 10270000 10270000 10270000 18150000", 1, "07 янв.", "2,50000|2,50000|2,50000|1:30", 1, false},
        // Negative energy, 59 s, the year byte shown as its two hexadecimal digits.
        {"0B 1A FFFFFFFF 00000000 FFFFFF7F 3B000000", 12, "1A дек.", "-0,00025|0,00000|536870,91175|0:00", 12, false},
        // Month index 12 and up: nothing written, the gauge still follows.
        {"0C 07 10270000 10270000 10270000 18150000", 0, "", "none", 13, true},
        // An empty month (N = 3): the bare month name, the other cells kept.
        {"04", 5, "май", "none", 5, false},
        {"0C", 0, "", "none", 13, false},
        // Any N other than 20 counts as no entry.
        {"02 07 10270000", 3, "март", "none", 3, false},
    };
    // With 10000 counts shown as "2,50000", 4000 counts make one unit, and 5400 s is 1 h 30 min.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const AnnualJournalReply r = decodeAnnualJournal(reply(FnReadAnnualJournal, c.payload));
        EXPECT_EQ(r.row.value_or(0), c.row);
        EXPECT_EQ(r.monthText, QString::fromUtf8(c.monthText));
        EXPECT_EQ(joined(r.values), c.values);
        EXPECT_EQ(r.progress, c.progress);
        // The warning comes only for an out-of-range month with a full entry; a bare "0C" gives
        // none.
        EXPECT_EQ(r.warnings, c.warned ? QStringList{QStringLiteral("Некорректный месяц журнала")} : QStringList());
    }
}

TEST(AnnualJournal, ReplyWithoutMonthByteOrCutShortWritesNothing)
{
    // An empty payload has no month byte, so there is no progress.
    EXPECT_FALSE(decodeAnnualJournal(reply(FnReadAnnualJournal, "")).progress);
    // N = 20 but the bytes end early (never passes validation; the decoder must not read past them).
    const AnnualJournalReply r = decodeAnnualJournal(hexBytes("12 14 03 07 10 27"));
    EXPECT_FALSE(r.values);
    EXPECT_EQ(r.row, 4);
}

TEST(JournalTexts, WorkingTime)
{
    // Minutes are cut toward zero; a negative value under one minute loses its sign, and INT_MIN
    // gives 596523 h 14 min (848 s left after the hours) without overflow.
    const std::pair<std::int32_t, const char*> cases[] = {
        {5400, "1:30"},  {59, "0:00"},   {0, "0:00"},           {3599, "0:59"},
        {360300, "100:05"}, {-5400, "-1:30"}, {-59, "0:00"}, {INT_MIN, "-596523:14"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(workingTimeText(seconds), text) << seconds;
}

TEST(JournalTexts, RecordTime)
{
    const struct {
        std::uint8_t minute, hour, day, month;
        int year;
        const char* text;
    } cases[] = {
        {0x30, 0x14, 0x05, 0x03, 2026, "05.03 14:30"},
        {0x59, 0x23, 0x31, 0x12, 2026, "31.12 23:59"},
        {0x00, 0x00, 0x29, 0x02, 2024, "29.02 00:00"},
        {0x00, 0x00, 0x29, 0x02, 2026, ""},  // no 29 February this year
        {0x60, 0x10, 0x01, 0x01, 2026, ""},
        {0x00, 0x24, 0x01, 0x01, 2026, ""},
        {0x00, 0x10, 0x00, 0x01, 2026, ""},
        {0x00, 0x10, 0x31, 0x04, 2026, ""},
        {0x00, 0x10, 0x01, 0x13, 2026, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordTimeText(c.minute, c.hour, c.day, c.month, c.year), c.text)
            << int(c.day) << "." << int(c.month) << "." << c.year;
}

TEST(ConsumptionJournal, Record)
{
    // Page 5, record 7, 14:30 on 5 March, 400/200/100 counts, 7200 s.
    const ConsumptionJournalReply r = decodeConsumptionJournal(
        reply(FnReadConsumptionJournal, "05 07 30 14 05 03 90010000 C8000000 64000000 201C0000"), 2026);
    ASSERT_TRUE(r.item);
    EXPECT_EQ(QStringList(r.item->begin(), r.item->end()),
              (QStringList{"5", "7", "05.03 14:30", "0,10000", "0,05000", "0,02500", "2:00"}));
    EXPECT_EQ(r.progress, 5);
}

TEST(ConsumptionJournal, InvalidDateLeavesOnlyTheTimeEmpty)
{
    const ConsumptionJournalReply r = decodeConsumptionJournal(
        reply(FnReadConsumptionJournal, "44 FF 00 00 29 02 90010000 C8000000 64000000 10000000"), 2026);
    ASSERT_TRUE(r.item);
    EXPECT_EQ(QStringList(r.item->begin(), r.item->end()),
              (QStringList{"68", "255", "", "0,10000", "0,05000", "0,02500", "0:00"}));
}

TEST(ConsumptionJournal, NoRecordMovesOnlyTheGauge)
{
    // A lone page byte 0x2A gives progress 42 and no record.
    const ConsumptionJournalReply r = decodeConsumptionJournal(reply(FnReadConsumptionJournal, "2A"), 2026);
    EXPECT_FALSE(r.item);
    EXPECT_EQ(r.progress, 42);
    EXPECT_FALSE(decodeConsumptionJournal(reply(FnReadConsumptionJournal, ""), 2026).progress);
}
