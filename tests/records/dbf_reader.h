#pragma once
// Reads a dBase file with an independent reader (python3-dbfread) and hands back
// {"fields": [[name, type, length, decimals]...], "encoding": ..., "records": [{...}]},
// field names in lower case, dates as ISO text, NULL as JSON null.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline QJsonObject readWithDbfread(const QString& path)
{
    static const char* script = R"PY(
import sys, json, datetime
from dbfread import DBF
table = DBF(sys.argv[1], lowernames=True, char_decode_errors='strict')
def plain(value):
    return value.isoformat() if isinstance(value, datetime.date) else value
print(json.dumps({
    'fields': [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
    'encoding': table.encoding,
    'records': [{k: plain(v) for k, v in record.items()} for record in table],
}))
)PY";
    // The system interpreter carries the Debian package; a PATH python may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "dbfread failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

inline QJsonArray dbfreadRecords(const QString& path)
{
    return readWithDbfread(path).value(QStringLiteral("records")).toArray();
}
