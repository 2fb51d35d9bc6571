// The journals on the "Журнал" page: the page shows what the session's journal part
// (JournalReading) decodes; its "Прочитать" buttons start a reading, its "Экспорт"
// buttons hand the journal to the exporter, and the status bar says where the workbook
// went.
#include "app/formmain_p.h"
#include "app/pages/journal_exporter.h"
#include "app/plain_text.h"
#include <QLabel>

void TFormMain::Private::WireJournals()
{
    JournalPage& page = journalPage();
    JournalReading* journals = journals_.get();
    page.follow(*journals);
    QObject::connect(journals, &JournalReading::warning, q, [this](const QString& text) { terminalWarning(text); });
    // A reading under way would be read twice, and journal requests queued behind a
    // settings write would decide its outcome: the button is disabled then, and a
    // click that still comes is ignored (the journal part refuses it).
    QObject::connect(&page, &JournalPage::readAnnualClicked, journals, &JournalReading::readAnnual);
    QObject::connect(&page, &JournalPage::readConsumptionClicked, journals, &JournalReading::readConsumption);
    QObject::connect(&page, &JournalPage::exportAnnualClicked, q, [this, journals] {
        exporter_->exportJournal(QStringLiteral("Годовой журнал"), journals->annual(), journals->annualNumber());
    });
    QObject::connect(&page, &JournalPage::exportConsumptionClicked, q, [this, journals] {
        exporter_->exportJournal(QStringLiteral("Журнал потребления"), journals->consumption(),
                                 journals->consumptionNumber());
    });
    QObject::connect(exporter_, &JournalExporter::resultChanged, q, [this](const QString& text) { showExportResult(text); });
}

void TFormMain::Private::updateJournalButtons()
{
    if (!pages_.TabSheet3)
        return;  // the engine may run before the journal page is built
    journalPage().setReadable(journals_->canReadAnnual(), journals_->canReadConsumption());
}

void TFormMain::Private::showExportResult(const QString& text)
{
    statusPanels().StatusBarExport->setText(text);
    statusPanels().StatusBarExport->setToolTip(plainToolTip(text));
    statusPanels().StatusBarExport->setVisible(true);
}
