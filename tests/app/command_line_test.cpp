// The program's options and the per-user data directory of a desktop start.
#include "app/command_line.h"
#include "app/form_help.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utime.h>

TEST(CommandLine, OwnOptionsAndQtsLeftAlone)
{
    const CommandLine plain = parseCommandLine({"lentar", "-platform", "offscreen"});
    EXPECT_FALSE(plain.help || plain.version || plain.desktop);
    EXPECT_TRUE(parseCommandLine({"lentar", "--help"}).help);
    EXPECT_TRUE(parseCommandLine({"lentar", "-h"}).help);
    EXPECT_TRUE(parseCommandLine({"lentar", "--version"}).version);
    EXPECT_TRUE(parseCommandLine({"lentar", "--desktop"}).desktop);
    EXPECT_TRUE(helpText("lentar").contains("--desktop"));
    EXPECT_EQ(versionText(), "lentar 1.1\n");
}

TEST(CommandLine, DataDirectoryGetsTheInstalledHelpFileOnceAndWhenItIsNewer)
{
    QTemporaryDir dir;
    const QString installed = dir.filePath("share/lentar/Help_lentar_3dm.rtf");
    QDir().mkpath(QFileInfo(installed).path());
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto setAge = [](const QString& path, time_t seconds) {
        const utimbuf times{seconds, seconds};
        ::utime(QFile::encodeName(path).constData(), &times);
    };
    write(installed, "{\\rtf1 v1}");
    setAge(installed, 1000000);
    const QString data = dir.filePath("home/.local/share/Kovrel/Lentar-1-2");
    const QString copy = QDir(data).filePath(HelpFileName);

    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 v1}");

    write(copy, "{\\rtf1 edited by the user}");  // newer than the installed one: kept
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 edited by the user}");

    write(installed, "{\\rtf1 v2}");  // an upgrade brings a newer manual
    setAge(copy, 1000000);
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 v2}");

    // Without an installed help file the directory is still made ready.
    EXPECT_EQ(prepareDataDir(dir.filePath("other"), dir.filePath("missing.rtf")), "");
    EXPECT_TRUE(QFileInfo(dir.filePath("other")).isDir());
}
