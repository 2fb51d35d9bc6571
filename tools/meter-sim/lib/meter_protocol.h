#pragma once
// Small pure pieces of the meter's side of the protocol.
#include <QByteArray>
#include <cstdint>

// Error codes of the meter's five-byte refusal.
enum MeterError : std::uint8_t {
    ErrUnknownFunction = 1,
    ErrBadLength = 2,
    ErrBadChecksum = 3,
    ErrBadData = 4,
    ErrProtectedMemory = 5,
    ErrAccessDenied = 6,
};

std::uint8_t toBcd(int value);  // 0..99
// Decodes a BCD byte; false when a nibble is not a decimal digit.
bool fromBcd(std::uint8_t byte, int& value);

// The refusal: request code + 128, length 3, error code, checksum.
QByteArray errorReply(std::uint8_t requestCode, std::uint8_t error);

// True for every function code the family answers.
bool isKnownFunction(std::uint8_t code);
// True for the codes that change the meter and need the access password first.
bool isWriteFunction(std::uint8_t code);
// True when the length byte is one the code accepts.
bool isValidLength(std::uint8_t code, std::uint8_t length);

// The password travels XOR-ed with the meter number (bytes 0-2 and 3-5) and with the
// low 16 bits of the operating-time counter (bytes 0-1, 2-3, 4-5). XOR undoes itself,
// so the same function scrambles and descrambles.
QByteArray scramblePassword(const QByteArray& six, std::uint32_t number, std::uint16_t counterLow);
