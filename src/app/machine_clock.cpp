/*
 * Sets the system clock, and decides whether only root could have chosen the configuration file.
 * It does so by walking from the file's resolved path up to the root directory and checking each
 * entry's owner and mode.
 */
#include "app/machine_clock.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

bool setMachineClock(const QDateTime& local)
{
    if (!local.isValid())
        return false;
    const qint64 ms = local.toMSecsSinceEpoch();
    timespec when{};
    // Splits the epoch milliseconds: 1234 ms gives tv_sec 1 and tv_nsec 234000000.
    when.tv_sec = time_t(ms / 1000);
    when.tv_nsec = long(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &when) == 0;
}

bool onlyRootChoosesTheServer(uid_t realUser, uid_t effectiveUser, const std::vector<PathOwner>& path)
{
    if (realUser != 0 || effectiveUser != 0 || path.empty())
        return false;
    for (const PathOwner& entry : path)
        if (entry.owner != 0 || (entry.mode & (S_IWGRP | S_IWOTH)) != 0)
            return false;
    return true;
}

bool onlyRootChoosesTheServer(const QString& configFile)
{
    const QString canonical = QFileInfo(configFile).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    std::vector<PathOwner> path;
    // Each step takes the parent path, so /etc/app/x.conf is followed by /etc/app, /etc and then
    // /, which ends the walk. Any entry that lstat cannot read makes the answer false.
    for (QString entry = canonical;; entry = QFileInfo(entry).path()) {
        struct stat info {};
        if (lstat(QFile::encodeName(entry).constData(), &info) != 0)
            return false;
        path.push_back({info.st_uid, info.st_mode});
        if (entry == QDir::rootPath())
            break;
    }
    return onlyRootChoosesTheServer(getuid(), geteuid(), path);
}
