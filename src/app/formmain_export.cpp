// Spreadsheet export of the journals: the program writes the workbook itself and
// hands it to the desktop's spreadsheet application; where the desktop has none, the
// operator chooses where to keep it.
#include "app/formmain.h"
#include "app/journal_tables.h"
#include "app/message_presenter.h"
#include "journals/journal_export.h"
#include <QDir>
#include <QFile>
#include <QSpinBox>

namespace {

const QString ExportCaption = QStringLiteral("Экспорт журнала");

// Moves the written workbook to where the operator chose; the text of what went
// wrong, or empty.
QString moveWorkbook(const QString& from, const QString& to)
{
    if (QDir::cleanPath(from) == QDir::cleanPath(to))
        return {};
    // The save dialog has asked before replacing a file.
    if (QFile::exists(to) && !QFile::remove(to))
        return QStringLiteral("Не удалось заменить файл «%1».").arg(QDir::toNativeSeparators(to));
    if (!QFile::copy(from, to))
        return QStringLiteral("Не удалось сохранить файл «%1». Журнал остался в файле «%2».")
            .arg(QDir::toNativeSeparators(to), QDir::toNativeSeparators(from));
    QFile::remove(from);
    return {};
}

} // namespace

void TFormMain::BtnJournalClick()
{
    exportJournal(QStringLiteral("Годовой журнал"), gridTable(GridJour));
}

void TFormMain::BtnDiaryClick()
{
    exportJournal(QStringLiteral("Журнал потребления"), ListViewToGrid(ListView1));
}

bool TFormMain::SpreadsheetAvailable()
{
    return true;  // the program writes workbooks itself
}

void TFormMain::exportJournal(const QString& name, const JournalTable& table)
{
    const int number = SpinEdit_Number->value();
    QString error;
    const auto path = reserveExportFile(exportDir, exportFileName(name, number, now()), &error);
    if (!path) {
        presenter.error(QStringLiteral("Ошибка"), error);
        return;
    }
    error = writeWorkbook(*path, name, exportSheet(exportTitle(name, number), table));
    if (!error.isEmpty()) {
        presenter.error(QStringLiteral("Ошибка"), error);
        return;
    }
    if (workbookDesktop.open(*path))
        return;
    presenter.info(ExportCaption, QStringLiteral("На этом компьютере нет программы для электронных таблиц, поэтому "
                                                 "журнал не открыт. Укажите, куда сохранить файл."));
    const QString target = workbookDesktop.askSavePath(*path);
    if (target.isEmpty()) {
        presenter.info(ExportCaption,
                       QStringLiteral("Журнал сохранен в файле «%1».").arg(QDir::toNativeSeparators(*path)));
        return;
    }
    error = moveWorkbook(*path, target);
    if (!error.isEmpty()) {
        presenter.error(QStringLiteral("Ошибка"), error);
        return;
    }
    presenter.info(ExportCaption, QStringLiteral("Журнал сохранен в файле «%1».").arg(QDir::toNativeSeparators(target)));
}
