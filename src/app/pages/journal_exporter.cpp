/*
 * Exports a journal table as a workbook. exportJournal builds the sheet and the file name, writes
 * the file to the export folder and asks the desktop to open it. When the folder refuses the file,
 * or no spreadsheet application opens it, saveElsewhere lets the operator pick a target and copies
 * a workbook there. resultChanged reports each outcome as status-bar text; errors and notices go
 * through the MessagePresenter.
 */
#include "app/pages/journal_exporter.h"
#include "app/message_presenter.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString ExportCaption = QStringLiteral("Экспорт журнала");

QString savedText(const QString& path)
{
    return QStringLiteral("Журнал сохранен в файле «%1».").arg(QDir::toNativeSeparators(path));
}

} // namespace

JournalExporter::JournalExporter(MessagePresenter& messages, std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), messages_(messages), now_(std::move(now))
{
    setObjectName(QStringLiteral("JournalExporter"));
}

void JournalExporter::exportJournal(const QString& name, const JournalTable& table, std::uint32_t meterNumber)
{
    const int number = int(meterNumber);
    const QList<QList<ExportCell>> rows = exportSheet(exportTitle(name, number), table);
    const QString fileName = exportFileName(name, number, now_());
    const SavedWorkbook saved = saveWorkbookInFolder(exportDir_, fileName, name, rows);
    if (!saved.path) {
        emit resultChanged(QStringLiteral("Журнал не сохранен."));
        // A failure other than a refused folder ends with the error. A refused folder goes on to
        // let the operator choose a target, starting in the home folder, with nothing written yet.
        if (!saved.folderRefused) {
            messages_.error(QStringLiteral("Ошибка"), saved.error);
            return;
        }
        messages_.error(QStringLiteral("Ошибка"), saved.error + QStringLiteral(" Укажите, куда сохранить файл."));
        saveElsewhere(QString(), name, rows, QDir(QDir::homePath()).filePath(fileName));
        return;
    }
    const QString& path = *saved.path;
    emit resultChanged(savedText(path));
    // Once the desktop has opened the file, the export is done and nothing more is said.
    if (desktop_.open(path))
        return;
    messages_.info(ExportCaption, QStringLiteral("На этом компьютере нет программы для электронных таблиц, поэтому "
                                                 "журнал не открыт. Укажите, куда сохранить файл."));
    // The written file serves both as the source and as the suggested target.
    saveElsewhere(path, name, rows, path);
}

void JournalExporter::saveElsewhere(const QString& written, const QString& name, const QList<QList<ExportCell>>& rows,
                                    const QString& suggested)
{
    const QString target = desktop_.askSavePath(suggested);
    // If the operator cancels, a workbook already written stays where it is and the operator is
    // told where.
    if (target.isEmpty()) {
        if (!written.isEmpty())
            messages_.info(ExportCaption, savedText(written));
        return;
    }
    if (!written.isEmpty() && sameFile(written, target)) {
        // The chosen file is the written one under another name (a link, a mount).
        emit resultChanged(savedText(target));
        messages_.info(ExportCaption, savedText(target));
        return;
    }
    QString source = written;
    // The scratch directory and anything in it are removed when this function returns, after the
    // copy.
    QTemporaryDir scratch;
    if (source.isEmpty()) {
        source = scratch.filePath(QStringLiteral("journal.xlsx"));
        const QString error = scratch.isValid() ? writeWorkbook(source, name, rows)
                                                : QStringLiteral("Не удалось создать временную папку.");
        if (!error.isEmpty()) {
            messages_.error(QStringLiteral("Ошибка"), error);
            return;
        }
    }
    const QString error = copyFileOver(source, target);
    // On a failed copy, a workbook already written is kept, and the error says where it is.
    if (!error.isEmpty()) {
        messages_.error(QStringLiteral("Ошибка"),
                        written.isEmpty() ? error : error + u' ' + QStringLiteral("Журнал остался в файле «%1».")
                                                                       .arg(QDir::toNativeSeparators(written)));
        return;
    }
    // The source goes only once the copy is whole in its place.
    if (!written.isEmpty())
        QFile::remove(written);
    emit resultChanged(savedText(target));
    messages_.info(ExportCaption, savedText(target));
}
