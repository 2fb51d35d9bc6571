// The "Журнал" page: the read buttons queue their requests behind the one in flight,
// the replies fill the grid, the list, the gauges and the chart.
#include "page_drivers.h"
#include "app/journal_chart.h"
#include "journal_window_fixture.h"
#include <QProgressBar>
#include <QTreeWidget>
#include "window_driver.h"

namespace {

QStringList listItem(const QTreeWidget* list, int i)
{
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
        cells << list->topLevelItem(i)->text(c);
    return cells;
}

} // namespace

TEST(JournalPage, ReadButtonsQueueEveryRequestBehindTheOneInFlight)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    EXPECT_TRUE(journalPage(w).Gauge1->isHidden());
    EXPECT_TRUE(journalPage(w).Gauge2->isHidden());
    w.session().engine().queue(buildRequest(FnReadClock));
    w.session().engine().Timer1Timer();  // the clock request is on the line

    journalPage(w).BitBtn3->click();
    journalPage(w).BitBtn5->click();
    const QList<QByteArray>& frames = w.session().engine().commands().frames();
    ASSERT_EQ(frames.size(), 1 + 12 + 69);
    EXPECT_EQ(static_cast<std::uint8_t>(frames[0][0]), FnReadClock);
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(frames[1 + m], buildRequest(FnReadAnnualJournal, QByteArray(1, char(m))));
    EXPECT_EQ(frames[12].left(3), hexBytes("12 03 0B"));
    EXPECT_EQ(frames[12].size(), 5);
    for (int p = 0; p < 69; ++p)
        EXPECT_EQ(frames[13 + p], buildRequest(FnReadConsumptionJournal, QByteArray(1, char(p))));
    EXPECT_FALSE(journalPage(w).Gauge1->isHidden());
    EXPECT_EQ(journalPage(w).Gauge1->value(), 0);
    EXPECT_EQ(journalPage(w).Gauge1->maximum(), 12);
    EXPECT_FALSE(journalPage(w).Gauge2->isHidden());
    EXPECT_EQ(journalPage(w).Gauge2->value(), 0);
    EXPECT_EQ(journalPage(w).Gauge2->maximum(), 68);

    // The clock reply comes first; then the journal's own.
    f.exchange(buildRequest(FnReadClock, hexBytes("00 30 14 04 05 03 26 00")));
    EXPECT_EQ(f.head(), buildRequest(FnReadAnnualJournal, QByteArray(1, '\0')));
}

TEST(JournalPage, AFullAnnualReadingFillsTheGridGaugeAndChart)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    const QStringList titles = f.gridRow(0);
    journalPage(w).GridJour->item(3, 2)->setText(QStringLiteral("старое"));
    journalPage(w).BitBtn3->click();
    EXPECT_EQ(journalPage(w).GridJour->item(3, 2)->text(), QString());
    for (int m = 0; m < 12; ++m) {
        ASSERT_EQ(f.head(), buildRequest(FnReadAnnualJournal, QByteArray(1, char(m))));
        f.exchange(annualReply(m, 0x07, 10000 * (m + 1), 5000, 0, 5400));
        EXPECT_EQ(journalPage(w).Gauge1->value(), m + 1);
    }
    EXPECT_EQ(f.gridRow(0), titles);
    EXPECT_EQ(f.gridRow(1), (QStringList{"07 янв.", "2,50000", "1,25000", "0,00000", "1:30"}));
    EXPECT_EQ(f.gridRow(12), (QStringList{"07 дек.", "30,00000", "1,25000", "0,00000", "1:30"}));
    EXPECT_EQ(journalPage(w).ChartJour->energies()[11][0], 30.0);
    EXPECT_EQ(journalPage(w).ChartJour->energies()[0][1], 1.25);
    EXPECT_EQ(journalPage(w).Gauge1->value(), 12);
    // Polling took over again.
    EXPECT_EQ(static_cast<std::uint8_t>(f.head()[0]), FnIdentification);

    // A month index of 12 changes no cell, says so, and shows the gauge full.
    journalPage(w).Gauge1->setValue(3);
    w.session().engine().dispatch.dispatch(FnReadAnnualJournal, annualReply(12, 0x08, 1, 1, 1, 1));
    EXPECT_EQ(f.terminal(), QStringList{QStringLiteral("Некорректный месяц журнала")});
    EXPECT_EQ(f.gridRow(12), (QStringList{"07 дек.", "30,00000", "1,25000", "0,00000", "1:30"}));
    EXPECT_EQ(journalPage(w).Gauge1->value(), 12);

    // An empty month: the bare name, the values of the earlier reading stay.
    w.session().engine().dispatch.dispatch(FnReadAnnualJournal, buildRequest(FnReadAnnualJournal, QByteArray(1, char(1))));
    EXPECT_EQ(f.gridRow(2), (QStringList{"фев.", "5,00000", "1,25000", "0,00000", "1:30"}));
    EXPECT_EQ(journalPage(w).Gauge1->value(), 2);
}

TEST(JournalPage, ConsumptionRepliesAddItemsInTheirOrder)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    journalPage(w).BitBtn5->click();
    f.exchange(consumptionReply(0, 1, "30 14 05 03", 400, 200, 100, 7200));
    f.exchange(consumptionReply(1, 2, "00 10 29 02", 800, 0, 0, 59));  // no 29 February in 2026
    f.exchange(buildRequest(FnReadConsumptionJournal, QByteArray(1, char(2))));  // page 2 is empty
    ASSERT_EQ(journalPage(w).ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(listItem(journalPage(w).ListView1, 0), (QStringList{"0", "1", "05.03 14:30", "0,10000", "0,05000", "0,02500", "2:00"}));
    EXPECT_EQ(listItem(journalPage(w).ListView1, 1), (QStringList{"1", "2", "", "0,20000", "0,00000", "0,00000", "0:00"}));
    EXPECT_EQ(journalPage(w).Gauge2->value(), 2);
    for (int p = 3; p < 69; ++p)
        f.exchange(consumptionReply(p, p, "00 00 01 01", 0, 0, 0, 0));
    EXPECT_EQ(journalPage(w).ListView1->topLevelItemCount(), 68);
    EXPECT_EQ(journalPage(w).Gauge2->value(), 68);
    EXPECT_EQ(static_cast<std::uint8_t>(f.head()[0]), FnIdentification);

    // Reading again empties the list first.
    journalPage(w).BitBtn5->click();
    EXPECT_EQ(journalPage(w).ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(journalPage(w).Gauge2->value(), 0);
}

TEST(JournalPage, NotConnectedOnlyEmptiesTheTableAndShowsTheGaugeAtZero)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    const WindowDriver d{w};
    w.session().engine().dispatch.dispatch(FnReadAnnualJournal, annualReply(0, 0x07, 4, 4, 4, 60));
    d.action("ActionDisconnect")->setEnabled(false);
    w.session().setConnected(false);
    d.action("ActionConnect")->setEnabled(true);
    journalPage(w).BitBtn3->click();
    EXPECT_TRUE(w.session().engine().commands().isEmpty());
    EXPECT_EQ(f.gridRow(1), (QStringList{"07 янв.", "", "", "", ""}));  // the year prefix stays
    EXPECT_FALSE(journalPage(w).Gauge1->isHidden());
    EXPECT_EQ(journalPage(w).Gauge1->value(), 0);
}

TEST(JournalPage, ChartDrawsTheMonthlyEnergyPerTariff)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    EXPECT_EQ(journalPage(w).ChartJour->accessibleName(), QStringLiteral("Диаграмма годового журнала"));
    // Pixels of each tariff's colour in the plot, below the legend.
    const auto barPixels = [&] {
        journalPage(w).ChartJour->resize(480, 240);
        const QImage image = journalPage(w).ChartJour->grab().toImage();
        std::array<int, 3> count{};
        for (int y = 3 * journalPage(w).ChartJour->fontMetrics().height(); y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (int t = 0; t < 3; ++t)
                    count[t] += image.pixelColor(x, y) == JournalChart::tariffColor(t);
        return count;
    };
    EXPECT_EQ(barPixels(), (std::array<int, 3>{0, 0, 0}));

    journalPage(w).BitBtn3->click();
    for (int m = 0; m < 12; ++m)
        f.exchange(annualReply(m, 0x07, 40000, m < 6 ? 20000 : 0, 0, 3600));  // tariff 2 only in the first half
    const std::array<int, 3> drawn = barPixels();
    EXPECT_GT(drawn[0], drawn[1]);
    EXPECT_GT(drawn[1], 0);
    EXPECT_EQ(drawn[2], 0);

    // A new reading starts from an empty chart.
    journalPage(w).BitBtn3->click();
    EXPECT_EQ(barPixels(), (std::array<int, 3>{0, 0, 0}));
}

// A second "Прочитать" while the reading runs would read every page twice: the button
// is disabled until the reading ends, and a click that still comes changes nothing.
TEST(JournalPage, ASecondReadWhileOneRunsChangesNothing)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    const auto answerConsumption = [&](int limit) {
        for (int n = 0; n < limit && f.head().startsWith(char(FnReadConsumptionJournal)); ++n) {
            const int page = std::uint8_t(f.head()[2]);
            f.exchange(consumptionReply(page, 1, "30 14 05 03", 4, 0, 0, 60));
        }
    };
    journalPage(w).BitBtn5->click();
    answerConsumption(9);
    ASSERT_EQ(journalPage(w).ListView1->topLevelItemCount(), 9);
    EXPECT_FALSE(journalPage(w).BitBtn5->isEnabled());
    EXPECT_TRUE(journalPage(w).BitBtn3->isEnabled());  // the other journal may still be read
    emit journalPage(w).page->readConsumptionClicked();
    answerConsumption(500);
    EXPECT_EQ(journalPage(w).ListView1->topLevelItemCount(), 69);
    EXPECT_EQ(listItem(journalPage(w).ListView1, 68)[0], QStringLiteral("68"));
    EXPECT_TRUE(journalPage(w).BitBtn5->isEnabled());

    // A reading ended by a time-out frees the button too. It waits behind the poll
    // request now in flight, which is answered first.
    journalPage(w).BitBtn5->click();
    const auto poll = static_cast<std::uint8_t>(f.head()[0]);
    ASSERT_NE(poll, FnReadConsumptionJournal);
    f.exchange(buildRequest(poll, QByteArray(longestReplyBytes(poll) - 4, '\0')));
    answerConsumption(3);
    w.session().engine().Timer1Timer();
    w.session().engine().Timer2Timer();
    EXPECT_EQ(journalPage(w).ListView1->topLevelItemCount(), 3);
    EXPECT_TRUE(journalPage(w).BitBtn5->isEnabled());
}

// Journal requests queued behind a settings write would decide its outcome (a page
// timing out after the meter took the last setting would report the write as failed):
// no reading starts while a write is under way.
TEST(JournalPage, NoReadingStartsWhileASettingsWriteRuns)
{
    JournalWindow f;
    TFormMain& w = *f.w;
    w.session().engine().setWriteInProgress(true);
    w.session().engine().queue(buildRequest(FnReadClock));  // stands for the write's requests
    EXPECT_FALSE(journalPage(w).BitBtn3->isEnabled());
    EXPECT_FALSE(journalPage(w).BitBtn5->isEnabled());
    emit journalPage(w).page->readAnnualClicked();
    emit journalPage(w).page->readConsumptionClicked();
    EXPECT_EQ(w.session().engine().commands().size(), 1);
    w.session().engine().Timer1Timer();
    w.session().engine().Timer2Timer();  // the write ends (here by failing)
    EXPECT_FALSE(w.session().engine().writeInProgress());
    EXPECT_TRUE(journalPage(w).BitBtn3->isEnabled());
    EXPECT_TRUE(journalPage(w).BitBtn5->isEnabled());
}
