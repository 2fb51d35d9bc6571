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
    session_->queuePlcWrite(frames, QStringLiteral("Группа и адрес PLC-модема записаны"),
                            QStringLiteral("Группа и адрес PLC-модема не записаны"));
}

void TFormMain::BtnWriteRouteClick()
{
    const int route = plcPage().SpinRoute->value();
    const QList<QByteArray> frames = routeWrite(route, plcPage().SpinAddr->value(), routeNumberFromText(plcPage().EditNumb->text()));
    session_->queuePlcWrite(frames, QStringLiteral("Маршрут %1 записан").arg(route),
                            QStringLiteral("Маршрут %1 не записан").arg(route));
}

void TFormMain::ButtonDelRouteClick()
{
    const int route = plcPage().SpinRoute->value();
    const QList<QByteArray> frames = routeDelete(route);
    session_->queuePlcWrite(frames, QStringLiteral("Маршрут %1 удален").arg(route),
                            QStringLiteral("Маршрут %1 не удален").arg(route));
}

void TFormMain::RouteReply(int index)
{
    // A route not set carries empty texts: both cells are emptied.
    const ::RouteReply& route = *session_->data().routes[std::size_t(index)];
    plcPage().ListRoute->item(index, AddressColumn)->setText(route.address);
    plcPage().ListRoute->item(index, NumberColumn)->setText(route.number);
}
