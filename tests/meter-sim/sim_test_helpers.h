#pragma once
// Shared pieces of the virtual meter's tests: a clock the test moves by hand and the
// write-sequence opening a program sends before any write.
#include "link/frame.h"
#include "meter_model.h"
#include "meter_protocol.h"

#include <QDateTime>
#include <atomic>
#include <memory>

struct FakeTime {
    QDateTime local = QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58));
    std::int64_t monotonicMs = 1'000'000;

    MeterClock clock()
    {
        return {[this] { return local; }, [this] { return monotonicMs; }};
    }
    void advanceSeconds(int s)
    {
        local = local.addSecs(s);
        monotonicMs += 1000LL * s;
    }
};

inline std::uint8_t byteAt(const QByteArray& b, int i)
{
    return static_cast<std::uint8_t>(b[i]);
}

// Reads the counters as the program does before the password, then sends the password
// scrambled with the meter's number and that counter value. Returns the password reply.
inline QByteArray openWriteSequence(MeterModel& model, const QByteArray& password)
{
    const QByteArray counters = model.respond(buildRequest(FnReadCounters));
    const auto low = static_cast<std::uint16_t>(byteAt(counters, 2) | (byteAt(counters, 3) << 8));
    const QByteArray number = model.respond(buildRequest(FnReadNumber));
    const std::uint32_t n = byteAt(number, 2) | (byteAt(number, 3) << 8) | (byteAt(number, 4) << 16);
    return model.respond(buildRequest(FnAccessPassword, scramblePassword(password, n, low)));
}
