// The schedule editor: zone table pick lists and the zone pickers' rules.
#include "app/formmain.h"
#include "app/pick_list_delegate.h"
#include "programming/schedule.h"
#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

constexpr int TariffColumn = 1;

} // namespace

void TFormMain::WireSchedule()
{
    // timeChanged fires for every setTime. The program's own settings (poll replies,
    // the restore, the shift below) block the picker's signals while they set it, so
    // the shift runs for the operator's edits only.
    // Without keyboard tracking a typed time counts once it is committed (Enter, focus
    // leaving, the arrows), not at each keystroke: "2", "23", "23:5" are not edits.
    for (int zone = 0; zone < ZoneCount; ++zone) {
        setupPage().Picker_Zone[zone]->setKeyboardTracking(false);
        connect(setupPage().Picker_Zone[zone], &QTimeEdit::timeChanged, this, [this, zone] { Picker_Zone0Change(zone); });
    }
    connect(setupPage().ValueListEditor1, &QTableWidget::itemChanged, this, [this] { ValueListEditor1StringsChange(); });
}

void TFormMain::SetupScheduleEditor()
{
    // The tariff cells can be picked from "1", "2", "3" but not typed into.
    setupPage().ValueListEditor1->setItemDelegateForColumn(
        TariffColumn,
        new PickListDelegate({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, setupPage().ValueListEditor1));
    setupPage().ValueListEditor1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed);
}

void TFormMain::Picker_Zone0Change(int zone)
{
    // Which zones move depends on the start times only; the rows of the zone table are
    // the zones in order, keys "0".."5".
    Schedule before;
    for (int j = 0; j < ZoneCount; ++j)
        before[j].start = setupPage().Picker_Zone[j]->time();
    const Schedule after = shiftLaterZones(before, zone);
    // A moved zone takes the changed zone's tariff cell as it stands.
    const QString tariff = setupPage().ValueListEditor1->item(zone, TariffColumn)->text();
    for (int j = zone + 1; j < ZoneCount; ++j) {
        if (after[j].start == before[j].start)
            continue;
        const QSignalBlocker quiet(setupPage().Picker_Zone[j]);
        setPickerTime(setupPage().Picker_Zone[j], after[j].start);
        setupPage().ValueListEditor1->item(j, TariffColumn)->setText(tariff);
    }
}

void TFormMain::ValueListEditor1StringsChange()
{
    marks().setMark(setupPage().ValueListEditor1, 1);
}
