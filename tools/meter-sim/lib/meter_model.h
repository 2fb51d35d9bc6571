#pragma once
// The meter itself, without any line: answers one complete request frame the way a
// meter of the family does, and applies the writes to its state. Thread-safe: a test
// may read or change the state while a server thread calls respond().
#include "meter_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <functional>
#include "pi_mutex.h"
#include <mutex>

// Where the meter takes time from. Tests replace it to make the clock and the
// operating-time counter deterministic.
struct MeterClock {
    std::function<QDateTime()> localNow;      // the machine's local wall-clock time
    std::function<std::int64_t()> monotonicMs;  // never jumps; drives the operating counter
    static MeterClock system();
};

// A write the meter acknowledges as usual but stores otherwise, as a failing memory
// would: the old value stays, or the value stored differs from the one sent in one bit.
struct StoreFault {
    bool keepOld = false;
    int flipByte = -1;  // >= 0: this data byte of the request is stored with...
    int flipBit = 0;    // ...this bit changed
};

// One clock write the meter took: the machine's local wall-clock time at which the
// request's last byte arrived, and the time it was given (which the meter's clock
// showed at that instant).
struct ClockWriteArrival {
    QDateTime arrived;            // local, to the millisecond
    QDateTime written;            // local, whole seconds
    std::uint32_t number = 0;     // the meter's factory number then
    std::int64_t offsetMs() const { return arrived.msecsTo(written); }
};

class MeterModel {
public:
    explicit MeterModel(const MeterState& initial = defaultMeterState(), MeterClock clock = MeterClock::system());

    // The reply to one complete request frame (code, length byte, payload, checksum):
    // a reply frame, an acknowledgement, or a five-byte refusal. Never empty.
    // A write under `storeFault` is answered as an honest one would be; what it stores
    // is changed (a changed value the meter would refuse is not stored at all).
    QByteArray respond(const QByteArray& request, const StoreFault& storeFault = {});

    // A snapshot; operatingSeconds is the counter as of now.
    MeterState state() const;
    // Replaces the whole state, as if another meter were plugged in: the operating
    // counter goes on from the given value and any open write sequence is closed.
    void setState(const MeterState& state);
    // Changes the state in place under the lock.
    void modify(const std::function<void(MeterState&)>& change);
    // The meter's clock now (local wall time plus its offset), as a local date-time.
    QDateTime meterTime() const;
    // True while writes are allowed: a correct access password opened the current
    // sequence of write requests.
    bool accessGranted() const;
    // The clock writes taken so far, oldest first (at most the last thousand).
    QList<ClockWriteArrival> clockWrites() const;

private:
    QByteArray applyWrite(std::uint8_t code, const QByteArray& payload);
    QByteArray applyFaultyWrite(std::uint8_t code, const QByteArray& payload, const StoreFault& fault);
    QByteArray readReply(std::uint8_t code, const QByteArray& payload);
    QByteArray writeClock(const QByteArray& payload);
    QByteArray writeSchedule(const QByteArray& payload);
    std::int64_t naiveNowMs() const;
    std::uint32_t operatingNow() const;
    QDateTime meterTimeLocked() const;

    mutable PiMutex mutex_;
    MeterClock clock_;
    MeterState state_;
    std::int64_t operatingSince_ = 0;  // monotonic time at which state_.operatingSeconds held
    bool access_ = false;
    std::uint16_t lastCounterLow_ = 0;  // as of the last counters reply
    QList<ClockWriteArrival> clockWrites_;
};
