// The "Установка" page: " Календарь : ", " Установки для записи " and " Индикация ".
#include "app/formmain.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

using namespace formmain;

void TFormMain::createCalendarGroup(QWidget* page)
{
    // The group sits right of the meter group, at x 216, above the write group, which starts at y
    // 156.
    GroupCalendar = group(page, "GroupCalendar", QStringLiteral(" Календарь : "), QRect(216, 8, 217, 145));
    TimePicker = new QTimeEdit(GroupCalendar);
    TimePicker->setObjectName(QStringLiteral("TimePicker"));
    // The time picker shows seconds, unlike the HH:mm zone pickers; the date picker opens a
    // calendar popup.
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    TimePicker->setGeometry(8, 18, 66, 20);
    TimePicker->setAccessibleName(QStringLiteral("Время для записи"));
    DatePicker = new QDateEdit(GroupCalendar);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("ddd d MMMM yyyy"));
    DatePicker->setCalendarPopup(true);
    DatePicker->setGeometry(77, 18, 132, 20);
    // The accessible names tell apart the time and the date that a write would use.
    DatePicker->setAccessibleName(QStringLiteral("Дата для записи"));
    // Both pickers show the workstation's date and time from the start.
    const QDateTime current = now();
    DatePicker->setDate(current.date());
    TimePicker->setTime(current.time());
    CheckBoxClock = check(GroupCalendar, "CheckBoxClock", QStringLiteral("Автопереход на летнее время"),
                          QRect(8, 42, 201, 20), true);
    LabelClock = label(GroupCalendar, "LabelClock", QStringLiteral("Суточная коррекция часов :"), QRect(8, 66, 150, 20));
    // The daily clock correction runs from −31 to 31 and starts at 1.
    SpinClock = spin(GroupCalendar, "SpinClock", -31, 31, 1, QRect(160, 66, 49, 20));
    attachLabel(LabelClock, SpinClock);

    GroupBox3 = group(GroupCalendar, "GroupBox3", QStringLiteral(" Пересчет коррекции "), QRect(8, 90, 201, 49));
    // The recalculation group, with EditCorrect and BitBtn2, is built but starts hidden.
    GroupBox3->setVisible(false);
    EditCorrect = new QLineEdit(GroupBox3);
    EditCorrect->setObjectName(QStringLiteral("EditCorrect"));
    EditCorrect->setGeometry(8, 20, 120, 20);
    EditCorrect->setAccessibleName(QStringLiteral("Измеренное значение"));
    // BitBtn2 mirrors ActionCountCorrect, so that action must already exist when the page is
    // built. The button has no caption, so the icon, tooltip and accessible name are copied from
    // the action once.
    BitBtn2 = button(GroupBox3, "BitBtn2", QString(), QRect(134, 19, 59, 22));
    BitBtn2->setIcon(ActionCountCorrect->icon());
    BitBtn2->setToolTip(ActionCountCorrect->toolTip());
    BitBtn2->setAccessibleName(ActionCountCorrect->toolTip());
    // The enabled state is copied here because enabledChanged, connected below, reports only later
    // changes. Without this line, the button could start out of step with the action.
    BitBtn2->setEnabled(ActionCountCorrect->isEnabled());
    // The button is bound to its action: it runs it and follows its enabled state.
    connect(BitBtn2, &QPushButton::clicked, ActionCountCorrect, &QAction::trigger);
    connect(ActionCountCorrect, &QAction::enabledChanged, BitBtn2, &QWidget::setEnabled);
}

void TFormMain::createWriteGroup(QWidget* page)
{
    GroupBox2 = group(page, "GroupBox2", QStringLiteral(" Установки для записи "), QRect(216, 156, 217, 165));
    // Both password fields below show this tooltip, and each takes at most six characters.
    const QString emptyHint = QStringLiteral("00 00 00 00 00 00");
    LabeledEdit* pass2 = labeledEdit(GroupBox2, "LabeledPass2", QStringLiteral("Пароль для доступа : "),
                                     QRect(8, 16, 130, 20), QRect(140, 16, 69, 20));
    pass2->setMaxLength(6);
    pass2->setToolTip(emptyHint);
    LabeledPass2 = pass2;
    LabeledPass2Label = pass2->label();
    // The six option boxes stand 17 pixels apart, from y 38 to y 123, between the access password
    // above and the write password at y 141.
    CheckShedule = check(GroupBox2, "CheckShedule", QStringLiteral("Записать расписание"), QRect(8, 38, 201, 17));
    CheckTime = check(GroupBox2, "CheckTime", QStringLiteral("Установить время"), QRect(8, 55, 201, 17), true);
    CheckIndi = check(GroupBox2, "CheckIndi", QStringLiteral("Установить индикацию"), QRect(8, 72, 201, 17));
    CheckCorrect = check(GroupBox2, "CheckCorrect", QStringLiteral("Установить суточную коррекцию"), QRect(8, 89, 201, 17));
    CheckReset = check(GroupBox2, "CheckReset", QStringLiteral("Сброс показ. на расч. день и час"), QRect(8, 106, 201, 17));
    CheckPassword = check(GroupBox2, "CheckPassword", QStringLiteral("Записать новый пароль"), QRect(8, 123, 201, 17));
    LabeledEdit* pass1 = labeledEdit(GroupBox2, "LabeledPass1", QStringLiteral("Пароль для записи : "),
                                     QRect(8, 141, 130, 20), QRect(140, 141, 69, 20));
    pass1->setMaxLength(6);
    pass1->setToolTip(emptyHint);
    LabeledPass1 = pass1;
    LabeledPass1Label = pass1->label();
}

void TFormMain::createDisplayGroup(QWidget* page)
{
    // The display group is a strip 425 wide across the page's left part, under the status and
    // write groups.
    GroupBox4 = group(page, "GroupBox4", QStringLiteral(" Индикация "), QRect(8, 320, 425, 41));
    CheckBox1 = check(GroupBox4, "CheckBox1", QStringLiteral("Суммарная"), QRect(8, 17, 82, 18));
    CheckBox2 = check(GroupBox4, "CheckBox2", QStringLiteral("На расч. день"), QRect(92, 17, 100, 18));
    CheckBox3 = check(GroupBox4, "CheckBox3", QStringLiteral("Дата"), QRect(196, 17, 56, 18));
    CheckBox4 = check(GroupBox4, "CheckBox4", QStringLiteral("Время"), QRect(256, 17, 62, 18));
    // Four display choices sit in one row, with this "Не считывать" box at the right end, like the
    // one in the schedule group.
    CheckNoIndi = check(GroupBox4, "CheckNoIndi", QStringLiteral("Не считывать"), QRect(322, 17, 98, 18), true);
}
