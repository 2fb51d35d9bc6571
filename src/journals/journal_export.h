#pragma once
// Spreadsheet export of a journal table: which cells become numbers, the title and
// file name, and the workbook itself (written with libxlsxwriter).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <variant>

// A journal table as the page shows it: row 0 the column titles, then the data rows.
using JournalTable = QList<QStringList>;

// An empty cell, a number, or a text.
using ExportCell = std::variant<std::monostate, double, QString>;

// The number a cell's text stands for when it converts as a decimal number with the
// regional decimal separator (blanks around it allowed, no digit grouping).
std::optional<double> exportNumber(const QString& text);
ExportCell exportCell(const QString& text);

// "Годовой журнал, Счетчик № 123"; the name alone for meter number 0.
QString exportTitle(const QString& name, int meterNumber);

// Sheet row 1: the title in column 1, the other columns empty; then the table's rows
// (its titles in sheet row 2, the data from row 3), each cell typed by exportCell.
// Every row is as wide as the widest row of the table.
QList<QList<ExportCell>> exportSheet(const QString& title, const JournalTable& table);

// "Годовой журнал № 123 2026-12-12 22-10-05.xlsx"; without "№ …" for number 0.
QString exportFileName(const QString& name, int meterNumber, const QDateTime& at);

// Where a workbook saved into the export folder went.
struct SavedWorkbook {
    std::optional<QString> path;  // the workbook, on success
    QString error;                // otherwise what went wrong, in Russian
    bool folderRefused = false;   // the folder took no file: another place may do
};

// Writes the rows as the only sheet, named `sheetName`, of a workbook named `fileName`
// in `dir` (the folder too, if missing); " (2)", " (3)" … are added before the
// extension while the name is taken. The workbook is written whole in a private folder
// made inside `dir` and then moved to its name, which it never replaces: nothing put
// under that name (a file, a link) is written through or over. It has the mode the
// umask gives a new file.
SavedWorkbook saveWorkbookInFolder(const QString& dir, const QString& fileName, const QString& sheetName,
                                   const QList<QList<ExportCell>>& rows);

// True when both paths reach one existing file, through links or mounts included.
bool sameFile(const QString& a, const QString& b);

// Copies the file `from` to `to`, replacing a file there only once the copy is whole
// (written under a temporary name in the target's folder, then renamed over it); the
// copy has the mode the umask gives a new file.
// Empty on success, otherwise what went wrong, in Russian; `from` is left alone.
QString copyFileOver(const QString& from, const QString& to);

// Writes the rows as the only sheet, named `sheetName`, of a workbook at `path`
// (replacing the file). Returns an empty text on success, otherwise what went
// wrong, in Russian; a failed workbook is removed.
QString writeWorkbook(const QString& path, const QString& sheetName, const QList<QList<ExportCell>>& rows);

// The text of a file-system error number, in Russian where it is a usual one.
QString fileErrorText(int errorNumber);

// The monthly energy per tariff of the annual journal table (rows 1 to 12, columns 1
// to 3), for the chart: none where a cell holds no number.
using AnnualEnergies = std::array<std::array<std::optional<double>, 3>, 12>;
AnnualEnergies annualEnergies(const JournalTable& table);

// The annual journal before any reply: its titles, then a row per month with the month's
// name and no values.
JournalTable emptyAnnualJournal();
