// PLC modem group, address and routes: the page's three write commands and the route
// reply. The writes go into Commands outside the settings write: they are not logged,
// leave WriteInProgress alone, and a failure ends them without a message box.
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
    EditNumb->setValidator(new RouteNumberValidator(EditNumb));
}

void TFormMain::BtnWriteAddressClick()
{
    for (const QByteArray& frame : plcAddressWrite(SpinGroup->value(), SpinAddress->value()))
        engine->Commands.append(frame);
}

void TFormMain::BtnWriteRouteClick()
{
    for (const QByteArray& frame : routeWrite(SpinRoute->value(), SpinAddr->value(), routeNumberFromText(EditNumb->text())))
        engine->Commands.append(frame);
}

void TFormMain::ButtonDelRouteClick()
{
    for (const QByteArray& frame : routeDelete(SpinRoute->value()))
        engine->Commands.append(frame);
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
        ListRoute->item(route.index, AddressColumn)->setText(route.address);
        ListRoute->item(route.index, NumberColumn)->setText(route.number);
        return;
    }
}
