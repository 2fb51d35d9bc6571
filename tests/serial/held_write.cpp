/*
 * Replaces the C library's write() for the whole process: every call goes straight to the kernel,
 * and a call that wrote bytes to the one descriptor HeldWrites registered then sleeps the set time
 * before returning. The constructor finds that descriptor among /proc/self/fd links and registers
 * it; the destructor clears it.
 */
#include "held_write.h"
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {
std::atomic<int> heldFd{-1};
std::atomic<int> heldMs{0};
}  // namespace

HeldWrites::HeldWrites(const QString& path, int ms)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        // When no link matches, fd_ stays -1 and no write is held; when several match, the last
        // one listed wins.
        if (QFileInfo(fds.filePath(name)).symLinkTarget() == path)
            fd_ = name.toInt();
    }
    // The time is stored before the descriptor, so a writer that loads the new descriptor also
    // sees its time.
    heldMs = ms;
    heldFd = fd_;
}

HeldWrites::~HeldWrites()
{
    heldFd = -1;
}

// Takes the place of the C library's write() for the whole program.
extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    const auto written = ssize_t(::syscall(SYS_write, fd, bytes, count));
    if (written > 0 && fd == heldFd.load()) {
        // nanosleep may change errno, so it is restored to what the write left.
        const int savedErrno = errno;
        const int ms = heldMs.load();
        // For example, 1500 ms gives 1 s and 500000000 ns.
        const timespec hold{ms / 1000, long(ms % 1000) * 1000000};
        ::nanosleep(&hold, nullptr);
        errno = savedErrno;
    }
    return written;
}
