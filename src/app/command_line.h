#pragma once
// The program's own command-line options. Everything else on the line is left to Qt
// (-platform, -style, ...).
#include <QString>
#include <QStringList>

struct CommandLine {
    bool help = false;
    bool version = false;
    // Started from the desktop menu: work in the per-user data directory instead of
    // the directory the menu happened to start in.
    bool desktop = false;
};

CommandLine parseCommandLine(const QStringList& arguments);
QString helpText(const QString& programName);
QString versionText();

// The per-user data directory of a desktop start: $XDG_DATA_HOME/Kovrel/Lentar-1-2
// (default ~/.local/share/Kovrel/Lentar-1-2).
QString desktopDataDir();

// Makes `dataDir` ready to work in: creates it and puts a copy of the installed help
// file there when it has none or an older one. An empty result on success, otherwise
// what failed.
QString prepareDataDir(const QString& dataDir, const QString& installedHelpFile);

// The help file as installed beside the program: <prefix>/share/lentar/.
QString installedHelpFile(const QString& programDir);
