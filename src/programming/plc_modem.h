#pragma once
// The meter's power-line modem: its group and address, and its four retransmission
// routes (each a repeater address and a 24-bit number).
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

struct PlcAddress {
    int group = 0;
    int address = 0;
    bool operator==(const PlcAddress&) const = default;
};

// The modem address that goes with a factory number n: group = (n mod 10000) div 100,
// address = n mod 100, each 100 where it would be 0.
PlcAddress plcAddressFromNumber(std::uint32_t number);

// Code 11 payload: group, address, one byte each.
QByteArray plcAddressPayload(const PlcAddress& plc);

inline constexpr int RouteCount = 4;
inline constexpr std::uint32_t RouteNumberMax = 0xFFFFFF;

// The number typed into EditNumb; 0 when the text is not a whole number in 0..16777215.
std::uint32_t routeNumberFromText(const QString& text);

// The page's three commands, each the write preamble followed by its own request.
QList<QByteArray> plcAddressWrite(int SpinGroup, int SpinAddress);              // BtnWriteAddressClick
QList<QByteArray> routeWrite(int SpinRoute, int SpinAddr, std::uint32_t number); // BtnWriteRouteClick
QList<QByteArray> routeDelete(int SpinRoute);                                    // ButtonDelRouteClick

// What a reply to code 32 does to ListRoute.
struct RouteReply {
    enum class Kind {
        Set,       // row `index` shows address and number
        NotSet,    // row `index` gets both cells emptied
        BadIndex,  // no row changes; `logLine` goes to the terminal log
    };
    Kind kind = Kind::NotSet;
    int index = 0;
    QString address;  // "Адрес" cell, decimal
    QString number;   // "Номер" cell, decimal
    QString logLine;
};

inline const QString BadRouteIndexText = QStringLiteral("Некорректный номер маршрута");

// `reply` is a validated reply frame of code 32.
RouteReply decodeRouteReply(const QByteArray& reply);
