#pragma once
// Reads an .xlsx workbook back with independent readers: python3-openpyxl gives the
// first sheet's name and every cell up to the last used row and column, each as
// null (empty), a number or a string, as openpyxl types it; LibreOffice Calc gives the
// sheet as CSV.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// Reads the first sheet of an .xlsx workbook back with LibreOffice Calc, a second
// independent reader: converted to CSV (comma, UTF-8, values as stored rather than as
// shown, US number formatting), one string per row; empty with `error` set when Calc
// could not read it.
inline QStringList readWorkbookWithCalc(const QString& path, QString* error)
{
    QTemporaryDir work;
    QProcess calc;
    calc.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), work.path());
    calc.setProcessEnvironment(env);
    calc.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false"),
                QStringLiteral("--outdir"), work.path(), path});
    if (!calc.waitForFinished(120000) || calc.exitCode() != 0) {
        *error = QStringLiteral("soffice: ") + QString::fromUtf8(calc.readAllStandardError()) + calc.errorString();
        return {};
    }
    QFile csv(work.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("soffice wrote no CSV: ") + QString::fromUtf8(calc.readAllStandardOutput());
        return {};
    }
    return QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
