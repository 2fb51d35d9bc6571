#pragma once
// A test client on the slave side of the virtual meter's pseudo-terminal, sending the
// way the workstation does: the function code with mark parity, then the rest with
// space parity after the first byte has left.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

class PtyClient {
public:
    explicit PtyClient(const QString& path, speed_t speed = B4800)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        t.c_cflag |= CREAD | CLOCAL | PARENB | CMSPAR;
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~PtyClient() { close(); }
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void setMark(bool mark)
    {
        termios t{};
        tcgetattr(fd_, &t);
        t.c_cflag |= PARENB | CMSPAR;
        if (mark)
            t.c_cflag |= PARODD;
        else
            t.c_cflag &= ~PARODD;
        tcsetattr(fd_, TCSADRAIN, &t);
    }

    void write(const QByteArray& bytes)
    {
        if (!bytes.isEmpty())
            [[maybe_unused]] const auto n = ::write(fd_, bytes.constData(), size_t(bytes.size()));
        tcdrain(fd_);
    }

    void sendRequest(const QByteArray& frame)
    {
        setMark(true);
        write(frame.left(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // as the workstation does
        setMark(false);
        write(frame.mid(1));
    }

    // Everything that arrives within `ms`.
    QByteArray readFor(int ms) { return readUntil(ms, false); }

    // The first bytes to arrive, as one read gets them.
    QByteArray readBatch(int timeoutMs)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buffer[512];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

    // One reply frame, complete by its length byte, or what came before the time-out.
    QByteArray readReply(int timeoutMs = 1000) { return readUntil(timeoutMs, true); }

    QByteArray exchange(const QByteArray& request, int timeoutMs = 1000)
    {
        sendRequest(request);
        return readReply(timeoutMs);
    }

private:
    QByteArray readUntil(int ms, bool stopAtFrame)
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (stopAtFrame && got.size() >= 2 && got.size() >= static_cast<std::uint8_t>(got[1]) + 2)
                return got;
            const qint64 left = ms - clock.elapsed();
            if (left <= 0)
                return got;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }

    int fd_ = -1;
};
