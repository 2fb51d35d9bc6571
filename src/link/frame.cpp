/*
 * Builds and judges the frames of the meter protocol. A request gets its code, a length byte and a
 * CRC-16/MODBUS checksum. A reply is judged on every byte received so far: first as an error
 * reply, then against its own length byte. The await helpers tell the engine how many more bytes
 * to wait for before judging again. The per-code tables give the longest payload of each answer
 * and which answers are only acknowledgements.
 */
#include "link/frame.h"
#include <algorithm>

bool isAcknowledgementOnly(std::uint8_t code)
{
    switch (code) {
    case FnWriteNumber: case FnWriteClock: case FnWriteCorrection: case FnWriteSchedule:
    case FnWritePlcAddress: case FnWriteDisplay: case FnAccessPassword: case FnWriteRoute:
    case FnWriteBilling: case FnResetBilling:
        return true;
    default:
        return false;
    }
}

std::uint16_t crc16Modbus(const char* data, qsizetype size)
{
    std::uint16_t crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i) {
        // The CRC is reflected: each byte is XORed into the low end and shifted out to the right,
        // so the polynomial appears as 0xA001.
        crc ^= static_cast<std::uint8_t>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

void AppendCrc(QByteArray& frame)
{
    const std::uint16_t crc = crc16Modbus(frame.constData(), frame.size());
    // Low byte first; CheckCrc compares the second-to-last byte with crc & 0xFF to match.
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
}

bool CheckCrc(const QByteArray& reply)
{
    // Fewer than two bytes cannot hold a checksum, and the check also keeps size - 2 from going
    // negative.
    if (reply.size() < 2)
        return false;
    const std::uint16_t crc = crc16Modbus(reply.constData(), reply.size() - 2);
    return static_cast<std::uint8_t>(reply[reply.size() - 2]) == (crc & 0xFF)
        && static_cast<std::uint8_t>(reply[reply.size() - 1]) == (crc >> 8);
}

QByteArray buildRequest(std::uint8_t code, const QByteArray& payload)
{
    QByteArray frame;
    frame.append(static_cast<char>(code));
    // The length byte counts the payload plus the two checksum bytes, but not the code byte or
    // itself. An empty payload gives 2, in a 4-byte frame.
    frame.append(static_cast<char>(payload.size() + 2));
    frame.append(payload);
    AppendCrc(frame);
    return frame;
}

QString errorReplyText(std::uint8_t errorCode)
{
    switch (errorCode) {
    case 1: return QStringLiteral("Ошибка: Неизвестная функция");
    case 2: return QStringLiteral("Ошибка: Неверная длина запроса");
    case 3: return QStringLiteral("Ошибка: Неверная контрольная сумма");
    case 4: return QStringLiteral("Ошибка: Неверные данные запроса");
    case 5: return QStringLiteral("Ошибка: Память защищена");
    case 6: return QStringLiteral("Ошибка: Доступ запрещен");
    default: return QStringLiteral("Неизвестная ошибка");
    }
}

ReplyValidation validateReply(const QByteArray& request, const QByteArray& reply)
{
    const auto byte = [](const QByteArray& b, int i) { return static_cast<int>(static_cast<std::uint8_t>(b[i])); };
    // An empty request gets -1, which no reply code byte (0..255) equals at the code check below.
    const int requestCode = request.isEmpty() ? -1 : byte(request, 0);

    // An error reply is five bytes: the request code plus 128 (0x04 gives 0x84), length 3, the
    // error code and the checksum. It is tested first, because the length rule would reject it as
    // a wrong code.
    if (reply.size() == 5 && byte(reply, 0) - requestCode == 128 && byte(reply, 1) == 3 && CheckCrc(reply))
        return {ReplyOutcome::Failed, errorReplyText(byte(reply, 2)), true};

    // Until the length byte and the whole frame it announces are in, the default Incomplete result
    // stands. A faulty reply does not stop the time-out.
    if (reply.size() >= 2 && reply.size() >= byte(reply, 1) + 2) {
        if (byte(reply, 0) != requestCode)
            return {ReplyOutcome::Failed, QStringLiteral("Неверный отклик"), false};
        if (reply.size() > byte(reply, 1) + 2)
            return {ReplyOutcome::Failed, QStringLiteral("Отклик длиннее требуемого"), false};
        if (!CheckCrc(reply))
            return {ReplyOutcome::Failed, QStringLiteral("Ошибка контрольной суммы"), false};
        return {ReplyOutcome::Valid, {}, true};
    }
    return {};
}

int replyBytesBeforeVerdict(const QByteArray& reply)
{
    // Before the length byte arrives, an empty buffer needs 2 more bytes and a one-byte buffer
    // needs 1.
    if (reply.size() < 2)
        return int(2 - reply.size());
    // For example, length byte 7 means a 9-byte frame; with 4 bytes received, 5 more are awaited.
    const int whole = static_cast<std::uint8_t>(reply[1]) + 2;
    return std::max(0, whole - int(reply.size()));
}

int longestReplyPayload(std::uint8_t code)
{
    switch (code) {
    case FnIdentification: return 5;
    case FnReadNumber: return 3;
    case FnReadClock: return 8;
    case FnReadCorrection: return 1;
    case FnReadSchedule: return 18;
    case FnReadPlcAddress: return 2;
    case FnReadDisplay: return 1;
    case FnReadReadings: return 24;
    case FnReadCounters: return 5;
    case FnReadAnnualJournal: return 18;
    case FnReadConsumptionJournal: return 22;
    case FnReadRoute: return 5;
    case FnReadBilling: return 2;
    default: return 0;  // acknowledgements
    }
}

namespace {

// The answers whose payload always has its longest length; the schedule, the readings,
// the routes, the journals and the password confirmation vary.
bool hasOneLength(std::uint8_t code)
{
    switch (code) {
    case FnIdentification: case FnReadNumber: case FnReadClock: case FnReadCorrection:
    case FnReadPlcAddress: case FnReadDisplay: case FnReadCounters: case FnReadBilling:
        return true;
    default:
        return isAcknowledgementOnly(code);
    }
}

} // namespace

int replyBytesToAwait(const QByteArray& reply)
{
    if (reply.size() == 1) {
        const auto code = static_cast<std::uint8_t>(reply[0]);
        // For example, FnReadClock has an 8-byte payload, so 11 more bytes are awaited after the
        // code. An acknowledgement awaits 3.
        if (hasOneLength(code))
            return longestReplyPayload(code) + 3;  // length byte, payload, checksum
    }
    return replyBytesBeforeVerdict(reply);
}
