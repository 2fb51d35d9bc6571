#include "watched_writes.h"
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {
std::atomic<int> heldFd{-1};
std::atomic<int> heldMs{0};
std::atomic<int> notedFd{-1};
std::atomic<int> timerReadHoldMs{0};
std::mutex notedMutex;
QByteArray noted;

// A pseudo-terminal keeps CMSPAR and PARODD, and clears PARENB.
char parityLetter(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0 || !(t.c_cflag & CMSPAR))
        return 'N';
    return (t.c_cflag & PARODD) ? 'M' : 'S';
}
}  // namespace

int descriptorOpenOn(const QString& path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(name)).symLinkTarget() == path)
            return name.toInt();
    }
    return -1;
}

HeldWrites::HeldWrites(const QString& path, int ms) : fd_(descriptorOpenOn(path))
{
    heldMs = ms;
    heldFd = fd_;
}

HeldWrites::~HeldWrites()
{
    heldFd = -1;
}

HeldTimerReads::HeldTimerReads(int ms)
{
    timerReadHoldMs = ms;
}

HeldTimerReads::~HeldTimerReads()
{
    timerReadHoldMs = 0;
}

WrittenParities::WrittenParities(const QString& path) : fd_(descriptorOpenOn(path))
{
    {
        std::lock_guard lock(notedMutex);
        noted.clear();
    }
    notedFd = fd_;
}

WrittenParities::~WrittenParities()
{
    notedFd = -1;
}

QByteArray WrittenParities::letters() const
{
    std::lock_guard lock(notedMutex);
    return noted;
}

// Takes the place of the C library's write() for the whole program.
extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    // The letters are noted before the bytes go, so whoever has read them finds them
    // noted; those of bytes that did not go are taken off again.
    const bool noting = fd == notedFd.load();
    if (noting) {
        std::lock_guard lock(notedMutex);
        noted.append(QByteArray(qsizetype(count), parityLetter(fd)));
    }
    const auto written = ssize_t(::syscall(SYS_write, fd, bytes, count));
    const int savedErrno = errno;
    if (noting && size_t(qMax<ssize_t>(written, 0)) < count) {
        std::lock_guard lock(notedMutex);
        noted.chop(qsizetype(count) - qMax<ssize_t>(written, 0));
    }
    if (written > 0 && fd == heldFd.load()) {
        const int ms = heldMs.load();
        const timespec hold{ms / 1000, long(ms % 1000) * 1000000};
        ::nanosleep(&hold, nullptr);
    }
    errno = savedErrno;
    return written;
}

namespace {
bool isTimerDescriptor(int fd)
{
    char target[64] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    return n > 0 && QByteArray(target, int(n)) == "anon_inode:[timerfd]";
}
}  // namespace

// Takes the place of the C library's read() for the whole program.
extern "C" ssize_t read(int fd, void* bytes, size_t count)
{
    const int ms = timerReadHoldMs.load();
    if (ms > 0 && isTimerDescriptor(fd)) {
        const timespec hold{ms / 1000, long(ms % 1000) * 1000000};
        ::nanosleep(&hold, nullptr);
    }
    return ssize_t(::syscall(SYS_read, fd, bytes, count));
}
