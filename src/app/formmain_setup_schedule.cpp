// The "Установка" page: " Расписание : " (zone table, the six zone pickers, billing day
// and hour).
#include "app/formmain.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include "programming/schedule.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

using namespace formmain;

namespace {

// One row height serves the table rows, its header and the zone pickers, which keeps each picker
// level with its table row.
constexpr int RowHeight = 19;

} // namespace

void TFormMain::createScheduleGroup(QWidget* page)
{
    GroupSchedule = group(page, "GroupSchedule", QStringLiteral(" Расписание : "), QRect(440, 116, 177, 245));
    CheckOneTarif = check(GroupSchedule, "CheckOneTarif", QStringLiteral("Работа по одному тарифу"), QRect(6, 16, 165, 18));

    // There are six rows, one per zone, each holding the zone key and that zone's tariff.
    ValueListEditor1 = new QTableWidget(6, 2, GroupSchedule);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setAccessibleName(QStringLiteral("Тарифы зон"));
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Зона"), QStringLiteral("Тариф")});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->verticalHeader()->setDefaultSectionSize(RowHeight);
    ValueListEditor1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ValueListEditor1->horizontalHeader()->setFixedHeight(RowHeight);
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ValueListEditor1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ValueListEditor1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The height is the header plus six rows, 7 × 19 = 133, plus 2 pixels of frame. With both
    // scroll bars off, this is what lets every zone show at once.
    ValueListEditor1->setGeometry(6, 36, 98, RowHeight * 7 + 2);
    // The table's tariffs and the pickers' start times both come from this one design-time
    // schedule, so the two start in step.
    const Schedule design = designTimeSchedule();
    for (int row = 0; row < 6; ++row) {
        auto* key = new QTableWidgetItem(QString::number(row));
        // The key cells are only enabled, so they can be neither edited nor selected; only the
        // tariff column takes the operator's input.
        key->setFlags(Qt::ItemIsEnabled);  // the keys are fixed
        ValueListEditor1->setItem(row, 0, key);
        ValueListEditor1->setItem(row, 1, new QTableWidgetItem(QString::number(design[std::size_t(row)].tariff)));
    }

    LabelTime = label(GroupSchedule, "LabelTime", QStringLiteral("Время"), QRect(108, 36, 63, RowHeight));
    LabelTime->setAlignment(Qt::AlignCenter);
    QList<const QWidget*> zoneSlots;
    for (int zone = 0; zone < 6; ++zone) {
        auto* picker = new QTimeEdit(design[std::size_t(zone)].start, GroupSchedule);
        picker->setObjectName(QStringLiteral("Picker_Zone%1").arg(zone));
        picker->setDisplayFormat(QStringLiteral("HH:mm"));
        // The picker for zone z starts at y 36 + 19·(z+1) + 1. Zone 0 is at 56, just under the
        // header line at 36, which LabelTime fills beside the table.
        picker->setGeometry(108, 36 + RowHeight * (zone + 1) + 1, 63, RowHeight);
        picker->setAccessibleName(QStringLiteral("Начало зоны %1").arg(zone));
        Picker_Zone[zone] = picker;
        zoneSlots.append(picker);
    }
    // The numbered members point to the same six widgets as the Picker_Zone array.
    Picker_Zone0 = Picker_Zone[0];
    Picker_Zone1 = Picker_Zone[1];
    Picker_Zone2 = Picker_Zone[2];
    Picker_Zone3 = Picker_Zone[3];
    Picker_Zone4 = Picker_Zone[4];
    Picker_Zone5 = Picker_Zone[5];
    // The pickers' slot holds their zone number.
    marks.setZoneSlots(zoneSlots);

    Label13 = label(GroupSchedule, "Label13", QStringLiteral("Расчетный день:"), QRect(6, 178, 100, 20));
    // The billing day runs from 1 to 31 and the billing hour from 0 to 23; each starts at its
    // lowest value.
    SpinDay = spin(GroupSchedule, "SpinDay", 1, 31, 1, QRect(110, 178, 61, 20));
    attachLabel(Label13, SpinDay);
    Label14 = label(GroupSchedule, "Label14", QStringLiteral("Расчетный час:"), QRect(6, 200, 100, 20));
    SpinHour = spin(GroupSchedule, "SpinHour", 0, 23, 0, QRect(110, 200, 61, 20));
    attachLabel(Label14, SpinHour);
    CheckReadTarif = check(GroupSchedule, "CheckReadTarif", QStringLiteral("Не считывать"), QRect(6, 223, 165, 18), true);
}
