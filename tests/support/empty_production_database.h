#pragma once
// An empty production database (the schema, no rows) in SQLite, for tests that run
// the window in production-database mode without a server: the `[Database]` group
// that points at it, to append to a test's configuration.
#include "records/sql_schema.h"
#include <QDir>
#include <gtest/gtest.h>

inline QByteArray emptyProductionDatabase(const QDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("duzezerezudu.sqlite"));
    SqlSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.name = path;
    SqlConnection db(settings);
    const DbStatus created = createProductionSchema(db);
    EXPECT_TRUE(created.ok()) << created.error().toStdString();
    return "\n[Database]\nDriver=QSQLITE\nName=" + path.toUtf8() + "\n";
}
