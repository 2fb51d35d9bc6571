// The schedule editor: zone table pick lists and the zone pickers' rules.
#include "app/formmain.h"
#include "app/pick_list_delegate.h"
#include <QAbstractItemView>
#include <QTableWidget>

void TFormMain::WireSchedule() {}

void TFormMain::SetupScheduleEditor()
{
    // The tariff cells can be picked from "1", "2", "3" but not typed into.
    ValueListEditor1->setItemDelegateForColumn(
        1, new PickListDelegate({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, ValueListEditor1));
    ValueListEditor1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed);
}
