// The schedule editor in the window: the operator's picker edits push later zones,
// the program's own settings never do, and the tariff cells are pick-only.
#include "link/frame.h"
#include "test_support.h"
#include "window_fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest/QTest>
#include "setup_page_driver.h"

namespace {

// The six start times, "HH:mm" each, blank-separated.
std::string pickerTimes(const TFormMain& w)
{
    QStringList times;
    for (QTimeEdit* p : setupPage(w).Picker_Zone)
        times << p->time().toString(QStringLiteral("HH:mm"));
    return times.join(u' ').toStdString();
}

// The six tariff cells in a row.
std::string tariffs(const TFormMain& w)
{
    QString text;
    for (int row = 0; row < 6; ++row)
        text += setupPage(w).ValueListEditor1->item(row, 1)->text();
    return text.toStdString();
}

struct ShiftCase {
    const char* name;
    int zone;
    QTime moveTo;
    const char* times;
    const char* tariffs;
};

class ScheduleShift : public ::testing::TestWithParam<ShiftCase> {};

} // namespace

TEST_P(ScheduleShift, OperatorEditPushesLaterZonesFromTheDesignSchedule)
{
    const ShiftCase& c = GetParam();
    WindowFixture f;
    auto w = f.start();
    // The start-up restore finds no log here: the design-time schedule stands.
    ASSERT_EQ(pickerTimes(*w), "00:00 06:30 08:30 11:30 17:30 20:30");
    ASSERT_EQ(tariffs(*w), "123232");

    setupPage(*w).Picker_Zone[c.zone]->setTime(c.moveTo);

    EXPECT_EQ(pickerTimes(*w), c.times);
    EXPECT_EQ(tariffs(*w), c.tariffs);
    // The pickers' slots still hold their zone numbers.
    for (int zone = 0; zone < 6; ++zone)
        EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).Picker_Zone[zone]), zone);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleShift,
    ::testing::Values(
        ShiftCase{"Zone1To0900PushesOnlyZone2", 1, QTime(9, 0),
                  "00:00 09:00 09:01 11:30 17:30 20:30", "122232"},
        ShiftCase{"Zone0To2358StopsAtMidnight", 0, QTime(23, 58),
                  "23:58 23:59 08:30 11:30 17:30 20:30", "113232"},
        ShiftCase{"Zone2To2100PushesAllLater", 2, QTime(21, 0),
                  "00:00 06:30 21:00 21:01 21:02 21:03", "123333"},
        ShiftCase{"Zone5MovesAlone", 5, QTime(1, 0),
                  "00:00 06:30 08:30 11:30 17:30 01:00", "123232"},
        ShiftCase{"EarlierThanPredecessorIsKept", 3, QTime(5, 0),
                  "00:00 06:30 08:30 05:00 17:30 20:30", "123232"},
        ShiftCase{"EqualStartIsPushed", 3, QTime(17, 30),
                  "00:00 06:30 08:30 17:30 17:31 20:30", "123222"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleEditor, AScheduleReplyIsShownAsTheMeterHasItWithoutShift)
{
    WindowFixture f;
    auto w = f.start();
    setupPage(*w).CheckReadTarif->setChecked(false);
    // Zone 0 at 22:00 would push every later zone; zone 2's start is no time of day,
    // so its picker keeps 08:30, and zone 1 before it falls back to 01:00.
    w->session().engine().dispatch.dispatch(FnReadSchedule, buildRequest(FnReadSchedule, hexBytes("03 22 00  01 01 00  02 25 00  "
                                                                                          "02 11 30  03 17 30  02 20 30")));
    EXPECT_EQ(pickerTimes(*w), "22:00 01:00 08:30 11:30 17:30 20:30");
    EXPECT_EQ(tariffs(*w), "312232");

    // The operator's next edit shifts again.
    setupPage(*w).Picker_Zone1->setTime(QTime(9, 0));
    EXPECT_EQ(pickerTimes(*w), "22:00 09:00 09:01 11:30 17:30 20:30");
    EXPECT_EQ(tariffs(*w), "311232");
}

TEST(ScheduleEditor, AnyRowChangeMarksTheTable)
{
    WindowFixture f;
    auto w = f.start();
    setupPage(*w).clearEditMarks();
    ASSERT_EQ(setupPage(*w).marks().mark(setupPage(*w).ValueListEditor1), 0);

    // A shift that moves a tariff marks it.
    setupPage(*w).Picker_Zone1->setTime(QTime(9, 0));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).ValueListEditor1), 1);

    // So does a change made by the program.
    setupPage(*w).clearEditMarks();
    setupPage(*w).ValueListEditor1->item(4, 1)->setText(QStringLiteral("1"));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).ValueListEditor1), 1);
    for (int zone = 0; zone < 6; ++zone)
        EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).Picker_Zone[zone]), zone);
}

TEST(ScheduleEditor, TariffCellsArePickedFromOneTwoThree)
{
    WindowFixture f;
    auto w = f.start();
    QTableWidget* table = setupPage(*w).ValueListEditor1;
    const QModelIndex cell = table->model()->index(2, 1);

    // The keys cannot be edited at all; the tariffs only through the drop-down list.
    EXPECT_FALSE(table->item(2, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(table->editTriggers() & QAbstractItemView::AnyKeyPressed);
    QAbstractItemDelegate* delegate = table->itemDelegateForIndex(cell);
    std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries, (QStringList{"1", "2", "3"}));

    delegate->setEditorData(combo, cell);
    EXPECT_EQ(combo->currentText(), QStringLiteral("3"));
    setupPage(*w).clearEditMarks();
    combo->setCurrentIndex(0);
    delegate->setModelData(combo, table->model(), cell);
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(setupPage(*w).marks().mark(table), 1);
}

TEST(ScheduleEditor, TypedTimePushesLaterZonesOnceWhenCommitted)
{
    WindowFixture f;
    auto w = f.start();
    QTimeEdit* picker = setupPage(*w).Picker_Zone0;
    picker->setSelectedSection(QDateTimeEdit::HourSection);  // as a click into the hours
    QTest::keyClicks(picker, QStringLiteral("2358"));
    ASSERT_EQ(picker->text(), "23:58");
    // Nothing moves while the time is being typed...
    EXPECT_EQ(pickerTimes(*w), "00:00 06:30 08:30 11:30 17:30 20:30");
    EXPECT_EQ(tariffs(*w), "123232");
    // ...and Enter commits it: one shift, from 23:58.
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(pickerTimes(*w), "23:58 23:59 08:30 11:30 17:30 20:30");
    EXPECT_EQ(tariffs(*w), "113232");
}
