#pragma once
// What to say when the configured Qt SQL driver is not installed: the Debian package
// that brings it, and, for a program run from its build tree, the source tree's script
// that installs everything the build needs. A workstation installed from packages has no
// source tree, so the script is named only where it exists.
#include <QString>

// The Debian package of a Qt SQL driver ("QODBC" -> "libqt6sql6-odbc"); empty when the
// driver is not one Debian ships.
QString sqlDriverPackage(const QString& driver);

// scripts/install-deps.sh of the source tree when programDir lies inside a CMake build
// tree (a CMakeCache.txt in it or above it) whose source tree has that script; else empty.
QString buildTreeInstallScript(const QString& programDir);

// The message for a driver that is not installed; installScript as above, may be empty.
QString missingDriverMessage(const QString& driver, const QString& installScript);
