/*
 * Creates the pseudo-terminal a simulated meter talks through, publishes its slave under a chosen
 * link path, and reads the line settings back from the master. Opening configures raw 4800-baud
 * space parity on the master and then takes the meter's own descriptor on the slave, and both
 * descriptors end up in the PtyEnd. The parity and speed queries read the master's current
 * termios. After each client close, that held slave descriptor is used to clear leftovers, and
 * closing releases both descriptors. Failures that are reported build their message from errno at
 * the point of failure.
 */
#include "pty_line.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno directly, so it has to be called straight after the failing call, before anything
// else can change errno.
QString systemError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

bool openMeterPty(PtyEnd& pty, QString* error)
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError("posix_openpt");
        return false;
    }
    char name[128];
    // The slave must be granted and unlocked before it can be opened below; any failure here
    // closes the master so the descriptor does not leak.
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        if (error)
            *error = systemError("grantpt/unlockpt/ptsname");
        ::close(fd);
        return false;
    }
    // Settings made on the master apply to the slave's terminal.
    termios t{};
    // If the attributes cannot be read, the line keeps its defaults and opening still succeeds; a
    // failing tcsetattr is not reported either.
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        // CMSPAR with PARODD cleared selects space parity; markParityInForce later looks for
        // PARODD being switched on.
        t.c_cflag |= CREAD | CLOCAL | CMSPAR;
        t.c_cflag &= ~PARODD;
        cfsetispeed(&t, B4800);
        cfsetospeed(&t, B4800);
        tcsetattr(fd, TCSANOW, &t);
    }
    const int held = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) {
        if (error)
            *error = systemError("open the slave");
        ::close(fd);
        return false;
    }
    pty.master = fd;
    pty.heldSlave = held;
    pty.slavePath = QString::fromLocal8Bit(name);
    return true;
}

bool publishLink(const QString& link, const QString& target, QString* error)
{
    const QByteArray path = QFile::encodeName(link);
    const QFileInfo existing(link);
    // Only a symbolic link is removed; if that unlink fails, the symlink call below fails and
    // reports the error.
    if (existing.isSymLink()) {
        ::unlink(path.constData());
    } else if (existing.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(link);
        return false;
    }
    if (::symlink(QFile::encodeName(target).constData(), path.constData()) != 0) {
        if (error)
            *error = QStringLiteral("symlink %1: %2").arg(link, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void withdrawLink(const QString& link, const QString& target)
{
    // A link that now points somewhere else is left in place.
    if (QFileInfo(link).isSymLink() && QFile::symLinkTarget(link) == target)
        ::unlink(QFile::encodeName(link).constData());
}

bool markParityInForce(int master)
{
    termios t{};
    if (tcgetattr(master, &t) != 0)
        return false;
    // Both bits are needed, because CMSPAR alone with PARODD clear is the space parity set at
    // open; a terminal that cannot be read counts as space.
    return (t.c_cflag & CMSPAR) && (t.c_cflag & PARODD);
}

int lineBaud(int master)
{
    termios t{};
    if (tcgetattr(master, &t) != 0)
        return 0;
    // Only these standard rates are mapped; any other speed gives 0, which byteTimeUs turns into
    // no per-byte delay.
    switch (cfgetospeed(&t)) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

void resetAfterClientClose(const PtyEnd& pty)
{
    ::ioctl(pty.heldSlave, TIOCNXCL);
    // TCIFLUSH on the slave discards the meter's answer bytes that are still queued for a client
    // that will not read them.
    tcflush(pty.heldSlave, TCIFLUSH);
}

void closeMeterPty(PtyEnd& pty)
{
    if (pty.heldSlave >= 0)
        ::close(pty.heldSlave);
    if (pty.master >= 0)
        ::close(pty.master);
    // Resetting both descriptors to -1 makes a second call close nothing.
    pty.heldSlave = pty.master = -1;
}
