#pragma once
// Request and reply frames of the meter protocol: function code, length byte (the
// number of bytes after it, checksum included), payload, CRC-16/MODBUS low byte first.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Function codes the workstation sends, and what their valid replies carry.
enum FunctionCode : std::uint8_t {
    FnIdentification = 0x00,
    FnReadNumber = 0x01,
    FnWriteNumber = 0x02,
    FnReadClock = 0x04,
    FnWriteClock = 0x05,
    FnReadCorrection = 0x06,
    FnWriteCorrection = 0x07,
    FnReadSchedule = 0x08,
    FnWriteSchedule = 0x09,
    FnReadPlcAddress = 0x0A,
    FnWritePlcAddress = 0x0B,
    FnReadDisplay = 0x0D,
    FnWriteDisplay = 0x0E,
    FnReadReadings = 0x0F,
    FnReadCounters = 0x11,
    FnReadAnnualJournal = 0x12,
    FnReadConsumptionJournal = 0x13,
    FnAccessPassword = 0x14,
    FnNewPassword = 0x15,
    FnReadRoute = 0x20,
    FnWriteRoute = 0x21,
    FnReadBilling = 0x22,
    FnWriteBilling = 0x23,
    FnResetBilling = 0x24,
};

// True for the codes whose valid reply carries nothing the program uses (write
// acknowledgements): the engine only removes the request.
bool isAcknowledgementOnly(std::uint8_t code);

// CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF, no final XOR).
std::uint16_t crc16Modbus(const char* data, qsizetype size);

// Appends the checksum of the whole byte string to it, low byte first.
void AppendCrc(QByteArray& frame);

// True when the last two bytes are the checksum of the bytes before them.
bool CheckCrc(const QByteArray& reply);

// A complete request: code, length byte (payload + 2), payload, checksum.
QByteArray buildRequest(std::uint8_t code, const QByteArray& payload = {});

// Text reported for the error code of a meter's error reply.
QString errorReplyText(std::uint8_t errorCode);

enum class ReplyOutcome { Incomplete, Valid, Failed };

struct ReplyValidation {
    ReplyOutcome outcome = ReplyOutcome::Incomplete;
    QString failureText;  // set when outcome is Failed
    // The reply time-out stops at once: an error reply, or a valid reply.
    bool stopsTimeout = false;
};

// Judges every byte received since `request` was sent.
ReplyValidation validateReply(const QByteArray& request, const QByteArray& replyBuffer);

// How many more bytes must come before validateReply can judge `replyBuffer`
// differently (0 when it is judged already): the length byte first, then the whole
// frame it announces (an error reply announces its own five bytes).
int replyBytesBeforeVerdict(const QByteArray& replyBuffer);

// Payload bytes of the longest valid reply to a code (0 for an acknowledgement).
int longestReplyPayload(std::uint8_t code);

// How many more bytes to wait for before looking at the reply again. As
// replyBytesBeforeVerdict, except that after the first byte of an answer whose code has
// one length (the fixed poll answers and the acknowledgements) the whole of that length
// is awaited at once, not the length byte first. A shorter answer is then looked at only
// when that time is up; the verdict is still the length byte's.
int replyBytesToAwait(const QByteArray& replyBuffer);
