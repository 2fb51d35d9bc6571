#pragma once
// Every write() and read() of the serial tests passes through here, so a test can watch
// the writes to one device as the port makes them: hold the writer once its bytes are
// out, note the parity each byte was written with, or hold a reader of a timer. Other
// calls go straight on.
#include <QByteArray>
#include <QString>

// The descriptor this process has open on `path` (the port's device), or -1.
int descriptorOpenOn(const QString& path);

// Holds whoever writes to the port's device `ms` after each write, as if its thread had
// been preempted the moment its write returned: what it does next comes that much
// later, made certain rather than left to the scheduler.
class HeldWrites {
public:
    HeldWrites(const QString& path, int ms);
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    bool armed() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Holds whoever reads one of this process's timer descriptors `ms` before the read, as
// if its thread had been preempted just then: a timer armed again meanwhile expires
// before that read.
class HeldTimerReads {
public:
    explicit HeldTimerReads(int ms);
    ~HeldTimerReads();
    HeldTimerReads(const HeldTimerReads&) = delete;
    HeldTimerReads& operator=(const HeldTimerReads&) = delete;
};

// Notes the mark or space parity in force on the port's device as each byte is written
// to it: M mark, S space, N neither. A parity change reaches the line only after the bytes queued before
// it (the port drains them first), so this is the parity each byte has on the line,
// however late the other end of a busy machine reads it.
class WrittenParities {
public:
    explicit WrittenParities(const QString& path);
    ~WrittenParities();
    WrittenParities(const WrittenParities&) = delete;
    WrittenParities& operator=(const WrittenParities&) = delete;
    bool armed() const { return fd_ >= 0; }
    QByteArray letters() const;

private:
    int fd_ = -1;
};
