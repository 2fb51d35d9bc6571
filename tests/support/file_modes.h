#pragma once
// File modes in tests: the umask set for a while, and the permission bits of a file.
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

// The process's umask, for as long as the object lives: file modes under the usual 022.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// The permission bits of `path` (of the link itself for a link), -1 when it is missing.
inline int fileMode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
