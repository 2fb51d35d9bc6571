// The edit mark: the helper itself and which controls of the window mark themselves.
#include "page_drivers.h"
#include "app/edit_marks.h"
#include "window_fixture.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <functional>
#include "setup_page_driver.h"

// clearTree sets root and all its descendants to 0, leaves widgets outside the tree alone, and
// returns each zone slot to its index even when the slot is outside the tree.
TEST(EditMarks, ClearTreeZeroesEverythingInsideAndRestoresTheZoneSlots)
{
    QWidget root;
    auto* inner = new QWidget(&root);
    auto* deep = new QLineEdit(inner);
    QWidget outside;
    QWidget zone0, zone1;
    EditMarks marks;
    marks.setZoneSlots({&zone0, &zone1});
    // Before any setMark, a zone slot reports its own index, here 1.
    EXPECT_EQ(marks.mark(&zone1), 1);
    for (QWidget* w : {&root, inner, static_cast<QWidget*>(deep), &outside})
        marks.setMark(w, 1);
    marks.setMark(&zone0, 7);
    marks.setMark(&zone1, 7);

    marks.clearTree(&root);

    EXPECT_EQ(marks.mark(&root), 0);
    EXPECT_EQ(marks.mark(inner), 0);
    EXPECT_EQ(marks.mark(deep), 0);
    EXPECT_EQ(marks.mark(&outside), 1);
    EXPECT_EQ(marks.mark(&zone0), 0);
    EXPECT_EQ(marks.mark(&zone1), 1);
}

TEST(WindowEditMarks, ChangesMarkTheirControls)
{
    WindowFixture f;
    auto w = f.start();
    struct Case {
        QWidget* control;
        std::function<void()> change;
        int mark;
    };
    // The cases run in order on one window, so each change happens after the earlier ones; a
    // change through a setter or a click gives mark 1.
    const Case cases[] = {
        {setupPage(*w).DatePicker, [&] { setupPage(*w).DatePicker->setDate(setupPage(*w).DatePicker->date().addDays(1)); }, 1},
        {setupPage(*w).TimePicker, [&] { setupPage(*w).TimePicker->setTime(setupPage(*w).TimePicker->time().addSecs(60)); }, 1},
        {setupPage(*w).SpinClock, [&] { setupPage(*w).SpinClock->setValue(-5); }, 1},
        {setupPage(*w).SpinEdit_Number, [&] { setupPage(*w).SpinEdit_Number->setValue(12345); }, 1},
        {setupPage(*w).SpinDay, [&] { setupPage(*w).SpinDay->setValue(15); }, 1},
        {setupPage(*w).SpinHour, [&] { setupPage(*w).SpinHour->setValue(3); }, 1},
        {setupPage(*w).LabeledDelta, [&] { setupPage(*w).LabeledDelta->setText(QStringLiteral("2,00")); }, 1},
        {setupPage(*w).CheckBoxClock, [&] { setupPage(*w).CheckBoxClock->click(); }, 1},
        {setupPage(*w).CheckSummer, [&] { setupPage(*w).CheckSummer->setChecked(true); }, 1},
        {setupPage(*w).CheckBox1, [&] { setupPage(*w).CheckBox1->click(); }, 1},
        {setupPage(*w).CheckBox2, [&] { setupPage(*w).CheckBox2->click(); }, 1},
        {setupPage(*w).CheckBox3, [&] { setupPage(*w).CheckBox3->click(); }, 1},
        {setupPage(*w).CheckBox4, [&] { setupPage(*w).CheckBox4->click(); }, 1},
        // Not marked by their own changes.
        {setupPage(*w).CheckShedule, [&] { setupPage(*w).CheckShedule->click(); }, 0},
        {plcPage(*w).SpinGroup, [&] { plcPage(*w).SpinGroup->setValue(9); }, 0},
        {setupPage(*w).LabeledVersion, [&] { setupPage(*w).LabeledVersion->setText(QStringLiteral("1.5")); }, 0},
        {setupPage(*w).Picker_Zone2, [&] { setupPage(*w).Picker_Zone2->setTime(QTime(9, 0)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        c.change();
        // Picker_Zone2 expects 2 because a change to a zone picker keeps its slot mark instead of
        // setting 1.
        EXPECT_EQ(setupPage(*w).marks().mark(c.control), c.mark);
    }
}

TEST(WindowEditMarks, ProgramSetPickersKeepTheirMark)
{
    WindowFixture f;
    auto w = f.start();
    // setPickerTime changes a picker without marking it, so TimePicker stays 0.
    setupPage(*w).setPickerTime(setupPage(*w).TimePicker, QTime(1, 2, 3));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).TimePicker), 0);
    // A mark that is already set survives a date set by the program, and Picker_Zone4 keeps its
    // slot mark 4.
    setupPage(*w).marks().setMark(setupPage(*w).DatePicker, 1);
    setupPage(*w).setPickerDate(setupPage(*w).DatePicker, QDate(2030, 5, 6));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).DatePicker), 1);
    setupPage(*w).setPickerTime(setupPage(*w).Picker_Zone4, QTime(18, 0));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).Picker_Zone4), 4);
}
