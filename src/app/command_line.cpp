#include "app/command_line.h"
#include "app/form_help.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& a : arguments.mid(1)) {
        if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            line.help = true;
        else if (a == QLatin1String("-v") || a == QLatin1String("--version"))
            line.version = true;
        else if (a == QLatin1String("--desktop"))
            line.desktop = true;
    }
    return line;
}

QString helpText(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 [--desktop] [Qt options]\n"
               "Программирование Коврел 480 (ЛЕНТАР-3ДМ): programs and checks ЛЕНТАР-3ДМ meters on a serial port.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Show this help and exit.\n"
               "  -v, --version  Show the version and exit.\n"
               "  --desktop      Work in the per-user data directory (%2),\n"
               "                 as when started from the desktop menu.\n"
               "\n"
               "Without --desktop the program works in the current directory: it holds the local\n"
               "settings log Setting.DBF, the marker file SettingSql.kvr and the help file\n"
               "Help_lentar_3dm.rtf. The configuration is $XDG_CONFIG_HOME/Kovrel/Lentar-1-2.conf.\n")
        .arg(programName, desktopDataDir());
}

QString versionText()
{
    return QStringLiteral("lentar %1\n").arg(QStringLiteral(LENTAR_VERSION));
}

QString desktopDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Kovrel/Lentar-1-2"));
}

QString prepareDataDir(const QString& dataDir, const QString& installedHelpFile)
{
    if (!QDir().mkpath(dataDir))
        return QStringLiteral("не удалось создать каталог");
    const QFileInfo installed(installedHelpFile);
    const QString target = QDir(dataDir).filePath(QLatin1String(HelpFileName));
    const QFileInfo present(target);
    if (!installed.isFile() || (present.exists() && present.lastModified() >= installed.lastModified()))
        return {};
    QFile::remove(target);
    if (!QFile::copy(installed.filePath(), target))
        return QStringLiteral("не удалось скопировать в него файл справки %1").arg(installed.filePath());
    // The copy carries the installed file's time, not the time it was made: the help file
    // of a later package (dated when that package was built) is then newer than the copy
    // even when the operator first started the program after that date.
    QFile copy(target);
    if (copy.open(QIODevice::Append))
        copy.setFileTime(installed.lastModified(), QFileDevice::FileModificationTime);
    return {};
}

QString installedHelpFile(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("../share/lentar/") + QLatin1String(HelpFileName));
}
