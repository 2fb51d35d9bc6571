/*
 * Builds the modem page's write sequences and turns a route reply into a change to ListRoute.
 * Every write starts with the preamble from settings_write and then adds one request of its own.
 */
#include "programming/plc_modem.h"
#include "link/frame.h"
#include "programming/settings_write.h"
#include "programming/whole_number.h"

PlcAddress plcAddressFromNumber(std::uint32_t n)
{
    // Example: number 123405 gives 3405, which makes group 34 and address 5. Number 1200 gives
    // group 12 and address 0, which becomes 100.
    const auto nonZero = [](int v) { return v == 0 ? 100 : v; };
    return {nonZero(static_cast<int>(n % 10000 / 100)), nonZero(static_cast<int>(n % 100))};
}

QByteArray plcAddressPayload(const PlcAddress& plc)
{
    QByteArray p;
    p.append(static_cast<char>(plc.group));
    p.append(static_cast<char>(plc.address));
    return p;
}

std::uint32_t routeNumberFromText(const QString& text)
{
    const auto n = parseWholeNumber(text);
    // Negative figures and figures above 24 bits give 0 instead of being cut down to three bytes.
    if (!n || *n < 0 || *n > static_cast<qint64>(RouteNumberMax))
        return 0;
    return static_cast<std::uint32_t>(*n);
}

QList<QByteArray> plcAddressWrite(int SpinGroup, int SpinAddress)
{
    QList<QByteArray> frames = writePreamble();
    frames.append(buildRequest(FnWritePlcAddress, plcAddressPayload({SpinGroup, SpinAddress})));
    return frames;
}

QList<QByteArray> routeWrite(int SpinRoute, int SpinAddr, std::uint32_t number)
{
    QByteArray p;
    p.append(static_cast<char>(SpinRoute));
    p.append(static_cast<char>(SpinAddr));
    p.append(numberPayload(number));
    QList<QByteArray> frames = writePreamble();
    frames.append(buildRequest(FnWriteRoute, p));
    return frames;
}

QList<QByteArray> routeDelete(int SpinRoute)
{
    QList<QByteArray> frames = writePreamble();
    // Only the route index is sent, with no address or number.
    frames.append(buildRequest(FnWriteRoute, QByteArray(1, static_cast<char>(SpinRoute))));
    return frames;
}

RouteReply decodeRouteReply(const QByteArray& reply)
{
    RouteReply r;
    const auto byte = [&reply](int i) { return static_cast<std::uint8_t>(reply[i]); };
    // A reply without payload carries no route index: its third byte is the checksum.
    if (reply.size() < 5 || byte(1) < 3 || byte(2) >= RouteCount) {
        r.kind = RouteReply::Kind::BadIndex;
        r.logLine = BadRouteIndexText;
        return r;
    }
    r.index = byte(2);
    // A length byte of 7 with every byte present marks a set route. Any other reply with a valid
    // index stays NotSet.
    if (byte(1) == 7 && reply.size() >= 9) {
        r.kind = RouteReply::Kind::Set;
        r.address = QString::number(byte(3));
        // The three number bytes are read least significant first, the order numberPayload writes.
        r.number = QString::number(byte(4) + 256u * byte(5) + 65536u * byte(6));
    }
    return r;
}
