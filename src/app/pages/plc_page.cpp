/*
 * Builds the PLC modem page. One group shows the modem's reported group and address beside spin
 * boxes for new ones. The other shows a four-row route table beside the controls that write or
 * delete one route. The show methods fill the display fields from the meter's replies. The three
 * button slots read the spin boxes and the number field, build frames with plcAddressWrite,
 * routeWrite or routeDelete, and emit writeRequested with the status texts for success and
 * failure. The sending is left to whatever receives the signal.
 */
#include "app/pages/plc_page.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include "app/set_if_changed.h"
#include "app/text_fit.h"
#include "programming/plc_modem.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QValidator>
#include <QVBoxLayout>

using namespace formmain;

namespace {

// These are the ListRoute columns that showRoute fills; column 0 keeps the fixed row numbers the
// constructor writes.
constexpr int AddressColumn = 1;
constexpr int NumberColumn = 2;

// EditNumb takes decimal digits only, up to the largest 24-bit number: a negative or
// oversized number cannot be typed, since its three bytes would not say what was meant.
class RouteNumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Empty input is Intermediate, so the field can be cleared while typing. More than eight
    // characters, or any non-digit (a minus sign included), is Invalid outright. This means toUInt
    // sees at most 99999999, which fits before the comparison with RouteNumberMax.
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

PlcPage::PlcPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet6"));
    setAccessibleName(QStringLiteral("Plc-модем"));

    GroupBox5 = group(this, "GroupBox5", QStringLiteral(" Группа и адрес "));
    LabeledEdit* group = labeledEdit(GroupBox5, "EditGroup", QStringLiteral("Группа : "));
    LabeledEdit* address = labeledEdit(GroupBox5, "EditAddress", QStringLiteral("Адрес : "));
    // Both fields are sized to "255", the widest group or address a byte can give.
    showsMeterData(group, {QStringLiteral("255")});
    showsMeterData(address, {QStringLiteral("255")});
    EditGroup = group;
    EditGroupLabel = group->label();
    EditAddress = address;
    EditAddressLabel = address->label();
    BtnWriteAddress = button(GroupBox5, "BtnWriteAddress", QStringLiteral("Записать"));
    BtnWriteAddress->setAccessibleName(QStringLiteral("Записать группу и адрес"));
    Label2 = label(GroupBox5, "Label2", QStringLiteral("Группа:"));
    SpinGroup = spin(GroupBox5, "SpinGroup", 0, 255, 0);
    attachLabel(Label2, SpinGroup);
    Label7 = label(GroupBox5, "Label7", QStringLiteral("Адрес:"));
    SpinAddress = spin(GroupBox5, "SpinAddress", 0, 255, 0);
    attachLabel(Label7, SpinAddress);
    // The reported values sit in columns 0–1 and the new values in 2–3, with the write button
    // under the spin boxes. The stretching column 4 keeps them packed to the left.
    auto* addressGrid = new QGridLayout(GroupBox5);
    addressGrid->addWidget(group->label(), 0, 0);
    addressGrid->addWidget(group, 0, 1);
    addressGrid->addWidget(address->label(), 1, 0);
    addressGrid->addWidget(address, 1, 1);
    addressGrid->addWidget(Label2, 0, 2);
    addressGrid->addWidget(SpinGroup, 0, 3);
    addressGrid->addWidget(Label7, 1, 2);
    addressGrid->addWidget(SpinAddress, 1, 3);
    addressGrid->addWidget(BtnWriteAddress, 2, 3);
    addressGrid->setColumnStretch(4, 1);

    GroupBox13 = formmain::group(this, "GroupBox13", QStringLiteral(" Маршруты ретрансляции "));
    // The four rows match SpinRoute's range of 0..3, so a route's spin value and its table row
    // agree. Every cell gets an item here, so item() in showRoute finds one for rows 0..3.
    ListRoute = new QTableWidget(4, 3, GroupBox13);
    ListRoute->setObjectName(QStringLiteral("ListRoute"));
    ListRoute->setAccessibleName(QStringLiteral("Маршруты ретрансляции"));
    ListRoute->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Адрес"), QStringLiteral("Номер")});
    ListRoute->verticalHeader()->hide();
    ListRoute->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListRoute->setSelectionMode(QAbstractItemView::SingleSelection);
    ListRoute->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListRoute->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ListRoute->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            ListRoute->setItem(row, column, new QTableWidgetItem(column == 0 ? QString::number(row) : QString()));
    Label12 = label(GroupBox13, "Label12", QStringLiteral("Маршрут:"));
    SpinRoute = spin(GroupBox13, "SpinRoute", 0, 3, 0);
    attachLabel(Label12, SpinRoute);
    ButtonDelRoute = button(GroupBox13, "ButtonDelRoute", QStringLiteral("Удалить"));
    ButtonDelRoute->setAccessibleName(QStringLiteral("Удалить маршрут"));
    Label15 = label(GroupBox13, "Label15", QStringLiteral("Адрес ретранслятора:"));
    SpinAddr = spin(GroupBox13, "SpinAddr", 0, 255, 0);
    attachLabel(Label15, SpinAddr);
    LabeledEdit* number = labeledEdit(GroupBox13, "EditNumb", QStringLiteral("Номер для записи:"));
    EditNumb = number;
    EditNumbLabel = number->label();
    BtnWriteRoute = button(GroupBox13, "BtnWriteRoute", QStringLiteral("Записать"));
    BtnWriteRoute->setAccessibleName(QStringLiteral("Записать маршрут"));
    // The largest route number has eight digits.
    fitWidthTo(EditNumb, {QStringLiteral("16777215")});
    auto* routeControls = new QGridLayout;
    routeControls->addWidget(Label12, 0, 0);
    routeControls->addWidget(SpinRoute, 0, 1);
    routeControls->addWidget(ButtonDelRoute, 0, 2);
    routeControls->addWidget(Label15, 1, 0);
    routeControls->addWidget(SpinAddr, 1, 1);
    routeControls->addWidget(number->label(), 2, 0);
    routeControls->addWidget(EditNumb, 2, 1);
    routeControls->addWidget(BtnWriteRoute, 3, 1);
    routeControls->setRowStretch(4, 1);
    routeControls->setColumnStretch(3, 1);
    auto* routeLayout = new QHBoxLayout(GroupBox13);
    routeLayout->addWidget(ListRoute, 1);
    routeLayout->addLayout(routeControls);

    auto* page = new QVBoxLayout(this);
    page->addWidget(GroupBox5);
    page->addWidget(GroupBox13, 1);

    // The validator is parented to EditNumb, so it lives and goes with the field.
    EditNumb->setValidator(new RouteNumberValidator(EditNumb));
    connect(BtnWriteAddress, &QPushButton::clicked, this, &PlcPage::writeAddress);
    connect(BtnWriteRoute, &QPushButton::clicked, this, &PlcPage::writeRoute);
    connect(ButtonDelRoute, &QPushButton::clicked, this, &PlcPage::deleteRoute);
}

void PlcPage::showAddress(int group, int address)
{
    setTextIfChanged(EditGroup, QString::number(group));
    setTextIfChanged(EditAddress, QString::number(address));
}

void PlcPage::showRoute(int index, const RouteReply& route)
{
    // index must be one of the rows 0..3 the constructor filled; both cells take the reply's texts
    // as they are.
    ListRoute->item(index, AddressColumn)->setText(route.address);
    ListRoute->item(index, NumberColumn)->setText(route.number);
}

void PlcPage::setMeterDataLive(bool live)
{
    // Only the display widgets change state; the spin boxes, the number field and the buttons stay
    // enabled whatever live is.
    for (QWidget* field : std::initializer_list<QWidget*>{EditGroup, EditAddress, ListRoute})
        field->setEnabled(live);
}

// The writes go to the meter outside the settings write: they are not logged, and a
// failure ends them without a message box; the status bar says how each one ended.
void PlcPage::writeAddress()
{
    // The frames are built at click time from the spin boxes' current values, each limited to
    // 0..255 by its spin range.
    emit writeRequested({plcAddressWrite(SpinGroup->value(), SpinAddress->value()),
                         QStringLiteral("Группа и адрес PLC-модема записаны"),
                         QStringLiteral("Группа и адрес PLC-модема не записаны")});
}

void PlcPage::writeRoute()
{
    const int route = SpinRoute->value();
    // The route number is read from EditNumb's text, which the validator keeps to digits. An empty
    // field is still accepted as Intermediate, so empty text can reach routeNumberFromText.
    emit writeRequested({routeWrite(route, SpinAddr->value(), routeNumberFromText(EditNumb->text())),
                         QStringLiteral("Маршрут %1 записан").arg(route), QStringLiteral("Маршрут %1 не записан").arg(route)});
}

void PlcPage::deleteRoute()
{
    const int route = SpinRoute->value();
    // A delete needs only the route index; SpinAddr and EditNumb are not read.
    emit writeRequested({routeDelete(route), QStringLiteral("Маршрут %1 удален").arg(route),
                         QStringLiteral("Маршрут %1 не удален").arg(route)});
}
