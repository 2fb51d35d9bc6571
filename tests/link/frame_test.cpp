/*
 * Tests the framing layer of the meter link. The tests build request frames and check their
 * checksum bytes. They check how a reply in a byte buffer is judged against the request that asked
 * for it, including a buffer that is still growing. They check how many bytes the port should wait
 * for before it judges a reply, and which function codes only get an acknowledgement. Frames are
 * made by buildRequest and written as spaced hex through hexBytes and hexText.
 */
#include "link/exchange_engine.h"
#include "link/frame.h"
#include "test_support.h"
#include <QList>
#include <gtest/gtest.h>

TEST(Frame, ChecksumOfTheCheckString)
{
    // "123456789" is the usual check input for CRC-16/MODBUS, so this pins the result to the
    // standard check value.
    EXPECT_EQ(crc16Modbus("123456789", 9), 0x4B37);
}

TEST(Frame, RequestsOnTheLine)
{
    // Each line is the whole frame: code, length, payload and then two checksum bytes, as spaced
    // hex.
    struct Case { std::uint8_t code; const char* payload; const char* line; };
    const Case cases[] = {
        {FnIdentification, "", "00 02 80 71"},
        {FnReadBilling, "", "22 02 98 D1"},
        {FnReadRoute, "00", "20 03 00 70 FA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexText(buildRequest(c.code, hexBytes(c.payload))), QString(c.line));
}

TEST(Frame, CheckCrcAcceptsOnlyTheRightTwoBytes)
{
    EXPECT_TRUE(CheckCrc(hexBytes("00 02 80 71")));
    // The same two checksum bytes in swapped order must fail, so the test also fixes the byte
    // order of the checksum.
    EXPECT_FALSE(CheckCrc(hexBytes("00 02 71 80")));
    // A single byte cannot hold a checksum and must be rejected, not read as a frame.
    EXPECT_FALSE(CheckCrc(hexBytes("00")));
}


TEST(Frame, ReplyValidation)
{
    const QByteArray id = hexBytes("00 02 80 71");
    const QByteArray idReply = buildRequest(0, hexBytes("05 01 12 80 04"));
    // Error codes 7 and 0 have no known text, so both fall back to the generic message.
    const QByteArray unknownError7 = buildRequest(0x80, hexBytes("07"));
    const QByteArray unknownError0 = buildRequest(0x80, hexBytes("00"));
    const QByteArray denied = buildRequest(0x94, hexBytes("06"));
    // One byte past the announced length is enough to fail the reply.
    const QByteArray longer = idReply + QByteArray(1, '\x00');
    const QByteArray otherCode = buildRequest(1, hexBytes("01 02 03"));
    // The code and length are right but the checksum is zeroed, so only the checksum check can
    // reject it.
    const QByteArray badCrc = hexBytes("00 07 05 01 12 80 04 00 00");
    // An error reply with a trailing byte is called wrong, not an error, and leaves the timeout
    // running.
    const QByteArray errorThenMore = hexBytes("80 03 01 B1 18 00");
    const QByteArray errorBadCrc = hexBytes("80 03 01 B1 19");
    const QByteArray lengthZero = hexBytes("00 00");
    // Code 0x0F with length 0x1A (26) makes a 28-byte frame once the two checksum bytes are added;
    // only 20 of them are present here.
    const QByteArray readings20 = QByteArray::fromHex("0F1A") + QByteArray(18, '\x01');

    // stopsTimeout is true in this table only for the valid reply and the recognised error
    // replies; malformed answers leave the wait running.
    struct Case { const char* name; QByteArray request, reply; ReplyOutcome outcome; QString text; bool stops; };
    const Case cases[] = {
        {"valid identification", id, idReply, ReplyOutcome::Valid, {}, true},
        {"error reply, unknown function", id, hexBytes("80 03 01 B1 18"), ReplyOutcome::Failed, "Ошибка: Неизвестная функция", true},
        {"error code 7", id, unknownError7, ReplyOutcome::Failed, "Неизвестная ошибка", true},
        {"error code 0", id, unknownError0, ReplyOutcome::Failed, "Неизвестная ошибка", true},
        {"access denied", buildRequest(0x14, QByteArray(6, 0)), denied, ReplyOutcome::Failed, "Ошибка: Доступ запрещен", true},
        {"one byte more than announced", id, longer, ReplyOutcome::Failed, "Отклик длиннее требуемого", false},
        {"another code", id, otherCode, ReplyOutcome::Failed, "Неверный отклик", false},
        {"bad checksum", id, badCrc, ReplyOutcome::Failed, "Ошибка контрольной суммы", false},
        {"error reply followed by a byte", id, errorThenMore, ReplyOutcome::Failed, "Неверный отклик", false},
        {"error reply with a bad checksum", id, errorBadCrc, ReplyOutcome::Failed, "Неверный отклик", false},
        {"length byte 0", id, lengthZero, ReplyOutcome::Failed, "Ошибка контрольной суммы", false},
        {"single byte", id, hexBytes("00"), ReplyOutcome::Incomplete, {}, false},
        {"20 of 28 bytes", buildRequest(0x0F), readings20, ReplyOutcome::Incomplete, {}, false},
        {"nothing yet", id, {}, ReplyOutcome::Incomplete, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyValidation v = validateReply(c.request, c.reply);
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.failureText, c.text);
        EXPECT_EQ(v.stopsTimeout, c.stops);
    }
}

TEST(Frame, ReplyArrivingInChunksIsJudgedOnTheWhole)
{
    const QByteArray id = hexBytes("00 02 80 71");
    const QByteArray reply = buildRequest(0, hexBytes("05 01 12 80 04"));
    QByteArray buffer;
    // The reply is fed one byte at a time, the way a serial port delivers it. Every prefix must
    // stay Incomplete and only the last byte may make it Valid.
    for (int i = 0; i < reply.size(); ++i) {
        buffer.append(reply[i]);
        const auto expected = i + 1 < reply.size() ? ReplyOutcome::Incomplete : ReplyOutcome::Valid;
        EXPECT_EQ(validateReply(id, buffer).outcome, expected) << "after byte " << i;
    }
}

TEST(Frame, BytesBeforeAReplyCanBeJudged)
{
    const QByteArray id = hexBytes("00 02 80 71");
    struct Case { const char* bytes; int needed; };
    // Traces: empty needs the code and length bytes (2). "00 07" announces 7 bytes plus 2 checksum
    // bytes, 9 in all, so 7 more are needed. "80 03 01" is an error reply that needs its 2
    // checksum bytes. A buffer already past its announced length needs 0.
    const Case cases[] = {
        {"", 2}, {"00", 1}, {"00 07", 7}, {"00 07 05 01 12", 4}, {"80 03 01", 2}, {"80 03 01 B1 18", 0},
        {"00 00", 0}, {"00 02 80 71 00", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyBytesBeforeVerdict(hexBytes(c.bytes)), c.needed) << c.bytes;

    // Held against the validation itself: before the bytes named have come, no reply
    // (whole, error, wrong code, too long, bad checksum) is judged.
    const QList<QByteArray> replies = {
        buildRequest(0, hexBytes("05 01 12 80 04")), hexBytes("80 03 01 B1 18"), hexBytes("80 03 01 B1 19"),
        buildRequest(1, hexBytes("01 02 03")), hexBytes("00 07 05 01 12 80 04 00 00"), hexBytes("00 00"),
        buildRequest(0, hexBytes("05 01 12 80 04")) + '\x00', hexBytes("80 03 01 B1 18 00"),
    };
    // For every prefix of every reply, 0 bytes needed must match a verdict from validateReply.
    // Every shorter extension before that count must still be Incomplete.
    for (const QByteArray& reply : replies) {
        for (qsizetype have = 0; have <= reply.size(); ++have) {
            const QByteArray prefix = reply.left(have);
            const int needed = replyBytesBeforeVerdict(prefix);
            const bool judged = validateReply(id, prefix).outcome != ReplyOutcome::Incomplete;
            EXPECT_EQ(needed == 0, judged) << hexText(prefix).toStdString();
            for (int more = 1; more < needed && have + more <= reply.size(); ++more)
                EXPECT_EQ(validateReply(id, reply.left(have + more)).outcome, ReplyOutcome::Incomplete)
                    << hexText(reply.left(have + more)).toStdString();
        }
    }
}

// What the port waits for: after the first byte of an answer of one length, all of it;
// otherwise as the verdict needs. Never 0 before the verdict, never past a whole answer
// of that length.
TEST(Frame, BytesToAwaitTakeAFixedAnswerWhole)
{
    struct Case { const char* bytes; int awaited; };
    // "00" gives 8 because the identification reply is 9 bytes. "04 0A" gives 10 because length 10
    // plus 2 checksum bytes is 12, and 2 are present. Codes with answers of varying length, and
    // unknown bytes, ask for just 1 more.
    const Case cases[] = {
        {"", 2},           {"00", 8},         {"01", 6},          {"04", 11}, {"06", 4}, {"0A", 5}, {"0D", 4},
        {"11", 8},         {"22", 5},         {"05", 3},          {"21", 3},  // acknowledgements
        {"08", 1},         {"0F", 1},         {"20", 1},          {"13", 1},  // answers of varying length
        {"84", 1},         {"80", 1},         {"FF", 1},                      // error replies, noise
        {"04 0A", 10},     {"04 0A 01 02", 8}, {"00 00", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyBytesToAwait(hexBytes(c.bytes)), c.awaited) << c.bytes;
    for (const std::uint8_t code : {FnIdentification, FnReadNumber, FnReadClock, FnReadCorrection, FnReadPlcAddress,
                                    FnReadDisplay, FnReadCounters, FnReadBilling}) {
        // buildRequest adds 4 bytes around the payload, so a payload of longestReplyBytes minus 4
        // makes a reply of exactly the longest size.
        const QByteArray whole = buildRequest(code, QByteArray(longestReplyBytes(code) - 4, '\x01'));
        EXPECT_EQ(replyBytesToAwait(whole.left(1)), whole.size() - 1) << int(code);
        EXPECT_EQ(replyBytesToAwait(whole), 0) << int(code);
    }
}

TEST(Frame, AcknowledgementOnlyCodes)
{
    // All 256 codes are checked, so a code that is wrongly added or dropped from the set fails
    // here.
    for (int code = 0; code < 256; ++code) {
        const bool expected = code == 2 || code == 5 || code == 7 || code == 9 || code == 11 || code == 14
            || code == 20 || code == 33 || code == 35 || code == 36;
        EXPECT_EQ(isAcknowledgementOnly(static_cast<std::uint8_t>(code)), expected) << code;
    }
}
