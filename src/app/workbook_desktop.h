#pragma once
// The desktop's side of a spreadsheet export: opening a written workbook with the
// default application for its type, and asking where to save it when there is none.
// Tests put their own functions in, so no test ever launches a program or a dialog.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct WorkbookDesktop {
    // Opens the workbook with the desktop's default application for spreadsheets;
    // false when the desktop has none (or it could not be started).
    std::function<bool(const QString& path)> open;
    // Asks the operator where to save the workbook, starting from `suggestedPath`;
    // empty when the operator cancels.
    std::function<QString(const QString& suggestedPath)> askSavePath;

    // The real desktop: xdg-mime / QDesktopServices, and a file dialog over `parent`.
    static WorkbookDesktop system(QWidget* parent);
};

// True when the desktop entry `desktopId` ("libreoffice-calc.desktop") is a file in one
// of the `applicationDirs` (a dash in the id may stand for a subfolder).
bool desktopEntryInstalled(const QString& desktopId, const QStringList& applicationDirs);

// The folder exported workbooks are written to: "Журналы счетчиков" in the user's
// documents folder (the home folder when there is none).
QString defaultExportDir();
