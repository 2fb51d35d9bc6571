/*
 * Pure helpers for the meter side: BCD conversion, the refusal frame, the tables of known codes,
 * write codes and accepted length bytes that respond() checks in turn, and the XOR password
 * scrambling.
 */
#include "meter_protocol.h"

#include "link/frame.h"

std::uint8_t toBcd(int value)
{
    // Keeps only the last two digits: 47 gives 0x47 and 123 gives 0x23.
    return static_cast<std::uint8_t>((value / 10) % 10 * 16 + value % 10);
}

bool fromBcd(std::uint8_t byte, int& value)
{
    const int high = byte >> 4, low = byte & 0x0F;
    // 0x3A fails because its low nibble is 10.
    if (high > 9 || low > 9)
        return false;
    value = high * 10 + low;
    return true;
}

QByteArray errorReply(std::uint8_t requestCode, std::uint8_t error)
{
    // Setting bit 7 of the code marks a refusal: code 0x21 is refused as 0xA1, carrying the error
    // byte.
    return buildRequest(static_cast<std::uint8_t>(requestCode + 128), QByteArray(1, static_cast<char>(error)));
}

bool isKnownFunction(std::uint8_t code)
{
    switch (code) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 13: case 14: case 15: case 17: case 18: case 19: case 20: case 21: case 32: case 33:
    case 34: case 35: case 36:
        return true;
    default:
        return false;
    }
}

bool isWriteFunction(std::uint8_t code)
{
    switch (code) {
    case FnWriteNumber: case FnWriteClock: case FnWriteCorrection: case FnWriteSchedule:
    case FnWritePlcAddress: case FnWriteDisplay: case FnNewPassword: case FnWriteRoute:
    case FnWriteBilling: case FnResetBilling:
        return true;
    default:
        return false;
    }
}

bool isValidLength(std::uint8_t code, std::uint8_t length)
{
    // The length byte is the number of data bytes plus two: a clock write's 10 carries eight data
    // bytes, and the default 2 means no data.
    switch (code) {
    case FnWriteNumber: return length == 5;
    case FnWriteClock: return length == 10;
    case FnWriteCorrection: case FnWriteDisplay: case FnReadAnnualJournal:
    case FnReadConsumptionJournal: case FnReadRoute:
        return length == 3;
    case FnWriteSchedule: return length == 2 || length == 20;
    case FnWritePlcAddress: case FnWriteBilling: return length == 4;
    case FnAccessPassword: case FnNewPassword: return length == 8;
    case FnWriteRoute: return length == 7 || length == 3;
    default: return length == 2;
    }
}

QByteArray scramblePassword(const QByteArray& six, std::uint32_t number, std::uint16_t counterLow)
{
    // Shorter input is padded with zeros to six bytes, and longer input is cut.
    QByteArray p = six.left(6);
    p.append(QByteArray(6 - p.size(), '\0'));
    // Number byte i, lowest first, goes into positions i and i+3; number 0x000001 flips bit 0 of
    // bytes 0 and 3.
    for (int i = 0; i < 3; ++i) {
        const char s = static_cast<char>((number >> (8 * i)) & 0xFF);
        p[i] = static_cast<char>(p[i] ^ s);
        p[i + 3] = static_cast<char>(p[i + 3] ^ s);
    }
    for (int i = 0; i < 2; ++i) {
        const char c = static_cast<char>((counterLow >> (8 * i)) & 0xFF);
        p[i] = static_cast<char>(p[i] ^ c);
        p[i + 2] = static_cast<char>(p[i + 2] ^ c);
        p[i + 4] = static_cast<char>(p[i + 4] ^ c);
    }
    return p;
}
