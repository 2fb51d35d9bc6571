/*
 * Connects the spreadsheet export to a Linux desktop. desktopHasWorkbookApplication asks xdg-mime
 * for the default handler of the xlsx MIME type and uses desktopEntryInstalled to check that the
 * handler's desktop entry exists. Only then does WorkbookDesktop::system's open function pass the
 * file to QDesktopServices. Its save function runs a file dialog and makes sure the name ends in
 * .xlsx. defaultExportDir picks the folder under Documents, or under the home folder when there is
 * no Documents folder.
 */
#include "app/workbook_desktop.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString WorkbookMimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// True when the desktop names a default application for workbooks and that
// application is installed: a default left behind by a removed program makes xdg-open
// start and open nothing. Where xdg-mime cannot tell, opening is left to try.
bool desktopHasWorkbookApplication()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), WorkbookMimeType});
    // If xdg-mime does not finish within 5 s, the result is true only when it failed to start,
    // since then it is absent and cannot tell.
    if (!query.waitForFinished(5000))
        return query.error() == QProcess::FailedToStart;
    if (query.exitCode() != 0)
        return true;
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // The answer may hold several ids separated by ';', and any installed one is enough. Empty
    // output gives false.
    for (const QString& id : QString::fromUtf8(query.readAllStandardOutput()).split(u';', Qt::SkipEmptyParts))
        if (desktopEntryInstalled(id.trimmed(), dirs))
            return true;
    return false;
}

} // namespace

bool desktopEntryInstalled(const QString& desktopId, const QStringList& applicationDirs)
{
    // Only a bare file name ending in .desktop is looked up.
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains(u'/'))
        return false;
    // The id "kde-kate.desktop" may name applications/kde-kate.desktop or, a dash
    // standing for a folder, applications/kde/kate.desktop.
    QStringList candidates{desktopId};
    // The list grows while it is scanned, so ids formed by earlier replacements are split further.
    // "a-b-c.desktop" yields a/b-c, a-b/c and a/b/c, each only once.
    for (int i = 0; i < candidates.size(); ++i) {
        const QString& name = candidates[i];
        for (qsizetype dash = name.indexOf(u'-'); dash > 0; dash = name.indexOf(u'-', dash + 1)) {
            QString nested = name;
            nested[dash] = u'/';
            if (!candidates.contains(nested))
                candidates << nested;
        }
    }
    for (const QString& dir : applicationDirs)
        for (const QString& name : candidates)
            if (QFileInfo(QDir(dir).filePath(name)).isFile())
                return true;
    return false;
}

WorkbookDesktop WorkbookDesktop::system(QWidget* parent)
{
    WorkbookDesktop desktop;
    desktop.open = [](const QString& path) {
        return desktopHasWorkbookApplication() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    desktop.askSavePath = [parent](const QString& suggestedPath) {
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить журнал"), suggestedPath,
                                                    QStringLiteral("Книга Excel (*.xlsx)"));
        // A cancelled dialog stays empty. "Журнал.XLSX" keeps its name, since the check ignores
        // case.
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
