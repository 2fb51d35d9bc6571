// The per-user data directory of a desktop start after a package update: the newer help
// file replaces the copy, however late the operator first started the older version.
#include "app/command_line.h"
#include "app/form_help.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utime.h>

namespace {

void writeFile(const QString& path, const QByteArray& text, time_t modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    const utimbuf times{modified, modified};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(DesktopDataDir, UpdatedHelpFileReplacesACopyMadeAfterTheUpdateWasBuilt)
{
    QTemporaryDir dir;
    const QString installed = dir.filePath("share/lentar/Help_lentar_3dm.rtf");
    QDir().mkpath(QFileInfo(installed).path());
    const QString data = dir.filePath("home/.local/share/Kovrel/Lentar-1-2");
    const QString copy = QDir(data).filePath(HelpFileName);

    // Version 1's package dates its help file at 1 000 000 s; the operator starts it today.
    writeFile(installed, "{\\rtf1 v1}", 1000000);
    ASSERT_EQ(prepareDataDir(data, installed), "");
    ASSERT_EQ(readFile(copy), "{\\rtf1 v1}");

    // Version 2 was built later than version 1 but long before today's first start.
    writeFile(installed, "{\\rtf1 v2}", 2000000);
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(readFile(copy), "{\\rtf1 v2}");

    // Started again without an update: the copy is left alone.
    const QDateTime copied = QFileInfo(copy).lastModified();
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(QFileInfo(copy).lastModified(), copied);
}
