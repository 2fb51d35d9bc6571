#pragma once
// The state of the settings or PLC modem write under way and the outcome of the last
// one, as the session keeps it for the operator.
#include "link/exchange_failure.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// What the operator is told of the writes: nothing, "Запись…", or how the last ended.
struct WriteStatus {
    enum class Kind { None, InProgress, Result };
    Kind kind = Kind::None;
    QString text;
};

struct WriteState {
    struct PlcWrite {
        QByteArray frame;  // the last request of the PLC write
        QString done;
        QString failed;
    };
    std::optional<ExchangeFailure> lastFailure;  // of the write under way
    QList<std::uint8_t> acks;                    // write requests the meter took
    QList<PlcWrite> plcPending;                  // PLC writes queued, oldest first
    WriteStatus status;
    std::optional<std::uint32_t> resultNumber;   // the meter the result is about
    bool meterMayHaveChanged = true;             // silence or a new connection since
};
