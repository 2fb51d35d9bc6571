// The "Установка" page: " Расписание : " (zone table, the six zone pickers, billing day
// and hour).
#include "app/pages/setup_page.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include "programming/schedule.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace formmain;

// Builds the schedule group, a table of zone keys and tariffs beside a column of six start-time
// pickers with the billing day and hour below. It must run before wireScheduleEditor, which
// installs the tariff pick list on this table and connects each picker in Picker_Zone.
void SetupPage::createScheduleGroup()
{
    GroupSchedule = group(this, "GroupSchedule", QStringLiteral(" Расписание : "));
    CheckOneTarif = check(GroupSchedule, "CheckOneTarif", QStringLiteral("Работа по одному тарифу"));

    // Six rows, one per zone: column 0 holds the zone's key and column 1 its tariff text.
    ValueListEditor1 = new QTableWidget(6, 2, GroupSchedule);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setAccessibleName(QStringLiteral("Тарифы зон"));
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Зона"), QStringLiteral("Тариф")});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ValueListEditor1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ValueListEditor1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of walking its cells.
    ValueListEditor1->setTabKeyNavigation(false);
    // The design-time schedule seeds both the tariff cells and the pickers' start times, so the
    // page shows a complete schedule before any poll reply or restore replaces it.
    const Schedule design = designTimeSchedule();
    for (int row = 0; row < 6; ++row) {
        auto* key = new QTableWidgetItem(QString::number(row));
        // With only ItemIsEnabled a key cell is neither selectable nor editable, so the keys stay
        // "0".."5" in row order.
        key->setFlags(Qt::ItemIsEnabled);  // the keys are fixed
        ValueListEditor1->setItem(row, 0, key);
        ValueListEditor1->setItem(row, 1, new QTableWidgetItem(QString::number(design[std::size_t(row)].tariff)));
    }

    LabelTime = label(GroupSchedule, "LabelTime", QStringLiteral("Время"));
    LabelTime->setAlignment(Qt::AlignCenter);
    // Picker_Zone[zone] pairs with table row zone, which is what zoneStartChanged and
    // settingsWriteInput rely on when they read a picker and a tariff cell by the same index.
    for (int zone = 0; zone < 6; ++zone) {
        auto* picker = new QTimeEdit(design[std::size_t(zone)].start, GroupSchedule);
        picker->setObjectName(QStringLiteral("Picker_Zone%1").arg(zone));
        picker->setDisplayFormat(QStringLiteral("HH:mm"));
        picker->setAccessibleName(QStringLiteral("Начало зоны %1").arg(zone));
        Picker_Zone[zone] = picker;
    }

    // Each zone's picker stands beside its row of the table: the rows are as high as a
    // picker, and "Время" beside the column titles.
    const int rowHeight = Picker_Zone[0]->sizeHint().height();
    // The table's frame is counted on both sides of every height and width below, so the picker
    // column can be offset by the same amount.
    const int frame = ValueListEditor1->frameWidth();
    ValueListEditor1->verticalHeader()->setMinimumSectionSize(rowHeight);
    ValueListEditor1->verticalHeader()->setDefaultSectionSize(rowHeight);
    ValueListEditor1->horizontalHeader()->setFixedHeight(rowHeight);
    // Seven row heights (the header and six zone rows) plus the frame top and bottom; with
    // rowHeight 24 and frame 1 that is 170, enough to show all rows, which is why both scroll bars
    // are turned off.
    ValueListEditor1->setFixedHeight(rowHeight * 7 + 2 * frame);
    ValueListEditor1->setMinimumWidth(ValueListEditor1->horizontalHeader()->sectionSizeHint(0) +
                                      ValueListEditor1->horizontalHeader()->sectionSizeHint(1) + 2 * frame);
    auto* times = new QVBoxLayout;
    times->setSpacing(0);
    // The frame-sized top and bottom margins line "Время" up with the header and each picker with
    // its row.
    times->setContentsMargins(0, frame, 0, frame);
    LabelTime->setFixedHeight(rowHeight);
    times->addWidget(LabelTime);
    for (QTimeEdit* picker : Picker_Zone) {
        picker->setFixedHeight(rowHeight);
        times->addWidget(picker);
    }
    auto* zones = new QHBoxLayout;
    // Stretch 1 gives the table the spare width; the picker column keeps its own width.
    zones->addWidget(ValueListEditor1, 1);
    zones->addLayout(times);

    Label13 = label(GroupSchedule, "Label13", QStringLiteral("Расчетный день:"));
    SpinDay = spin(GroupSchedule, "SpinDay", 1, 31, 1);
    attachLabel(Label13, SpinDay);
    Label14 = label(GroupSchedule, "Label14", QStringLiteral("Расчетный час:"));
    SpinHour = spin(GroupSchedule, "SpinHour", 0, 23, 0);
    attachLabel(Label14, SpinHour);
    // readsSchedule returns the negation of this box, so while it is ticked the schedule is left
    // out of what is read.
    CheckReadTarif = check(GroupSchedule, "CheckReadTarif", QStringLiteral("Не считывать"), true);
    auto* billing = new QGridLayout;
    // Column 0 takes the spare width, which keeps the billing spins at the right.
    billing->setColumnStretch(0, 1);
    addRow(billing, Label13, SpinDay);
    addRow(billing, Label14, SpinHour);

    auto* layout = new QVBoxLayout(GroupSchedule);
    layout->addWidget(CheckOneTarif);
    layout->addLayout(zones);
    layout->addLayout(billing);
    layout->addWidget(CheckReadTarif);
    // The closing stretch keeps the group's contents packed at the top when the group is taller
    // than they need.
    layout->addStretch(1);
}
