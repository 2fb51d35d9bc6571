#pragma once
// The journals' export beside the "Журнал" page: the program writes the workbook itself
// and hands it to the desktop's spreadsheet application; where the desktop has none, or
// the usual folder cannot take the file, the operator chooses where to keep it. Every
// export ends with a text saying where the workbook is, for the status bar.
#include "app/workbook_desktop.h"
#include "journals/journal_export.h"
#include <QDateTime>
#include <QObject>
#include <cstdint>
#include <functional>

class MessagePresenter;

class JournalExporter : public QObject {
    Q_OBJECT
public:
    // `now`: the workstation clock, whose time names the file.
    JournalExporter(MessagePresenter& messages, std::function<QDateTime()> now, QObject* parent = nullptr);

    // Where workbooks are written, and the desktop that opens them; tests put their own.
    const QString& exportDir() const { return exportDir_; }
    void setExportDir(const QString& dir) { exportDir_ = dir; }
    WorkbookDesktop& desktop() { return desktop_; }

    // Writes `table` (row 0 its titles), read from the meter `meterNumber`, as a
    // workbook named after `name` and hands it to the desktop.
    void exportJournal(const QString& name, const JournalTable& table, std::uint32_t meterNumber);

signals:
    // Where the last workbook was written, or that it was not.
    void resultChanged(const QString& text);

private:
    // Lets the operator choose where the workbook goes; `written` is the workbook
    // already written (empty: none could be written where exports go).
    void saveElsewhere(const QString& written, const QString& name, const QList<QList<ExportCell>>& rows,
                       const QString& suggested);

    MessagePresenter& messages_;
    std::function<QDateTime()> now_;
    QString exportDir_;
    WorkbookDesktop desktop_;
};
