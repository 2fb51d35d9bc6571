// lentar-minimal-poller: the floor the program's polling is measured against. It does
// only what the meter protocol needs for the poll cycle, with plain system calls and
// no event loop: mark parity, the function code, drain, the 10 ms pause, space parity,
// the rest of the request, drain, read the reply until it is whole (or the 200 ms
// time-out), then the 50 ms send interval, and the next step of the cycle.
//
// Usage: lentar-minimal-poller DEVICE SECONDS
// Prints the number of exchanges and of time-outs on standard output.
#include "link/exchange_engine.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void sleepMs(int ms)
{
    timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool setParity(int fd, bool mark)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    tio.c_cflag |= PARENB | CMSPAR;
    if (mark)
        tio.c_cflag |= PARODD;
    else
        tio.c_cflag &= ~tcflag_t(PARODD);
    return tcsetattr(fd, TCSADRAIN, &tio) == 0;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return tcdrain(fd) == 0;
}

// Reads until the reply is whole: code, length byte and that many bytes after it.
bool readReply(int fd, int timeoutMs)
{
    std::vector<unsigned char> reply;
    const double deadline = nowMs() + timeoutMs;
    for (;;) {
        if (reply.size() >= 2 && reply.size() >= size_t(reply[1]) + 2)
            return true;
        const int left = int(deadline - nowMs());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            continue;
        unsigned char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            reply.insert(reply.end(), buffer, buffer + n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lentar-minimal-poller DEVICE SECONDS\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B4800);
    cfsetospeed(&tio, B4800);
    tio.c_cflag |= CLOCAL | CREAD | PARENB | CMSPAR;
    tcsetattr(fd, TCSANOW, &tio);

    std::vector<QByteArray> requests;
    for (int step = 0; step < ExchangeEngine::PollSteps; ++step)
        requests.push_back(pollRequest(step));

    const double end = nowMs() + 1000.0 * std::atof(argv[2]);
    long exchanges = 0;
    long timeouts = 0;
    for (size_t step = 0; nowMs() < end; step = (step + 1) % requests.size()) {
        const QByteArray& request = requests[step];
        tcflush(fd, TCIFLUSH);
        setParity(fd, true);
        writeAll(fd, request.constData(), 1);
        sleepMs(ExchangeEngine::ParityPauseMs);
        setParity(fd, false);
        writeAll(fd, request.constData() + 1, size_t(request.size() - 1));
        if (readReply(fd, ExchangeEngine::ReplyTimeoutMs))
            ++exchanges;
        else
            ++timeouts;
        sleepMs(ExchangeEngine::SendIntervalMs);
    }
    close(fd);
    std::printf("%ld exchanges, %ld time-outs\n", exchanges, timeouts);
    return 0;
}
