#pragma once
// Proving a settings write: an acknowledgement says only that the meter took the frame,
// so after the last one every group the write set is read back with the poll cycle's own
// requests and compared with the write's inputs. Only a full match counts as programmed.
#include "meter/poll_replies.h"
#include "programming/settings_write.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The read-back replies, decoded by the poll decoders; a group not read is empty.
struct WriteReadBack {
    std::optional<NumberReply> number;          // code 1
    std::optional<PlcAddressReply> plcAddress;  // code 10
    std::optional<ClockReply> clock;            // code 4
    // What the meter's clock should show as of its clock reply: the time written plus
    // the time elapsed since the meter took it.
    QDateTime clockExpected;
    std::optional<CorrectionReply> correction;  // code 6
    std::optional<ScheduleReply> schedule;      // code 8
    std::optional<BillingReply> billing;        // code 34
    std::optional<DisplaySetReply> displaySet;  // code 13
    std::optional<ReadingsReply> readings;      // code 15
    std::optional<bool> newPasswordAccepted;    // code 20 with the new password
};

// One group the meter keeps otherwise than written, in the operator's words.
struct WriteMismatch {
    QString group;    // "расчетный день"
    QString written;  // "15"; empty where no value can be read back (the password)
    QString read;     // "1", or what was found instead
    bool operator==(const WriteMismatch&) const = default;
};

// The clock read back may be this far from the expected time.
inline constexpr int ClockToleranceMs = 2000;

// The read requests that prove `input`'s write, one per group written, in the order
// they go; the access request (code 20, for the new password) comes last and is queued
// with a zero payload, filled in as it is sent.
QList<QByteArray> readBackRequests(const SettingsWriteInput& input);

// Every group `input` wrote that the read-back does not show as written. A group whose
// reply is missing or too short counts as differing: nothing unproven passes.
QList<WriteMismatch> compareReadBack(const SettingsWriteInput& input, const WriteReadBack& readBack);

// "Счетчик подтвердил запись, но хранит другое: расчетный день: записано 15,
// прочитано 1; …" — one sentence, ending with a full stop.
QString mismatchText(const QList<WriteMismatch>& mismatches);
