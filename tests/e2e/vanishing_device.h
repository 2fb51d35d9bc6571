#pragma once
// A port's device that goes away without a hang-up, as some adapters do when pulled:
// reads, writes and line settings fail from then on, and the port's watcher is told
// nothing. The port's descriptor is made one of a pseudo-terminal whose other side is
// already gone; the device it was is no longer watched through it.
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// The descriptors this process holds open on the device behind `path` (a link is
// followed).
inline QSet<int> descriptorsOn(const QString& path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    QSet<int> found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(name)).symLinkTarget() == device)
            found.insert(name.toInt());
    }
    return found;
}

// Makes descriptor `fd` refer to a terminal whose other side has gone; false when no
// such terminal could be made.
inline bool vanishWithoutHangUp(int fd)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    const char* name = ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    const int gone = name ? ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    ::close(master);  // the other side goes: the terminal is hung up
    if (gone < 0)
        return false;
    const bool replaced = ::dup3(gone, fd, O_CLOEXEC) == fd;
    ::close(gone);
    return replaced;
}
