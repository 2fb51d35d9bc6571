// lentar-scanner-sim: a barcode scanner on a pseudo-terminal. Every line typed on standard
// input is sent as one code, followed by the chosen line end, the way a scanner on a
// serial port sends what it reads. Runs until the input ends, SIGINT or SIGTERM.
#include "pty_line.h"
#include "scanner_line.h"

#include "tool_command_line.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "lentar-scanner-sim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

enum class Sent { Done, Failed, Stopped };

// True when SIGINT or SIGTERM came within `ms` (-1: wait for it).
bool stopAwaited(int signalFd, int ms)
{
    pollfd p{signalFd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

// Writes all of `bytes`; while the terminal is full (no one reads the port) it waits
// for room, and a stop signal ends the wait at once.
Sent writeAll(int fd, const QByteArray& bytes, int signalFd)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p[2] = {{fd, POLLOUT, 0}, {signalFd, POLLIN, 0}};
            ::poll(p, 2, -1);
            if (p[1].revents & POLLIN)
                return Sent::Stopped;
            continue;
        }
        if (n < 0)
            return Sent::Failed;
        done += n;
    }
    return Sent::Done;
}

// The scanner's side of the line: 9600 baud, 8 data bits, no parity.
void setScannerLine(int master)
{
    termios t{};
    if (tcgetattr(master, &t) != 0)
        return;
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag &= ~(CMSPAR | PARODD | PARENB);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(master, TCSANOW, &t);
}

}  // namespace

int main(int argc, char** argv)
{
    sigset_t awaited;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGINT);
    sigaddset(&awaited, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lentar-scanner-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LENTAR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A virtual barcode scanner on a pseudo-terminal: every line of standard input is sent as "
        "one code followed by the line end. Codes given as arguments are sent first."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Symbolic link to create for the port."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption end(QStringLiteral("end"),
                                 QStringLiteral("Line end after each code: cr (default), lf or crlf."),
                                 QStringLiteral("END"), QStringLiteral("cr"));
    const QCommandLineOption gap(QStringLiteral("gap"),
                                 QStringLiteral("Pause between the characters of a code (default 0)."),
                                 QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({link, end, gap});
    parser.addPositionalArgument(QStringLiteral("code"), QStringLiteral("Codes to send at once."),
                                 QStringLiteral("[CODE...]"));
    parseToolCommandLine(parser, help, version);

    if (!parser.isSet(link)) {
        say(QStringLiteral("--link PATH is required"));
        return 2;
    }
    const auto lineEnd = lineEndOf(parser.value(end));
    if (!lineEnd) {
        say(QStringLiteral("--end takes cr, lf or crlf"));
        return 2;
    }
    bool gapOk = false;
    const int gapMs = parser.value(gap).toInt(&gapOk);
    if (!gapOk || gapMs < 0) {
        say(QStringLiteral("--gap takes a number of milliseconds"));
        return 2;
    }

    PtyEnd pty;
    QString error;
    if (!openMeterPty(pty, &error)) {
        say(error);
        return 1;
    }
    setScannerLine(pty.master);
    const QString linkPath = parser.value(link);
    if (!publishLink(linkPath, pty.slavePath, &error)) {
        say(error);
        closeMeterPty(pty);
        return 1;
    }
    say(QStringLiteral("scanning to %1 -> %2; type a code and Enter").arg(linkPath, pty.slavePath));

    // SIGINT and SIGTERM stay blocked and are read from here, wherever the program waits.
    const int signalFd = signalfd(-1, &awaited, SFD_CLOEXEC);
    bool stopped = false;
    const auto send = [&](const QByteArray& line) {
        const QByteArray bytes = scannerBytes(line, *lineEnd);
        Sent sent = Sent::Done;
        if (gapMs == 0 && !bytes.isEmpty())
            sent = writeAll(pty.master, bytes, signalFd);
        for (qsizetype i = 0; gapMs > 0 && i < bytes.size() && sent == Sent::Done; ++i) {
            sent = writeAll(pty.master, bytes.mid(i, 1), signalFd);
            if (sent == Sent::Done && stopAwaited(signalFd, gapMs))
                sent = Sent::Stopped;
        }
        stopped = stopped || sent == Sent::Stopped;
        return sent == Sent::Done;
    };

    int status = 0;
    for (const QString& code : parser.positionalArguments()) {
        if (!send(code.toLatin1()))
            status = stopped ? 0 : 1;
        if (stopped)
            break;
    }

    QByteArray pending;
    bool running = status == 0 && !stopped;
    while (running) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & POLLIN)
            break;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                // The input ended: a last line without its newline is still a code.
                if (!send(pending) && !stopped)
                    status = 1;
                break;
            }
            pending.append(buf, n);
            qsizetype newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                if (!send(pending.left(newline))) {
                    status = stopped ? 0 : 1;
                    running = false;
                    break;
                }
                pending.remove(0, newline + 1);
            }
        }
    }
    // Give the reader a moment to take the last code before the terminal goes; a stop
    // signal cuts it short.
    if (!stopped)
        stopAwaited(signalFd, 200);
    withdrawLink(linkPath, pty.slavePath);
    closeMeterPty(pty);
    return status;
}
