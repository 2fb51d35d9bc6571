// The schedule editor: the zone pickers' rules and the zone table's edit mark.
#include "app/formmain.h"
#include "programming/schedule.h"
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimeEdit>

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

void TFormMain::Picker_Zone0Change(int zone)
{
    // Which zones move depends on the start times only; the rows of the zone table are
    // the zones in order, keys "0".."5".
    Schedule before;
    for (int j = 0; j < ZoneCount; ++j)
        before[j].start = setupPage().Picker_Zone[j]->time();
    const Schedule after = shiftLaterZones(before, zone);
    // A moved zone takes the changed zone's tariff cell as it stands.
    const QString tariff = setupPage().ValueListEditor1->item(zone, SetupPage::ZoneTariffColumn)->text();
    for (int j = zone + 1; j < ZoneCount; ++j) {
        if (after[j].start == before[j].start)
            continue;
        const QSignalBlocker quiet(setupPage().Picker_Zone[j]);
        setPickerTime(setupPage().Picker_Zone[j], after[j].start);
        setupPage().ValueListEditor1->item(j, SetupPage::ZoneTariffColumn)->setText(tariff);
    }
}

void TFormMain::ValueListEditor1StringsChange()
{
    marks().setMark(setupPage().ValueListEditor1, 1);
}
