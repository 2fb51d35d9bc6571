/*
 * Implements JournalReading. Each read call checks that no write is under way and that none of
 * that journal's requests is queued, records the meter number, queues one request per month or
 * page, and resets that journal's table. The session's reply signals, connected in the
 * constructor, are decoded by the journal_replies decoders. Their results are written into the
 * tables before the change and progress signals go out. The two tables and the two meter numbers
 * are the state shared between the read calls and the reply handlers.
 */
#include "journals/journal_reading.h"
#include "journals/journal_replies.h"
#include "link/frame.h"
#include "session/meter_session.h"
#include <algorithm>

// annual_ starts with the titles and twelve month rows from emptyAnnualJournal, so the handlers
// index rows 1 to 12 without growing it; consumption_ starts with its titles only.
JournalReading::JournalReading(MeterSession& session, std::function<QDate()> today, QObject* parent)
    : QObject(parent), session_(session), today_(std::move(today)), annual_(emptyAnnualJournal()),
      consumption_{consumptionJournalTitles()}
{
    connect(&session_, &MeterSession::annualJournalReply, this, &JournalReading::annualReply);
    connect(&session_, &MeterSession::consumptionJournalReply, this, &JournalReading::consumptionReply);
}

bool JournalReading::reading(std::uint8_t code) const
{
    // The queue's head is the request on the line, so it counts too. A frame's first byte is its
    // function code; empty frames are skipped so frame[0] is never read.
    const QList<QByteArray>& frames = session_.engine().commands().frames();
    return std::any_of(frames.begin(), frames.end(),
                       [code](const QByteArray& frame) { return !frame.isEmpty() && std::uint8_t(frame[0]) == code; });
}

bool JournalReading::canReadAnnual() const
{
    return !session_.engine().writeInProgress() && !reading(FnReadAnnualJournal);
}

bool JournalReading::canReadConsumption() const
{
    return !session_.engine().writeInProgress() && !reading(FnReadConsumptionJournal);
}

void JournalReading::readAnnual()
{
    if (!canReadAnnual())
        return;
    // The meter on the line now; each reply handler replaces it with the number current when the
    // reply arrives, unless that is 0.
    annualNumber_ = session_.data().ReadNumber;
    // The month index 0 to 11 goes as the request's one payload byte; decodeAnnualJournal turns it
    // back into row index + 1.
    for (int month = 0; month < JournalMonthCount; ++month)
        session_.engine().queue(buildRequest(FnReadAnnualJournal, QByteArray(1, static_cast<char>(month))));
    // Only columns 1 to 4 are emptied; column 0 keeps the month's name until its reply rewrites
    // it.
    for (int row = 1; row <= JournalMonthCount; ++row)
        for (int column = 1; column <= 4; ++column)
            annual_[row][column] = QString();
    emit annualStarted();
}

void JournalReading::readConsumption()
{
    if (!canReadConsumption())
        return;
    consumptionNumber_ = session_.data().ReadNumber;
    for (int page = 0; page < JournalPageCount; ++page)
        session_.engine().queue(buildRequest(FnReadConsumptionJournal, QByteArray(1, static_cast<char>(page))));
    // The earlier records are dropped as soon as the pages are queued, not when the first reply
    // arrives.
    consumption_ = {consumptionJournalTitles()};
    emit consumptionStarted();
}

void JournalReading::annualReply(const QByteArray& reply)
{
    // The journal belongs to the meter that answers it (no poll runs in between).
    if (session_.data().ReadNumber != 0)
        annualNumber_ = session_.data().ReadNumber;
    const AnnualJournalReply r = decodeAnnualJournal(reply);
    for (const QString& line : r.warnings)
        emit warning(line);
    // No row is written when the reply has no month byte or its month is 12 or more; progress may
    // still be set. With values false only column 0 changed, and columns 1 to 4 keep what
    // readAnnual left.
    if (r.row) {
        annual_[*r.row][0] = r.monthText;
        if (r.values)
            for (int column = 1; column <= 4; ++column)
                annual_[*r.row][column] = (*r.values)[std::size_t(column - 1)];
        emit annualRowChanged(*r.row, r.values.has_value());
    }
    if (r.progress)
        emit annualProgress(*r.progress);
}

void JournalReading::consumptionReply(const QByteArray& reply)
{
    if (session_.data().ReadNumber != 0)
        consumptionNumber_ = session_.data().ReadNumber;
    // today_ is called again for every reply; its year decides which days are valid, so 29.02
    // shows only in a leap year.
    const ConsumptionJournalReply r = decodeConsumptionJournal(reply, today_().year());
    if (r.item) {
        const QStringList record(r.item->begin(), r.item->end());
        // One cell per column, as the page shows it: missing ones empty, extra ones unseen.
        QStringList row = record.mid(0, consumption_[0].size());
        while (row.size() < consumption_[0].size())
            row << QString();
        consumption_ << row;
        // The signal carries the whole seven-cell record, not the row trimmed or padded to the
        // table's width.
        emit consumptionRecordAdded(record);
    }
    if (r.progress)
        emit consumptionProgress(*r.progress);
}
