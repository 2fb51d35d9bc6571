// Spreadsheet export of the journals: the program writes the workbook itself and
// hands it to the desktop's spreadsheet application; where the desktop has none, or
// the usual folder cannot take the file, the operator chooses where to keep it. The
// status bar always says where the workbook is.
#include "app/formmain.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "journals/journal_export.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

const QString ExportCaption = QStringLiteral("Экспорт журнала");

QString savedText(const QString& path)
{
    return QStringLiteral("Журнал сохранен в файле «%1».").arg(QDir::toNativeSeparators(path));
}

} // namespace

void TFormMain::BtnJournalClick()
{
    exportJournal(QStringLiteral("Годовой журнал"), journals_->annual(), journals_->annualNumber());
}

void TFormMain::BtnDiaryClick()
{
    exportJournal(QStringLiteral("Журнал потребления"), journals_->consumption(), journals_->consumptionNumber());
}

bool TFormMain::SpreadsheetAvailable()
{
    return true;  // the program writes workbooks itself
}

void TFormMain::showExportResult(const QString& text)
{
    statusPanels().StatusBarExport->setText(text);
    statusPanels().StatusBarExport->setToolTip(plainToolTip(text));
    statusPanels().StatusBarExport->setVisible(true);
}

void TFormMain::exportJournal(const QString& name, const JournalTable& table, std::uint32_t meterNumber)
{
    const int number = int(meterNumber);
    const QList<QList<ExportCell>> rows = exportSheet(exportTitle(name, number), table);
    const QString fileName = exportFileName(name, number, seams().now());
    const SavedWorkbook saved = saveWorkbookInFolder(journalExport().exportDir, fileName, name, rows);
    if (!saved.path) {
        showExportResult(QStringLiteral("Журнал не сохранен."));
        if (!saved.folderRefused) {
            presenter().error(QStringLiteral("Ошибка"), saved.error);
            return;
        }
        presenter().error(QStringLiteral("Ошибка"), saved.error + QStringLiteral(" Укажите, куда сохранить файл."));
        saveJournalElsewhere(QString(), name, rows, QDir(QDir::homePath()).filePath(fileName));
        return;
    }
    const QString& path = *saved.path;
    showExportResult(savedText(path));
    if (journalExport().workbookDesktop.open(path))
        return;
    presenter().info(ExportCaption, QStringLiteral("На этом компьютере нет программы для электронных таблиц, поэтому "
                                                 "журнал не открыт. Укажите, куда сохранить файл."));
    saveJournalElsewhere(path, name, rows, path);
}

void TFormMain::saveJournalElsewhere(const QString& written, const QString& name,
                                     const QList<QList<ExportCell>>& rows, const QString& suggested)
{
    const QString target = journalExport().workbookDesktop.askSavePath(suggested);
    if (target.isEmpty()) {
        if (!written.isEmpty())
            presenter().info(ExportCaption, savedText(written));
        return;
    }
    if (!written.isEmpty() && sameFile(written, target)) {
        // The chosen file is the written one under another name (a link, a mount).
        showExportResult(savedText(target));
        presenter().info(ExportCaption, savedText(target));
        return;
    }
    QString source = written;
    QTemporaryDir scratch;
    if (source.isEmpty()) {
        source = scratch.filePath(QStringLiteral("journal.xlsx"));
        const QString error = scratch.isValid() ? writeWorkbook(source, name, rows)
                                                : QStringLiteral("Не удалось создать временную папку.");
        if (!error.isEmpty()) {
            presenter().error(QStringLiteral("Ошибка"), error);
            return;
        }
    }
    const QString error = copyFileOver(source, target);
    if (!error.isEmpty()) {
        presenter().error(QStringLiteral("Ошибка"),
                        written.isEmpty() ? error : error + u' ' + QStringLiteral("Журнал остался в файле «%1».")
                                                                       .arg(QDir::toNativeSeparators(written)));
        return;
    }
    // The source goes only once the copy is whole in its place.
    if (!written.isEmpty())
        QFile::remove(written);
    showExportResult(savedText(target));
    presenter().info(ExportCaption, savedText(target));
}
