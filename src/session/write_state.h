#pragma once
// The state of the settings or PLC modem write under way and the outcome of the last
// one, as the session keeps it for the operator.
#include "link/exchange_failure.h"
#include "programming/settings_write.h"
#include "session/meter_data.h"
#include "session/write_verification.h"
#include <QElapsedTimer>
#include <QByteArray>
#include <QDateTime>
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
    // The settings write's inputs as taken when it started: its frames, its password
    // payloads and its record come from them, never from the page at the end.
    std::optional<SettingsWriteInput> input;
    // The meter the settings write is for, when its starter named one.
    std::optional<std::uint32_t> forMeter;
    // Why the session refused to build a password request of the write under way, when
    // it was not that the number is unknown.
    std::optional<ExchangeFailure> passwordRefusal;
    // The moment the settings write's clock request was built for, when it carried the
    // workstation's time: the time the meter was given.
    std::optional<QDateTime> clockWritten;
    // The read-back after the write's last acknowledgement: how many requests of the
    // write are writes, whether the read-back has begun, what it has read so far, the
    // time the meter's clock was set to (as the acknowledged request carried it) and
    // how long ago it took it.
    QList<std::uint8_t> writeCodes;  // the write requests of the settings write
    QList<QByteArray> proofFrames;  // queued after the write's last acknowledgement
    bool proving = false;
    WriteReadBack readBack;
    QDateTime clockTaken;
    QElapsedTimer sinceClockTaken;
    QList<WriteMismatch> mismatches;  // of the last write read back
    // The meter's data as the write's last acknowledgement found them: its record is
    // made of them, as without the read-back, whose replies the page shows.
    std::optional<MeterData> dataAtLastAck;
    bool unproven = false;  // the last write failed its read-back
    std::optional<ExchangeFailure> lastFailure;  // of the write under way
    QList<std::uint8_t> acks;                    // write requests the meter took
    QList<PlcWrite> plcPending;                  // PLC writes queued, oldest first
    WriteStatus status;
    std::optional<std::uint32_t> resultNumber;   // the meter the result is about
    bool meterMayHaveChanged = true;             // silence or a new connection since
};
