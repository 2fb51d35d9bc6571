#pragma once
// Decoders of the poll replies: each takes a whole validated reply (code, length
// byte N, payload, checksum) and returns the values it carries, with their display
// texts and the terminal warnings the reply gives. They touch no widget.
//
// A reply whose payload (bytes 2 to N-1, within the bytes present) does not reach the
// last byte its layout reads is "too short": tooShort is set, the only warning is
// ShortReplyText and every other field keeps its default; the window then applies
// nothing. Checksum bytes are never read as data.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>
#include <optional>

inline const QString ShortReplyText = QStringLiteral("Отклик короче требуемого");

struct DecodedReply {
    bool tooShort = false;
    QStringList warnings;  // terminal log lines, in order, exact texts
};

// Code 0.
struct IdentificationReply : DecodedReply {
    int majorVersion = 0;
    int minorVersion = 0;
    QString versionText;      // LabeledVersion, "1.5"
    std::uint32_t typeCode = 0;
    QString typeCodeText;     // six upper-case hex digits
    QString typeName;         // EditType
    int meterTypeId = 0;      // 8 for "0480...", else 0
    // Any type but the three-tariff meter empties the meter data (ClearMeterData),
    // after which EditType is set to typeName once more.
    bool clearsMeterData = false;
};
IdentificationReply decodeIdentification(const QByteArray& reply);

// Code 1.
struct NumberReply : DecodedReply {
    std::uint32_t number = 0;  // 24-bit, as received (ReadNumber); the control clamps
};
NumberReply decodeNumber(const QByteArray& reply);

// Code 4.
struct ClockReply : DecodedReply {
    int second = 0, minute = 0, hour = 0;  // BCD-decoded
    int weekdayByte = 0;                   // as received, 1 = Monday ... 7 = Sunday
    int day = 0, month = 0, year = 0;      // year = 2000 + BCD byte
    bool timeValid = false;
    bool dateValid = false;
    QTime time;                            // valid only when timeValid
    QDate date;                            // valid only when dateValid
    bool weekdayMismatch = false;          // only judged for a valid date
    std::uint8_t status = 0;               // StatusByte
    bool summerTime = false;               // CheckSummer
    QStringList statusLines;               // Memo1, when status differs from StatusByte
    // LabeledCurTime: date + time, the date alone (time invalid), the time alone
    // (date invalid); nothing when both are invalid (the field keeps its text).
    std::optional<QString> clockText;
    // A drift sample may be taken only from a complete, valid date and time.
    bool canSampleDrift() const { return dateValid && timeValid; }
    QDateTime meterDateTime() const;
};
ClockReply decodeClock(const QByteArray& reply);

// Code 6.
struct CorrectionReply : DecodedReply {
    int correction = 0;  // -31..31, SpinClock
};
CorrectionReply decodeCorrection(const QByteArray& reply);

// Bits 0-4 magnitude, bit 5 sign (1 = positive), bits 6-7 ignored: 0x25 -> 5, 0x05 -> -5.
int correctionFromByte(std::uint8_t byte);

// Code 8.
struct ScheduleReplyZone {
    int tariff = 0;          // unsigned byte, no range test
    int hour = 0, minute = 0;  // BCD-decoded start
    bool startValid = false;   // hour <= 23 and minute <= 59
    QTime start;               // valid only when startValid: Picker_Zone<z>
};
struct ScheduleReply : DecodedReply {
    int lengthByte = 0;
    bool oneTariff = false;  // CheckOneTarif: N = 2, a reply without payload
    bool hasZones = false;   // N = 20: zones below are filled
    std::array<ScheduleReplyZone, 6> zones{};
};
ScheduleReply decodeSchedule(const QByteArray& reply);

// Code 10.
struct PlcAddressReply : DecodedReply {
    int group = 0;    // EditGroup
    int address = 0;  // EditAddress
};
PlcAddressReply decodePlcAddress(const QByteArray& reply);

// Code 13. checkBoxes[i] is CheckBox<i+1>: "Суммарная", "На расч. день", "Дата", "Время".
struct DisplaySetReply : DecodedReply {
    std::uint8_t bits = 0;  // bits 0-3 of the byte
    std::array<bool, 4> checkBoxes{};
};
DisplaySetReply decodeDisplaySet(const QByteArray& reply);

// Code 15.
struct ReadingsReply : DecodedReply {
    std::array<std::int32_t, 3> current{};
    std::array<QString, 3> currentText;   // EditTariff1..3, kWh "2,500"
    bool hasBilling = false;              // N = 26
    std::array<std::int32_t, 3> billing{};
    std::array<QString, 3> billingText;   // LabeledTariff1..3; empty when !hasBilling
};
ReadingsReply decodeReadings(const QByteArray& reply);

// Code 17.
struct CountersReply : DecodedReply {
    std::uint32_t operatingSeconds = 0;  // OperatingSeconds
    QString operatingText;               // LabeledOff, "1:02:05"
    int correctionCount = 0;
    QString correctionCountText;         // LabeledNCorrect
};
CountersReply decodeCounters(const QByteArray& reply);

// Code 34. Values as decoded; SpinDay and SpinHour clamp (day 0 shows as 1).
struct BillingReply : DecodedReply {
    int day = 0;
    int hour = 0;
};
BillingReply decodeBilling(const QByteArray& reply);
