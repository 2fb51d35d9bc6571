#pragma once
// What the session knows of the meter on its line, as the replies gave it. A field
// that is empty (a null optional, an empty text) is not known: no reply carried it
// since the data were last cleared.
#include "meter/poll_replies.h"
#include "programming/plc_modem.h"
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct MeterData {
    // Identity (code 0): version and type; the type id lives in the engine, which
    // shapes the poll cycle by it.
    std::optional<IdentificationReply> identity;
    std::uint32_t ReadNumber = 0;  // code 1, as received; 0 when none
    bool numberKnown = false;      // a number reply came since the data were last cleared

    // Clock and status (code 4).
    std::optional<ClockReply> clock;  // the last clock reply
    QString clockText;                // the last complete date and/or time shown
    std::uint8_t StatusByte = 0;

    // Settings as the meter reports them.
    std::optional<int> correction;                 // code 6
    std::optional<ScheduleReply> schedule;         // code 8
    std::optional<DisplaySetReply> displaySet;     // code 13
    std::optional<BillingReply> billing;           // code 34, day and hour
    std::optional<PlcAddressReply> plcAddress;     // code 10
    std::array<std::optional<RouteReply>, 4> routes;  // code 32, by route index

    // Readings (code 15): stay shown until the next readings reply.
    std::optional<ReadingsReply> readings;
    // Counters (code 17); OperatingSeconds outlives a clear, as the password request
    // that follows a clear still needs it.
    std::optional<CountersReply> counters;
    std::uint32_t OperatingSeconds = 0;

    // Clock drift since the last programming (production database only).
    QDateTime LastSettingTime;  // null stands for 0: no programming on record
    double DriftSum = 0;
    int DriftCount = 0;
    QString driftText;  // the mean of the last clock reply that took a sample; empty without
};
