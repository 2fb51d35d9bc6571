// The program's options and the per-user data directory of a desktop start.
#include "app/application.h"
#include "app/command_line.h"
#include "app/form_help.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utime.h>

TEST(CommandLine, OwnOptionsAndQtsLeftAlone)
{
    const CommandLine plain = parseCommandLine({"lentar", "-platform", "offscreen"});
    EXPECT_FALSE(plain.help || plain.version || plain.desktop);
    EXPECT_TRUE(plain.wrong.isEmpty());
    EXPECT_TRUE(parseCommandLine({"lentar", "--help"}).help);
    EXPECT_TRUE(parseCommandLine({"lentar", "-h"}).help);
    EXPECT_TRUE(parseCommandLine({"lentar", "--version"}).version);
    EXPECT_TRUE(parseCommandLine({"lentar", "--desktop"}).desktop);
    EXPECT_TRUE(parseCommandLine({"lentar", "--platform", "offscreen", "-style=Fusion", "-reverse", "--desktop"})
                    .wrong.isEmpty());
    // Where the window is to go, for the message when it cannot open.
    const CommandLine display = parseCommandLine({"lentar", "-platform", "xcb", "--display=:5"});
    EXPECT_EQ(display.platform, "xcb");
    EXPECT_EQ(display.display, ":5");
    EXPECT_EQ(parseCommandLine({"lentar", "--platform=wayland"}).platform, "wayland");
    EXPECT_TRUE(helpText("lentar").contains("--desktop"));
    EXPECT_EQ(versionText(), "lentar 1.1\n");
}

// The per-user data directory gets the installed help file, and a new one with an
// upgrade, as long as its copy is the one the program put there; a help file the plant
// changed or replaced is never overwritten, whatever its age.
// An argument that is neither the program's nor Qt's is refused before Qt starts.
TEST(CommandLine, WrongArguments)
{
    for (const QStringList& line : {QStringList{"lentar", "--bogus"}, QStringList{"lentar", "-x", "--help"},
                                    QStringList{"lentar", "-platform"}, QStringList{"lentar", "Setting.DBF"}})
        EXPECT_EQ(parseCommandLine(line).wrong, line.at(1)) << line.join(' ').toStdString();
    const QString text = wrongArgumentText("lentar", "--bogus");
    EXPECT_TRUE(text.startsWith("lentar: unknown option or option without its value: --bogus\n"));
    EXPECT_TRUE(text.contains("Usage: lentar"));
}

TEST(CommandLine, DataDirectoryGetsTheInstalledHelpFileAndKeepsThePlantsOwn)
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
    const QString data = dir.filePath("home/.local/share/Kovrel/Lentar-1-2");
    const QString copy = QDir(data).filePath(HelpFileName);

    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 v1}");

    write(installed, "{\\rtf1 v2}");  // an upgrade brings another manual
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 v2}");

    write(copy, "{\\rtf1 the plant's own}");
    setAge(copy, 1000000);  // and older than any installed file
    write(installed, "{\\rtf1 v3}");
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 the plant's own}");

    // Deleted by the plant: the installed one again, and upgraded with it.
    QFile::remove(copy);
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 v3}");
    write(installed, "{\\rtf1 v4}");
    EXPECT_EQ(prepareDataDir(data, installed), "");
    EXPECT_EQ(read(copy), "{\\rtf1 v4}");

    // Without an installed help file the directory is still made ready.
    EXPECT_EQ(prepareDataDir(dir.filePath("other"), dir.filePath("missing.rtf")), "");
    EXPECT_TRUE(QFileInfo(dir.filePath("other")).isDir());
}

// The window class the desktop sees is the plain name its desktop entry expects, and
// no display name is added to the windows' captions.
TEST(CommandLine, ApplicationIdentityMatchesTheDesktopEntry)
{
    const QString name = QCoreApplication::applicationName();
    setApplicationIdentity();
    QFile entry(QStringLiteral(LENTAR_SOURCE_DIR "/assets/ru.kovrel.Lentar3DM.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("\nStartupWMClass=" + QCoreApplication::applicationName().toUtf8() + "\n"));
    EXPECT_EQ(QCoreApplication::applicationName(), "lentar");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "lentar");  // none of its own
    EXPECT_EQ(QGuiApplication::desktopFileName(), "ru.kovrel.Lentar3DM");
    QCoreApplication::setApplicationName(name);
}
