#pragma once
// Turns the meter's answer to one request into timed writes on the line: the faults
// in force, the reply delay and, when asked, the pace of the line speed.
#include "meter_faults.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

class MeterModel;

struct TimedChunk {
    std::int64_t atUs = 0;  // after the request was complete
    QByteArray bytes;
    bool operator==(const TimedChunk&) const = default;
};

struct LineTiming {
    bool pace = false;     // one byte every 11 bit times
    int baud = 4800;
    int replyDelayMs = 0;  // before every answer
};

// The bytes the meter sends for `request`: nothing when silenced, a refusal when an
// error is forced (the model is then not asked, so nothing is applied), otherwise the
// model's reply; with the checksum spoiled when asked.
QByteArray shapeAnswer(MeterModel& model, const QByteArray& request, const FaultEffect& effect);

// When each piece of `answer` goes out.
QList<TimedChunk> scheduleReply(const QByteArray& answer, const FaultEffect& effect, const LineTiming& timing);

// Microseconds one byte takes on the line: start bit, 8 data bits, parity, stop bit.
std::int64_t byteTimeUs(int baud);
