// The journals on the "Журнал" page: the page shows what the session's journal part
// (JournalReading) decodes; its "Прочитать" buttons start a reading, its "Экспорт"
// buttons hand the journal to the exporter, and the status bar says where the workbook
// went.
#include "app/formmain.h"
#include "app/pages/journal_exporter.h"
#include "app/plain_text.h"
#include <QLabel>

void TFormMain::WireJournals()
{
    JournalPage& page = journalPage();
    JournalReading* journals = journals_.get();
    page.follow(*journals);
    connect(journals, &JournalReading::warning, this, &TFormMain::terminalWarning);
    // A reading under way would be read twice, and journal requests queued behind a
    // settings write would decide its outcome: the button is disabled then, and a
    // click that still comes is ignored (the journal part refuses it).
    connect(&page, &JournalPage::readAnnualClicked, journals, &JournalReading::readAnnual);
    connect(&page, &JournalPage::readConsumptionClicked, journals, &JournalReading::readConsumption);
    connect(&page, &JournalPage::exportAnnualClicked, this, [this, journals] {
        exporter_->exportJournal(QStringLiteral("Годовой журнал"), journals->annual(), journals->annualNumber());
    });
    connect(&page, &JournalPage::exportConsumptionClicked, this, [this, journals] {
        exporter_->exportJournal(QStringLiteral("Журнал потребления"), journals->consumption(),
                                 journals->consumptionNumber());
    });
    connect(exporter_, &JournalExporter::resultChanged, this, &TFormMain::showExportResult);
}

void TFormMain::updateJournalButtons()
{
    if (!pages_.TabSheet3)
        return;  // the engine may run before the journal page is built
    journalPage().setReadable(journals_->canReadAnnual(), journals_->canReadConsumption());
}

void TFormMain::showExportResult(const QString& text)
{
    statusPanels().StatusBarExport->setText(text);
    statusPanels().StatusBarExport->setToolTip(plainToolTip(text));
    statusPanels().StatusBarExport->setVisible(true);
}
