#pragma once
// Setting.DBF around a test window: rows prepared before start-up through the log's own
// append, and the file read back with an independent dBase reader.
#include "../records/dbf_reader.h"
#include "records/local_log.h"
#include "window_fixture.h"
#include <QFile>

inline QString settingPath(const WindowFixture& f)
{
    return SettingTable::inDirectory(f.dir.path()).path();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A row as a finished write of meter `number` at `at` leaves it: readings only.
inline LocalWriteInput loggedWrite(qint64 number, const QDateTime& at)
{
    LocalWriteInput in;
    in.number = number;
    in.version = QStringLiteral("2.1");
    in.currentTexts = {QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("3")};
    in.now = at;
    return in;
}

inline void appendRow(const WindowFixture& f, const LocalWriteInput& in)
{
    const LocalLogResult result = LogWriteLocal(SettingTable::inDirectory(f.dir.path()), in);
    ASSERT_EQ(result.outcome, LocalLogResult::Outcome::Logged) << result.message.toStdString();
}
