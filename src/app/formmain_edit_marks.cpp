// The edit mark: which controls mark themselves when their value changes.
#include "app/formmain.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>

void TFormMain::SpinEdit_AddrChange(QWidget* sender)
{
    marks().setMark(sender, 1);
}

void TFormMain::wireEditMarks()
{
    // These signals fire for the program's own changes too, so code that sets one of
    // these controls from a meter's reply leaves its mark as it was (writeKeepingMark,
    // setPickerDate): only what the operator changed is marked for the next write.
    connect(setupPage().DatePicker, &QDateEdit::dateChanged, this, [this] { SpinEdit_AddrChange(setupPage().DatePicker); });
    connect(setupPage().TimePicker, &QTimeEdit::timeChanged, this, [this] { SpinEdit_AddrChange(setupPage().TimePicker); });
    for (QSpinBox* box : {setupPage().SpinClock, setupPage().SpinEdit_Number, setupPage().SpinDay, setupPage().SpinHour})
        connect(box, &QSpinBox::valueChanged, this, [this, box] { SpinEdit_AddrChange(box); });
    connect(setupPage().LabeledDelta, &QLineEdit::textChanged, this, [this] { SpinEdit_AddrChange(setupPage().LabeledDelta); });
    for (QCheckBox* box : {setupPage().CheckBoxClock, setupPage().CheckSummer, setupPage().CheckBox1, setupPage().CheckBox2, setupPage().CheckBox3, setupPage().CheckBox4})
        connect(box, &QCheckBox::toggled, this, [this, box] { SpinEdit_AddrChange(box); });
}

void TFormMain::setPickerDate(QDateEdit* picker, const QDate& date)
{
    // The clock's date is set twice a second; an unchanged one would only repaint.
    if (picker->date() == date)
        return;
    const int mark = marks().mark(picker);
    picker->setDate(date);
    marks().setMark(picker, mark);
}

void TFormMain::setPickerTime(QTimeEdit* picker, const QTime& time)
{
    // The clock's time is set twice a second; within the second it shows, only repaints.
    const QTime shown = picker->time();
    if (shown.isValid() && time.isValid() && shown.msecsSinceStartOfDay() / 1000 == time.msecsSinceStartOfDay() / 1000)
        return;
    const int mark = marks().mark(picker);
    picker->setTime(time);
    marks().setMark(picker, mark);
}
