// The journal part beside the session, on the virtual meter's model: a reading queues
// its journal behind the request in progress, refuses a second one and one behind a
// write, and the meter's replies fill the table of the meter that answered.
#include "journals/journal_reading.h"
#include "journals/journal_replies.h"
#include "link/frame.h"
#include "session_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// Returns the default meter state with factory number 4711, so each test can check that a journal
// is credited to the meter that answered its requests.
MeterState numberedMeter()
{
    MeterState state = defaultMeterState();
    state.factoryNumber = 4711;
    return state;
}

// Answers the queue's requests until no request of the journal `code` is left.
void readUntilDone(SessionFixture& f, std::uint8_t code)
{
    // Looks at the engine's queue again on each call. The first byte of a queued frame is its
    // function code, so any frame starting with `code` means the journal still has requests
    // waiting.
    const auto pending = [&] {
        const QList<QByteArray>& frames = f.session.engine().commands().frames();
        return std::any_of(frames.begin(), frames.end(), [code](const QByteArray& r) { return std::uint8_t(r[0]) == code; });
    };
    // The cap of 200 steps ends the loop even if the journal's requests never drain, so a broken
    // reading fails on the expectations below instead of hanging.
    for (int i = 0; i < 200 && pending(); ++i)
        f.step();
}

} // namespace

TEST(JournalReading, TheAnnualJournalOfTheMeterOnTheLine)
{
    SessionFixture f(numberedMeter());
    // Fixes the date the journal reading is given at 1 March 2024, the same day the fixture's
    // clocks use.
    JournalReading journals(f.session, [] { return QDate(2024, 3, 1); });
    QSignalSpy rows(&journals, &JournalReading::annualRowChanged);
    QSignalSpy progress(&journals, &JournalReading::annualProgress);
    f.connect();
    // Steps at most five times, until the read-number request has been answered, so that
    // ReadNumber is known before any journal is queued.
    for (int i = 0; i < 5 && f.step() != FnReadNumber; ++i) {}
    ASSERT_EQ(f.session.data().ReadNumber, 4711u);

    const qsizetype queued = f.session.engine().commands().size();
    journals.readAnnual();
    // One request is queued per month, so the queue grows by exactly JournalMonthCount.
    EXPECT_EQ(f.session.engine().commands().size(), queued + JournalMonthCount);
    EXPECT_FALSE(journals.canReadAnnual());
    journals.readAnnual();  // read twice: refused
    EXPECT_EQ(f.session.engine().commands().size(), queued + JournalMonthCount);
    // An annual reading under way does not stop the consumption journal from being offered.
    EXPECT_TRUE(journals.canReadConsumption());

    readUntilDone(f, FnReadAnnualJournal);
    EXPECT_TRUE(journals.canReadAnnual());
    EXPECT_EQ(rows.count(), JournalMonthCount);
    ASSERT_FALSE(progress.isEmpty());
    // The last progress signal carries the number of months done, which equals JournalMonthCount
    // once all have answered.
    EXPECT_EQ(progress.last().at(0).toInt(), JournalMonthCount);
    EXPECT_EQ(journals.annualNumber(), 4711u);
    for (int month = 0; month < JournalMonthCount; ++month) {
        // Asks the model directly with the same per-month request the journal sends, so the
        // expected row comes from the model rather than from fixed values. The decoded reply's row
        // index picks the table row to compare.
        const AnnualJournalReply r =
            decodeAnnualJournal(f.meter.respond(buildRequest(FnReadAnnualJournal, QByteArray(1, char(month)))));
        ASSERT_TRUE(r.row && r.values) << month;
        const QStringList& row = journals.annual()[*r.row];
        EXPECT_EQ(row, QStringList({r.monthText, (*r.values)[0], (*r.values)[1], (*r.values)[2], (*r.values)[3]}))
            << month;
    }
}

TEST(JournalReading, TheConsumptionJournalAndAWriteUnderWay)
{
    SessionFixture f(numberedMeter());
    JournalReading journals(f.session, [] { return QDate(2024, 3, 1); });
    QSignalSpy records(&journals, &JournalReading::consumptionRecordAdded);
    f.connect();
    for (int i = 0; i < 5 && f.step() != FnReadNumber; ++i) {}

    // Journal requests behind a write would decide its outcome.
    f.session.engine().setWriteInProgress(true);
    // While the engine reports a write in progress, both readings are refused and readConsumption
    // queues nothing.
    EXPECT_FALSE(journals.canReadConsumption());
    EXPECT_FALSE(journals.canReadAnnual());
    const qsizetype queued = f.session.engine().commands().size();
    journals.readConsumption();
    EXPECT_EQ(f.session.engine().commands().size(), queued);
    // Cleared before the real reading; otherwise the next readConsumption would be refused as
    // well.
    f.session.engine().setWriteInProgress(false);

    journals.readConsumption();
    readUntilDone(f, FnReadConsumptionJournal);
    EXPECT_EQ(journals.consumptionNumber(), 4711u);
    ASSERT_GT(records.count(), 0);
    // The table is a title row plus one row per consumptionRecordAdded signal, so its size is the
    // signal count plus one.
    ASSERT_EQ(journals.consumption().size(), records.count() + 1);
    EXPECT_EQ(journals.consumption()[0], consumptionJournalTitles());
    for (const QStringList& row : journals.consumption())
        EXPECT_EQ(row.size(), consumptionJournalTitles().size());
    // The first record signalled becomes the row right after the titles.
    EXPECT_EQ(journals.consumption()[1], records.first().at(0).toStringList());
}
