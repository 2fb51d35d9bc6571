#pragma once
// Reads an .xlsx workbook back with an independent reader (python3-openpyxl): the
// first sheet's name and every cell up to the last used row and column, each as
// null (empty), a number or a string, as openpyxl types it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

struct WorkbookContents {
    QString error;      // empty when the workbook was read
    QString sheetName;
    QJsonArray rows;    // rows of cells: null, a number, or a string
    // "n:2.5", "s:07 янв.", "-" for empty; "" outside the sheet.
    QString cell(int row1, int column1) const
    {
        if (row1 < 1 || row1 > rows.size())
            return {};
        const QJsonArray row = rows.at(row1 - 1).toArray();
        if (column1 < 1 || column1 > row.size())
            return {};
        const QJsonValue v = row.at(column1 - 1);
        if (v.isNull())
            return QStringLiteral("-");
        if (v.isDouble())
            return QStringLiteral("n:") + QString::number(v.toDouble());
        return QStringLiteral("s:") + v.toString();
    }
};

inline WorkbookContents readWorkbook(const QString& path)
{
    static const char* const script = R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column):
    cells = []
    for c in row:
        if c.value is None:
            cells.append(None)
        elif c.data_type == 'n':
            cells.append(float(c.value))
        else:
            cells.append(str(c.value))
    rows.append(cells)
json.dump({"sheet": sheet.title, "rows": rows}, sys.stdout)
)PY";
    WorkbookContents out;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        out.error = QString::fromUtf8(python.readAllStandardError());
        if (out.error.isEmpty())
            out.error = QStringLiteral("python3 did not finish");
        return out;
    }
    const QJsonObject doc = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    out.sheetName = doc.value(QStringLiteral("sheet")).toString();
    out.rows = doc.value(QStringLiteral("rows")).toArray();
    return out;
}
