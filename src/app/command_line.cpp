/*
 * Reads the argument list once: the program's own options and the Qt options are recognised, and
 * the first other argument stops the scan. The help, wrong-argument and version texts are built
 * from it. The rest readies a desktop data directory. prepareDataDir copies the installed help
 * file there and keeps the copy's SHA-256 in a hidden record file beside it. It compares that
 * record with the file present to decide whether to replace the file or leave it.
 */
#include "app/command_line.h"
#include "app/form_help.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>

namespace {

// The options of QGuiApplication, QApplication and the X11 platform that take a value,
// and those that take none. Qt accepts each with one dash or two.
const QStringList QtValueOptions = {
    QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),     QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
    QStringLiteral("qwindowicon"), QStringLiteral("icon"),              QStringLiteral("qwindowtitle"),
    QStringLiteral("title"),      QStringLiteral("session"),            QStringLiteral("display"),
    QStringLiteral("name"),       QStringLiteral("style"),              QStringLiteral("stylesheet"),
    QStringLiteral("im"),         QStringLiteral("inputstyle"),         QStringLiteral("visual"),
    QStringLiteral("ncols"),      QStringLiteral("fn"),                 QStringLiteral("font"),
    QStringLiteral("bg"),         QStringLiteral("background"),         QStringLiteral("fg"),
    QStringLiteral("foreground"), QStringLiteral("btn"),                QStringLiteral("button"),
    QStringLiteral("qmljsdebugger")};
const QStringList QtFlagOptions = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("cmap"),
                                   QStringLiteral("testability")};

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // Index 0 is the program name. The loop stops as soon as `wrong` is set, so only the first
    // offending argument is kept.
    for (qsizetype i = 1; i < arguments.size() && line.wrong.isEmpty(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            line.help = true;
            continue;
        }
        if (a == QLatin1String("-v") || a == QLatin1String("--version")) {
            line.version = true;
            continue;
        }
        if (a == QLatin1String("--desktop")) {
            line.desktop = true;
            continue;
        }
        // A Qt option: -name or --name, its value as the next argument or after '='.
        const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        // The name without any "=value", so "--platform=xcb" is looked up as "platform".
        const QString bare = name.section(QLatin1Char('='), 0, 0);
        // A flag is matched on the whole name, so "-reverse=1" is not a flag; it falls through to
        // the value options and then to `wrong`.
        if (a.startsWith(QLatin1Char('-')) && QtFlagOptions.contains(name))
            continue;
        if (a.startsWith(QLatin1Char('-')) && QtValueOptions.contains(bare)) {
            const bool inline_ = name.contains(QLatin1Char('='));
            // A value option given last with no "=" has no value. It skips this block and becomes
            // `wrong`.
            if (inline_ || i + 1 < arguments.size()) {
                // The next argument is taken as the value whatever it looks like, even one
                // beginning with '-'.
                const QString value = inline_ ? name.section(QLatin1Char('='), 1) : arguments.at(++i);
                if (bare == QLatin1String("platform"))
                    line.platform = value;
                else if (bare == QLatin1String("display"))
                    line.display = value;
                continue;
            }
        }
        line.wrong = a;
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
               "Help_lentar_3dm.rtf (without one there the installed help file is shown).\n"
               "The configuration is $XDG_CONFIG_HOME/Kovrel/Lentar-1-2.conf.\n")
        .arg(programName, desktopDataDir());
}

QString wrongArgumentText(const QString& programName, const QString& wrong)
{
    // A leading dash picks the "unknown option" wording; anything else is an unexpected argument.
    const bool option = wrong.startsWith(QLatin1Char('-'));
    return QStringLiteral("%1: %2 %3\n\n")
               .arg(programName, option ? QStringLiteral("unknown option or option without its value:")
                                        : QStringLiteral("unexpected argument:"),
                    wrong)
        + helpText(programName);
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

namespace {

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The whole of a regular file; nothing for anything else (or a file too large to be
// a help file).
std::optional<QByteArray> regularFileBytes(const QString& path)
{
    const QFileInfo info(path);
    QFile file(path);
    // QFileInfo::isFile follows symlinks, so a link to a regular file is read through.
    // Directories, dangling links, unreadable files and files over MaxHelpFileBytes give nullopt.
    if (!info.isFile() || info.size() > MaxHelpFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit, so a failed or short write leaves the old
    // contents in place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

QString prepareDataDir(const QString& dataDir, const QString& installedHelpFile)
{
    if (!QDir().mkpath(dataDir))
        return QStringLiteral("не удалось создать каталог");
    // With no installed help file there is nothing to copy, and that still counts as success.
    const std::optional<QByteArray> installed = regularFileBytes(installedHelpFile);
    if (!installed)
        return {};
    const QString target = QDir(dataDir).filePath(QLatin1String(HelpFileName));
    // The checksum of the copy the program put there, to tell it from one the plant
    // changed or replaced: only the program's own copy gives way to another manual.
    const QString record = QDir(dataDir).filePath(QStringLiteral(".%1.installed").arg(QLatin1String(HelpFileName)));
    const QByteArray installedSum = sha256Hex(*installed);
    // exists() follows links, so a dangling symlink is caught by isSymLink. Without that check it
    // would be overwritten as if no file were there.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        const std::optional<QByteArray> present = regularFileBytes(target);
        const QByteArray presentSum = present ? sha256Hex(*present) : QByteArray();
        const std::optional<QByteArray> recorded = regularFileBytes(record);
        // The target already equals the installed file. Only the record is brought up to date; a
        // missing record is nullopt and differs, so it gets written.
        if (presentSum == installedSum) {
            if (recorded != installedSum)
                writeWhole(record, installedSum);
            return {};
        }
        // The file is replaced only when it is readable and matches the recorded sum. For example,
        // with record A, target A and installed B, it is replaced with B. With target C, or a
        // directory in its place, it is kept.
        if (!present || recorded != presentSum)
            return {};  // the plant's own help file
    }
    // The record is written only after the help file itself has been written, because the || stops
    // at the first failure.
    if (!writeWhole(target, *installed) || !writeWhole(record, installedSum))
        return QStringLiteral("не удалось скопировать в него файл справки %1").arg(installedHelpFile);
    return {};
}

QString installedHelpFile(const QString& programDir)
{
    // The path is relative to the program's directory, so /usr/bin gives /usr/bin/../share/lentar/
    // followed by the help file name.
    return QDir(programDir).filePath(QStringLiteral("../share/lentar/") + QLatin1String(HelpFileName));
}
