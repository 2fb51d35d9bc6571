// PLC modem group, address and routes: the page's three write commands and the route
// reply. The writes go into Commands outside the settings write: they are not logged,
// leave WriteInProgress alone, and a failure ends them without a message box; the
// status bar says how each one ended.
#include "app/formmain.h"
#include "programming/plc_modem.h"
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QValidator>

namespace {

constexpr int AddressColumn = 1;
constexpr int NumberColumn = 2;

// EditNumb takes decimal digits only, up to the largest 24-bit number: a negative or
// oversized number cannot be typed, since its three bytes would not say what was meant.
class RouteNumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        if (input.size() > 8)
            return Invalid;
        for (QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
        return input.toUInt() <= RouteNumberMax ? Acceptable : Invalid;
    }
};

} // namespace

void TFormMain::WirePlc()
{
    // The route replies reach RouteReply through the poll reply handlers.
    plcPage().EditNumb->setValidator(new RouteNumberValidator(plcPage().EditNumb));
}

void TFormMain::BtnWriteAddressClick()
{
    const QList<QByteArray> frames = plcAddressWrite(plcPage().SpinGroup->value(), plcPage().SpinAddress->value());
    plcWriteQueued(frames.last(), QStringLiteral("Группа и адрес PLC-модема записаны"),
                   QStringLiteral("Группа и адрес PLC-модема не записаны"));
    for (const QByteArray& frame : frames)
        meter().engine->Commands.append(frame);
}

void TFormMain::BtnWriteRouteClick()
{
    const int route = plcPage().SpinRoute->value();
    const QList<QByteArray> frames = routeWrite(route, plcPage().SpinAddr->value(), routeNumberFromText(plcPage().EditNumb->text()));
    plcWriteQueued(frames.last(), QStringLiteral("Маршрут %1 записан").arg(route),
                   QStringLiteral("Маршрут %1 не записан").arg(route));
    for (const QByteArray& frame : frames)
        meter().engine->Commands.append(frame);
}

void TFormMain::ButtonDelRouteClick()
{
    const int route = plcPage().SpinRoute->value();
    const QList<QByteArray> frames = routeDelete(route);
    plcWriteQueued(frames.last(), QStringLiteral("Маршрут %1 удален").arg(route),
                   QStringLiteral("Маршрут %1 не удален").arg(route));
    for (const QByteArray& frame : frames)
        meter().engine->Commands.append(frame);
}

void TFormMain::RouteReply(const QByteArray& reply)
{
    const ::RouteReply route = decodeRouteReply(reply);
    switch (route.kind) {
    case ::RouteReply::Kind::BadIndex:
        terminalWarning(route.logLine);
        return;
    case ::RouteReply::Kind::Set:
    case ::RouteReply::Kind::NotSet:
        // NotSet carries empty texts: both cells are emptied.
        plcPage().ListRoute->item(route.index, AddressColumn)->setText(route.address);
        plcPage().ListRoute->item(route.index, NumberColumn)->setText(route.number);
        return;
    }
}
