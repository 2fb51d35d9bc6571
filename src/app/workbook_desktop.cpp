#include "app/workbook_desktop.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString WorkbookMimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// True when the desktop names a default application for workbooks. Where xdg-mime
// cannot tell, opening is left to try.
bool desktopHasWorkbookApplication()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), WorkbookMimeType});
    if (!query.waitForFinished(5000))
        return query.error() == QProcess::FailedToStart;
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

WorkbookDesktop WorkbookDesktop::system(QWidget* parent)
{
    WorkbookDesktop desktop;
    desktop.open = [](const QString& path) {
        return desktopHasWorkbookApplication() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    desktop.askSavePath = [parent](const QString& suggestedPath) {
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить журнал"), suggestedPath,
                                                    QStringLiteral("Книга Excel (*.xlsx)"));
        if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            path += QStringLiteral(".xlsx");
        return path;
    };
    return desktop;
}

QString defaultExportDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Журналы счетчиков"));
}
