#pragma once
// The program's own command-line options and the options Qt takes (-platform, -style,
// ...), which are left to it. Anything else is refused before Qt starts, so a typing
// error gets the usage instead of a window (or, without a display, Qt's abort).
#include <QString>
#include <QStringList>

struct CommandLine {
    bool help = false;
    bool version = false;
    // Started from the desktop menu: work in the per-user data directory instead of
    // the directory the menu happened to start in.
    bool desktop = false;
    // The first argument that is neither the program's nor Qt's, or a Qt option
    // without its value; empty when the line is sound.
    QString wrong;
    // The values of Qt's -platform and -display, when given: what a failure to open
    // the window names.
    QString platform;
    QString display;
};

CommandLine parseCommandLine(const QStringList& arguments);
QString helpText(const QString& programName);
// What to print on the standard error for a line with `wrong` in it.
QString wrongArgumentText(const QString& programName, const QString& wrong);
QString versionText();

// The per-user data directory of a desktop start: $XDG_DATA_HOME/Kovrel/Lentar-1-2
// (default ~/.local/share/Kovrel/Lentar-1-2).
QString desktopDataDir();

// Makes `dataDir` ready to work in: creates it and puts a copy of the installed help
// file there when it has none, or replaces the copy it put there before when the
// installed file has changed since (an upgrade). A help file the plant changed or put
// there itself is kept. An empty result on success, otherwise what failed.
QString prepareDataDir(const QString& dataDir, const QString& installedHelpFile);

// The help file as installed beside the program: <prefix>/share/lentar/.
QString installedHelpFile(const QString& programDir);
