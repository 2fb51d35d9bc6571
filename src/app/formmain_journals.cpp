// Reading the annual and consumption journals: the "Прочитать" buttons queue every
// request of their journal behind the request in progress; the replies fill the
// tables and move the gauges.
#include "app/formmain.h"
#include "app/journal_chart.h"
#include "journals/journal_export.h"
#include "journals/journal_replies.h"
#include "link/frame.h"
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

// True while requests of the journal with this function code are queued or on the line.
bool journalReading(const CommandQueue& commands, std::uint8_t code)
{
    return std::any_of(commands.frames().begin(), commands.frames().end(),
                       [code](const QByteArray& frame) { return !frame.isEmpty() && std::uint8_t(frame[0]) == code; });
}

// One cell of the annual journal: the value and the grid that shows it.
void setAnnualCell(JournalTable& annual, QTableWidget* grid, int row, int column, const QString& text)
{
    annual[row][column] = text;
    grid->item(row, column)->setText(text);
}

} // namespace

void TFormMain::BitBtn3Click()
{
    // A reading under way would be read twice, and journal requests queued behind a
    // settings write would decide its outcome: the button is disabled then, and a
    // click that still comes is ignored.
    if (meter().engine->writeInProgress() || journalReading(meter().engine->commands(), FnReadAnnualJournal))
        return;
    journalExport().annualJournalNumber = session_->data().ReadNumber;
    for (int month = 0; month < JournalMonthCount; ++month)
        meter().engine->queue(buildRequest(FnReadAnnualJournal, QByteArray(1, static_cast<char>(month))));
    JournalTable& annual = journalExport().annual;
    for (int row = 1; row <= JournalMonthCount; ++row)
        for (int column = 1; column <= 4; ++column)
            setAnnualCell(annual, journalPage().GridJour, row, column, QString());
    journalPage().ChartJour->setEnergies(annualEnergies(annual));
    startGauge(journalPage().Gauge1, JournalMonthCount);
}

void TFormMain::BitBtn5Click()
{
    if (meter().engine->writeInProgress() || journalReading(meter().engine->commands(), FnReadConsumptionJournal))
        return;
    journalExport().consumptionJournalNumber = session_->data().ReadNumber;
    for (int page = 0; page < JournalPageCount; ++page)
        meter().engine->queue(buildRequest(FnReadConsumptionJournal, QByteArray(1, static_cast<char>(page))));
    journalExport().consumption = {consumptionJournalTitles()};
    journalPage().ListView1->clear();
    startGauge(journalPage().Gauge2, JournalPageCount - 1);
}

void TFormMain::updateJournalButtons()
{
    if (!pages().TabSheet3)
        return;  // the engine may run before the journal page is built
    journalPage().BitBtn3->setEnabled(!meter().engine->writeInProgress() && !journalReading(meter().engine->commands(), FnReadAnnualJournal));
    journalPage().BitBtn5->setEnabled(!meter().engine->writeInProgress() && !journalReading(meter().engine->commands(), FnReadConsumptionJournal));
}

void TFormMain::JournalReply(const QByteArray& reply)
{
    // The journal belongs to the meter that answers it (no poll runs in between).
    if (session_->data().ReadNumber != 0)
        journalExport().annualJournalNumber = session_->data().ReadNumber;
    const AnnualJournalReply r = decodeAnnualJournal(reply);
    for (const QString& line : r.warnings)
        terminalWarning(line);
    if (r.row) {
        JournalTable& annual = journalExport().annual;
        setAnnualCell(annual, journalPage().GridJour, *r.row, 0, r.monthText);
        if (r.values) {
            for (int column = 1; column <= 4; ++column)
                setAnnualCell(annual, journalPage().GridJour, *r.row, column, (*r.values)[std::size_t(column - 1)]);
            journalPage().ChartJour->setEnergies(annualEnergies(annual));
        }
    }
    if (r.progress)
        setProgress(journalPage().Gauge1, *r.progress);
}

void TFormMain::DiaryReply(const QByteArray& reply)
{
    if (session_->data().ReadNumber != 0)
        journalExport().consumptionJournalNumber = session_->data().ReadNumber;
    const ConsumptionJournalReply r = decodeConsumptionJournal(reply, seams().now().date().year());
    if (r.item) {
        const QStringList record(r.item->begin(), r.item->end());
        new QTreeWidgetItem(journalPage().ListView1, record);
        // One cell per column, as the page shows it: missing ones empty, extra ones unseen.
        QStringList row = record.mid(0, journalExport().consumption[0].size());
        while (row.size() < journalExport().consumption[0].size())
            row << QString();
        journalExport().consumption << row;
    }
    if (r.progress)
        setProgress(journalPage().Gauge2, *r.progress);
}
