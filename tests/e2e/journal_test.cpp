// The "Журнал" page end to end: both journals read from the virtual meter into their
// tables and gauges; a reading cut off by the meter keeps what arrived, and polling
// goes on.
#include "page_drivers.h"
#include "e2e_fixture.h"
#include "link/frame.h"
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Reads columns 0 to 4 of one annual-journal grid row. It assumes every cell of that row exists.
QStringList gridRow(const TFormMain& w, int row)
{
    QStringList cells;
    for (int c = 0; c < 5; ++c)
        cells << journalPage(w).GridJour->item(row, c)->text();
    return cells;
}

// Reads columns 0 to 6 of one item of the second journal's list.
QStringList listItem(const TFormMain& w, int i)
{
    QStringList cells;
    for (int c = 0; c < 7; ++c)
        cells << journalPage(w).ListView1->topLevelItem(i)->text(c);
    return cells;
}

} // namespace

TEST(JournalE2e, BothReadingsFillTheirTablesAndGauges)
{
    E2eFixture f;
    TFormMain& w = f.start();
    ASSERT_TRUE(f.connect());

    journalPage(w).BitBtn3->click();
    // Row 12, column 4 is the last cell filled, so reading it marks the end of the annual reading.
    // Row 0 is not checked.
    ASSERT_TRUE(f.waitUntil([&] { return journalPage(w).GridJour->item(12, 4)->text() == "18:00"; }, 20000));
    const QStringList months{"янв.", "фев.", "март", "апр.", "май", "июнь", "июль", "авг.", "сент.", "окт.", "нояб.", "дек."};
    for (int m = 1; m <= 12; ++m) {
        // The expected energy is 2.5 × m with five decimals and a comma separator. For example, m
        // = 3 gives "7,50000".
        const QString energy = QStringLiteral("%1").arg(2.5 * m, 0, 'f', 5).replace(u'.', u',');
        EXPECT_EQ(gridRow(w, m)[0], QStringLiteral("23 ") + months[m - 1]);
        EXPECT_EQ(gridRow(w, m)[1], energy);
    }
    // In row 1, each later energy column is half of the one before it: 2.5, 1.25, 0.625.
    EXPECT_EQ(gridRow(w, 1), (QStringList{"23 янв.", "2,50000", "1,25000", "0,62500", "1:30"}));
    EXPECT_EQ(journalPage(w).Gauge1->value(), 12);
    EXPECT_EQ(journalPage(w).Gauge1->maximum(), 12);

    journalPage(w).BitBtn5->click();
    ASSERT_TRUE(f.waitUntil([&] { return journalPage(w).ListView1->topLevelItemCount() == 69; }, 30000));
    EXPECT_EQ(listItem(w, 0), (QStringList{"0", "1", "01.01 00:00", "0,10000", "0,05000", "0,02500", "1:00"}));
    // The last of the 69 items has index 68 and number 69. Its energy is 0.1 × 69 = 6.9.
    EXPECT_EQ(listItem(w, 68), (QStringList{"68", "69", "13.03 20:56", "6,90000", "3,45000", "1,72500", "69:00"}));
    // The gauge counts in zero-based item indexes, so 69 items end at 68.
    EXPECT_EQ(journalPage(w).Gauge2->value(), 68);
    EXPECT_EQ(journalPage(w).Gauge2->maximum(), 68);
    EXPECT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));  // polling goes on
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(JournalE2e, AFaultAfterTheFifthAnnualReplyKeepsWhatArrivedAndPollingResumes)
{
    E2eFixture f;
    TFormMain& w = f.start();
    ASSERT_TRUE(f.connect());
    // Turning on the terminal log makes the timeout visible in Memo_Terminal later.
    logPage(w).CheckBox_Terminal->setChecked(true);
    journalPage(w).BitBtn3->click();  // a first, whole reading: every row filled
    ASSERT_TRUE(f.waitUntil([&] { return journalPage(w).Gauge1->value() == 12; }, 20000));

    f.meter.injectFault(*parseFault(QStringLiteral("silence,code=18,after=5,count=1")));
    // Clearing here makes framesWithCode count only the requests of the second reading.
    f.meter.clearReceived();
    journalPage(w).BitBtn3->click();
    // The sixth request goes unanswered; after the time-out the poll cycle takes over.
    ASSERT_TRUE(f.waitUntil([&] { return framesWithCode(f.meter, FnReadAnnualJournal) == 6; }, 10000));
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));
    // Still six after a full poll cycle means the unanswered request is not sent again.
    EXPECT_EQ(framesWithCode(f.meter, FnReadAnnualJournal), 6);  // nothing retried
    for (int m = 1; m <= 5; ++m)
        EXPECT_FALSE(gridRow(w, m)[1].isEmpty()) << m;
    for (int m = 6; m <= 12; ++m)
        EXPECT_EQ(gridRow(w, m).mid(1), (QStringList{"", "", "", ""})) << m;
    // The gauge stops at the fifth reply received.
    EXPECT_EQ(journalPage(w).Gauge1->value(), 5);
    EXPECT_TRUE(logPage(w).Memo_Terminal->toPlainText().contains(QStringLiteral("Timeout.")));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}
