/*
 * Checks the PLC modem helpers: deriving a group and address from a factory number, building the
 * write command lists, parsing a typed route number and decoding a route reply. Every write list
 * has a three-frame preamble before the command's own frame: number read, counters read, and an
 * access password of six zero bytes. withPreamble rebuilds that preamble for comparison.
 */
#include "link/frame.h"
#include "programming/plc_modem.h"
#include "test_support.h"
#include <gtest/gtest.h>

namespace {

QStringList lines(const QList<QByteArray>& frames)
{
    QStringList result;
    for (const QByteArray& f : frames)
        result << hexText(f);
    return result;
}

// Preamble 1, 17, 20 (zeros), then the command's own request.
QStringList withPreamble(std::uint8_t code, const char* payload)
{
    return {hexText(buildRequest(FnReadNumber)), hexText(buildRequest(FnReadCounters)),
            hexText(buildRequest(FnAccessPassword, QByteArray(6, '\0'))), hexText(buildRequest(code, hexBytes(payload)))};
}

} // namespace

TEST(PlcModem, AddressFromFactoryNumber)
{
    struct Case { std::uint32_t n; PlcAddress plc; };
    // The group is (n / 100) % 100 and the address is n % 100, and a zero in either becomes 100,
    // so 120000 gives 100,100 and 131071 gives 10,71.
    const Case cases[] = {
        {123456, {34, 56}}, {120000, {100, 100}}, {5, {100, 5}}, {0, {100, 100}},
        {100, {1, 100}}, {9999, {99, 99}}, {10000, {100, 100}}, {131071, {10, 71}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plcAddressFromNumber(c.n), c.plc) << c.n;
}

TEST(PlcModem, WriteCommandsQueueThePreambleFirst)
{
    const auto address = plcAddressWrite(12, 34);
    EXPECT_EQ(lines(address), withPreamble(FnWritePlcAddress, "0C 22"));
    // The last frame is code 0x0B with length 4: two payload bytes plus the two checksum bytes.
    EXPECT_TRUE(lines(address).last().startsWith("0B 04 0C 22 "));
    EXPECT_TRUE(lines(address)[0].startsWith("01 02 "));
    EXPECT_TRUE(lines(address)[1].startsWith("11 02 "));
    EXPECT_TRUE(lines(address)[2].startsWith("14 08 "));

    // A route payload is the index, the address byte and then the number as three bytes low first:
    // 70000 = 0x011170 gives 70 11 01.
    EXPECT_EQ(lines(routeWrite(2, 7, 70000)), withPreamble(FnWriteRoute, "02 07 70 11 01"));
    EXPECT_EQ(lines(routeWrite(0, 255, 16777215)), withPreamble(FnWriteRoute, "00 FF FF FF FF"));

    // Deleting sends the route write with only the index, so its length byte is 3.
    const auto del = routeDelete(3);
    EXPECT_EQ(lines(del), withPreamble(FnWriteRoute, "03"));
    EXPECT_TRUE(lines(del).last().startsWith("21 03 03 "));
}

TEST(PlcModem, NumberTypedForARoute)
{
    struct Case { const char* text; std::uint32_t n; };
    // The text is trimmed and must be a plain decimal no larger than 16777215, the largest
    // three-byte value; anything else gives 0.
    const Case cases[] = {
        {"70000", 70000}, {"abc", 0}, {"", 0}, {" 12 ", 12}, {"16777215", 16777215},
        {"16777216", 0}, {"-5", 0}, {"1.5", 0}, {"99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeNumberFromText(c.text), c.n) << c.text;
}

TEST(PlcModem, RouteReply)
{
    using Kind = RouteReply::Kind;
    struct Case { const char* name; QByteArray reply; Kind kind; int index; QString address, number, log; };
    // A five-byte payload with an index of 0-3 is a set route, while an index alone or any other
    // length is not set. An index above 3, or no index at all, gives BadIndex with a log line, and
    // then the index is not compared.
    const Case cases[] = {
        {"route set", buildRequest(FnReadRoute, hexBytes("02 07 70 11 01")), Kind::Set, 2, "7", "70000", {}},
        {"largest values", buildRequest(FnReadRoute, hexBytes("03 FF FF FF FF")), Kind::Set, 3, "255", "16777215", {}},
        {"route index only: not set", buildRequest(FnReadRoute, hexBytes("01")), Kind::NotSet, 1, {}, {}, {}},
        {"other length: not set", buildRequest(FnReadRoute, hexBytes("00 07 70 11")), Kind::NotSet, 0, {}, {}, {}},
        {"index 4", buildRequest(FnReadRoute, hexBytes("04 07 70 11 01")), Kind::BadIndex, 0, {}, {}, "Некорректный номер маршрута"},
        {"index 255", buildRequest(FnReadRoute, hexBytes("FF")), Kind::BadIndex, 0, {}, {}, "Некорректный номер маршрута"},
        {"no payload, no index", buildRequest(FnReadRoute), Kind::BadIndex, 0, {}, {}, "Некорректный номер маршрута"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RouteReply r = decodeRouteReply(c.reply);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind != Kind::BadIndex) {
            EXPECT_EQ(r.index, c.index);
        }
        EXPECT_EQ(r.address, c.address);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.logLine, c.log);
    }
}
