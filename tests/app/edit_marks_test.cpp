// The edit mark: the helper itself and which controls of the window mark themselves.
#include "app/edit_marks.h"
#include "window_fixture.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <functional>

TEST(EditMarks, ClearTreeZeroesEverythingInsideAndRestoresTheZoneSlots)
{
    QWidget root;
    auto* inner = new QWidget(&root);
    auto* deep = new QLineEdit(inner);
    QWidget outside;
    QWidget zone0, zone1;
    EditMarks marks;
    marks.setZoneSlots({&zone0, &zone1});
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
    const Case cases[] = {
        {w->setupPage().DatePicker, [&] { w->setupPage().DatePicker->setDate(w->setupPage().DatePicker->date().addDays(1)); }, 1},
        {w->setupPage().TimePicker, [&] { w->setupPage().TimePicker->setTime(w->setupPage().TimePicker->time().addSecs(60)); }, 1},
        {w->setupPage().SpinClock, [&] { w->setupPage().SpinClock->setValue(-5); }, 1},
        {w->setupPage().SpinEdit_Number, [&] { w->setupPage().SpinEdit_Number->setValue(12345); }, 1},
        {w->setupPage().SpinDay, [&] { w->setupPage().SpinDay->setValue(15); }, 1},
        {w->setupPage().SpinHour, [&] { w->setupPage().SpinHour->setValue(3); }, 1},
        {w->setupPage().LabeledDelta, [&] { w->setupPage().LabeledDelta->setText(QStringLiteral("2,00")); }, 1},
        {w->setupPage().CheckBoxClock, [&] { w->setupPage().CheckBoxClock->click(); }, 1},
        {w->setupPage().CheckSummer, [&] { w->setupPage().CheckSummer->setChecked(true); }, 1},
        {w->setupPage().CheckBox1, [&] { w->setupPage().CheckBox1->click(); }, 1},
        {w->setupPage().CheckBox2, [&] { w->setupPage().CheckBox2->click(); }, 1},
        {w->setupPage().CheckBox3, [&] { w->setupPage().CheckBox3->click(); }, 1},
        {w->setupPage().CheckBox4, [&] { w->setupPage().CheckBox4->click(); }, 1},
        // Not marked by their own changes.
        {w->setupPage().CheckShedule, [&] { w->setupPage().CheckShedule->click(); }, 0},
        {w->plcPage().SpinGroup, [&] { w->plcPage().SpinGroup->setValue(9); }, 0},
        {w->setupPage().LabeledVersion, [&] { w->setupPage().LabeledVersion->setText(QStringLiteral("1.5")); }, 0},
        {w->setupPage().Picker_Zone2, [&] { w->setupPage().Picker_Zone2->setTime(QTime(9, 0)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        c.change();
        EXPECT_EQ(w->marks().mark(c.control), c.mark);
    }
}

TEST(WindowEditMarks, ProgramSetPickersKeepTheirMark)
{
    WindowFixture f;
    auto w = f.start();
    w->setPickerTime(w->setupPage().TimePicker, QTime(1, 2, 3));
    EXPECT_EQ(w->marks().mark(w->setupPage().TimePicker), 0);
    w->marks().setMark(w->setupPage().DatePicker, 1);
    w->setPickerDate(w->setupPage().DatePicker, QDate(2030, 5, 6));
    EXPECT_EQ(w->marks().mark(w->setupPage().DatePicker), 1);
    w->setPickerTime(w->setupPage().Picker_Zone4, QTime(18, 0));
    EXPECT_EQ(w->marks().mark(w->setupPage().Picker_Zone4), 4);
}
