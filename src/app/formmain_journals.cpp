// The journals on the "Журнал" page: the "Прочитать" buttons start a reading of the
// session's journal part (JournalReading), and what it decodes fills the tables and
// moves the gauges.
#include "app/formmain.h"
#include "app/journal_chart.h"
#include "journals/journal_export.h"
#include "journals/journal_replies.h"
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>

namespace {

// QProgressBar ignores a value beyond its range; the gauge shows it as full instead.
void setProgress(QProgressBar* gauge, int value)
{
    gauge->setValue(std::clamp(value, gauge->minimum(), gauge->maximum()));
}

void startGauge(QProgressBar* gauge, int maximum)
{
    gauge->setRange(0, maximum);
    gauge->setValue(0);
    gauge->setVisible(true);
}

} // namespace

void TFormMain::BitBtn3Click()
{
    // A reading under way would be read twice, and journal requests queued behind a
    // settings write would decide its outcome: the button is disabled then, and a
    // click that still comes is ignored (the journal part refuses it).
    journals_->readAnnual();
}

void TFormMain::BitBtn5Click()
{
    journals_->readConsumption();
}

void TFormMain::updateJournalButtons()
{
    if (!pages().TabSheet3)
        return;  // the engine may run before the journal page is built
    journalPage().BitBtn3->setEnabled(journals_->canReadAnnual());
    journalPage().BitBtn5->setEnabled(journals_->canReadConsumption());
}

void TFormMain::WireJournals()
{
    const JournalReading* j = journals_.get();
    connect(j, &JournalReading::warning, this, &TFormMain::terminalWarning);
    connect(j, &JournalReading::annualStarted, this, [this] {
        const JournalTable& annual = journals_->annual();
        for (int row = 1; row <= JournalMonthCount; ++row)
            for (int column = 1; column <= 4; ++column)
                journalPage().GridJour->item(row, column)->setText(annual[row][column]);
        journalPage().ChartJour->setEnergies(annualEnergies(annual));
        startGauge(journalPage().Gauge1, JournalMonthCount);
    });
    connect(j, &JournalReading::annualRowChanged, this, [this](int row, bool values) {
        const JournalTable& annual = journals_->annual();
        journalPage().GridJour->item(row, 0)->setText(annual[row][0]);
        if (values) {
            for (int column = 1; column <= 4; ++column)
                journalPage().GridJour->item(row, column)->setText(annual[row][column]);
            journalPage().ChartJour->setEnergies(annualEnergies(annual));
        }
    });
    connect(j, &JournalReading::annualProgress, this, [this](int months) { setProgress(journalPage().Gauge1, months); });
    connect(j, &JournalReading::consumptionStarted, this, [this] {
        journalPage().ListView1->clear();
        startGauge(journalPage().Gauge2, JournalPageCount - 1);
    });
    connect(j, &JournalReading::consumptionRecordAdded, this,
            [this](const QStringList& record) { new QTreeWidgetItem(journalPage().ListView1, record); });
    connect(j, &JournalReading::consumptionProgress, this, [this](int page) { setProgress(journalPage().Gauge2, page); });
}
