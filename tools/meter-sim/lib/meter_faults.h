#pragma once
// Faults the virtual meter can be told to make, for the next N requests or for every
// request of one function code, and how they combine for one request.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include "pi_mutex.h"
#include <mutex>
#include <optional>

enum class FaultKind {
    Silence,      // no answer at all; the request is not acted on
    BadChecksum,  // the answer's checksum is spoiled
    SplitReply,   // the answer goes out in chunks with gaps between them
    StrayBytes,   // extra bytes follow the answer
    ErrorReply,   // a refusal with the given error code; the request is not acted on
    LateReply,    // the answer comes after a delay longer than the program waits
    KeepOld,      // a write is acknowledged as usual, but the old value stays
    FlipBit,      // a write is acknowledged, but stored with one bit of its data changed
};

struct MeterFault {
    FaultKind kind = FaultKind::Silence;
    std::optional<std::uint8_t> functionCode;  // only requests with this code
    int count = -1;  // how many matching requests it still applies to; -1 = no limit
    int after = 0;   // matching requests answered normally before it starts
    std::uint8_t errorCode = 4;              // ErrorReply
    int delayMs = 300;                       // LateReply
    int chunkSize = 3;                       // SplitReply
    int gapMs = 20;                          // SplitReply: between chunks
    QByteArray strayBytes = QByteArray(1, '\xFF');  // StrayBytes
    int strayGapMs = 0;                      // StrayBytes: after the answer; 0 = right behind it
    int flipByte = 0;                        // FlipBit: the data byte of the request...
    int flipBit = 0;                         // ...and its bit (0 = least significant)
};

inline MeterFault faultOf(FaultKind kind)
{
    MeterFault f;
    f.kind = kind;
    return f;
}

// What happens to the answer of one request, all matching faults together.
struct FaultEffect {
    bool silence = false;
    std::optional<std::uint8_t> errorCode;
    bool badChecksum = false;
    int chunkSize = 0;  // 0: one piece
    int chunkGapMs = 0;
    QByteArray stray;
    int strayGapMs = 0;
    int extraDelayMs = 0;
    bool keepOld = false;  // only ever set for a write request
    int flipByte = -1;     // >= 0: a write request stored with this data byte...
    int flipBit = 0;       // ...changed in this bit
};

// Parses "KIND[=VALUE][,code=C][,after=K][,count=N]", KIND one of silence, checksum,
// split[=SIZE[:GAPMS]], stray[=HEX[:GAPMS]], error=CODE, late[=MS], keep,
// flip[=BYTE[:BIT]]. Numbers are decimal or 0x-hexadecimal. Without code and count the
// fault hits every request; after=K lets the first K matching requests through
// untouched. keep and flip match write requests only: a read neither meets nor uses them.
std::optional<MeterFault> parseFault(const QString& faultText, QString* error = nullptr);

// The faults in force. Thread-safe: a test injects while the server takes.
class FaultPlan {
public:
    void add(const MeterFault& fault);
    void clear();
    QList<MeterFault> faults() const;
    // The effect for a request with this code; counts down the faults that matched
    // (first their `after`, then their `count`) and forgets the ones used up.
    FaultEffect take(std::uint8_t code);

private:
    mutable PiMutex mutex_;
    QList<MeterFault> faults_;
};
