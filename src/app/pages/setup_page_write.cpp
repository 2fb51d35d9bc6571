// The "Установка" page: " Календарь : ", " Установки для записи " and " Индикация ".
#include "app/pages/setup_page.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include "app/text_fit.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

using namespace formmain;

// Builds the calendar group: the date and time to write, the summer-time box, the daily correction
// spin and a hidden recalculation box whose button stands in for the countCorrect action.
// followClock keeps both pickers on the workstation's clock until the operator marks one of them
// by an edit.
void SetupPage::createCalendarGroup(const QDateTime& current, QAction* countCorrect)
{
    GroupCalendar = group(this, "GroupCalendar", QStringLiteral(" Календарь : "));
    TimePicker = new QTimeEdit(GroupCalendar);
    TimePicker->setObjectName(QStringLiteral("TimePicker"));
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    TimePicker->setAccessibleName(QStringLiteral("Время для записи"));
    DatePicker = new QDateEdit(GroupCalendar);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("ddd d MMMM yyyy"));
    DatePicker->setCalendarPopup(true);
    DatePicker->setAccessibleName(QStringLiteral("Дата для записи"));
    // The picker is widened to fit every text everyDateText gives, since the day and month names
    // in this format differ in length.
    fitWidthTo(DatePicker, everyDateText(DatePicker));
    // Both pickers show the workstation's date and time from the start.
    DatePicker->setDate(current.date());
    TimePicker->setTime(current.time());
    CheckBoxClock = check(GroupCalendar, "CheckBoxClock", QStringLiteral("Автопереход на летнее время"), true);
    LabelClock = label(GroupCalendar, "LabelClock", QStringLiteral("Суточная коррекция часов :"));
    // The range is -31..31; recalculateCorrection passes its result through limitCorrection before
    // setting the value here.
    SpinClock = spin(GroupCalendar, "SpinClock", -31, 31, 1);
    attachLabel(LabelClock, SpinClock);

    GroupBox3 = group(GroupCalendar, "GroupBox3", QStringLiteral(" Пересчет коррекции "));
    // While hidden, EditCorrect can still decide whether countCorrect is enabled, as
    // wireCorrection connects its textChanged to that action.
    GroupBox3->setVisible(false);
    EditCorrect = new QLineEdit(GroupBox3);
    EditCorrect->setObjectName(QStringLiteral("EditCorrect"));
    EditCorrect->setAccessibleName(QStringLiteral("Измеренное значение"));
    BitBtn2 = button(GroupBox3, "BitBtn2", QString());
    BitBtn2->setIcon(countCorrect->icon());
    BitBtn2->setToolTip(countCorrect->toolTip());
    BitBtn2->setAccessibleName(countCorrect->toolTip());
    // The state is copied once here because enabledChanged reports only later changes.
    BitBtn2->setEnabled(countCorrect->isEnabled());
    // The button is bound to its action: it runs it and follows its enabled state.
    connect(BitBtn2, &QPushButton::clicked, countCorrect, &QAction::trigger);
    connect(countCorrect, &QAction::enabledChanged, BitBtn2, &QWidget::setEnabled);
    auto* recalculation = new QHBoxLayout(GroupBox3);
    recalculation->addWidget(EditCorrect, 1);
    recalculation->addWidget(BitBtn2);

    auto* grid = new QGridLayout(GroupCalendar);
    grid->setColumnStretch(1, 1);
    grid->addWidget(TimePicker, 0, 0);
    grid->addWidget(DatePicker, 0, 1, 1, 2);
    grid->addWidget(CheckBoxClock, 1, 0, 1, 3);
    grid->addWidget(LabelClock, 2, 0, 1, 2);
    grid->addWidget(SpinClock, 2, 2);
    grid->addWidget(GroupBox3, 3, 0, 1, 3);
}

// Builds the write group: the access password, six write options and the new password, placed in
// the grid in the same order they are created.
void SetupPage::createWriteGroup()
{
    GroupBox2 = group(this, "GroupBox2", QStringLiteral(" Установки для записи "));
    // This hint is only the initial tooltip; passwordChanged replaces it with passwordHint of the
    // text on each change.
    const QString emptyHint = QStringLiteral("00 00 00 00 00 00");
    auto password = [&](const char* name, const QString& caption, QLabel** labelOut) {
        LabeledEdit* edit = labeledEdit(GroupBox2, name, caption);
        // wirePasswordFields later sets the maximum length to PasswordLength, which then applies
        // in place of this 6.
        edit->setMaxLength(6);
        edit->setToolTip(emptyHint);
        fitWidthTo(edit, {QStringLiteral("888888")});
        *labelOut = edit->label();
        return edit;
    };
    LabeledPass2 = password("LabeledPass2", QStringLiteral("Пароль для доступа : "), &LabeledPass2Label);
    CheckShedule = check(GroupBox2, "CheckShedule", QStringLiteral("Записать расписание"));
    CheckTime = check(GroupBox2, "CheckTime", QStringLiteral("Установить время"), true);
    CheckIndi = check(GroupBox2, "CheckIndi", QStringLiteral("Установить индикацию"));
    CheckCorrect = check(GroupBox2, "CheckCorrect", QStringLiteral("Установить суточную коррекцию"));
    // settingsWriteInput counts this box only while it is not hidden, whatever its tick.
    CheckReset = check(GroupBox2, "CheckReset", QStringLiteral("Сброс показ. на расч. день и час"));
    CheckPassword = check(GroupBox2, "CheckPassword", QStringLiteral("Записать новый пароль"));
    LabeledPass1 = password("LabeledPass1", QStringLiteral("Пароль для записи : "), &LabeledPass1Label);

    auto* grid = new QGridLayout(GroupBox2);
    grid->setColumnStretch(0, 1);
    grid->setVerticalSpacing(2);
    addRow(grid, LabeledPass2Label, LabeledPass2);
    for (QCheckBox* box : {CheckShedule, CheckTime, CheckIndi, CheckCorrect, CheckReset, CheckPassword})
        grid->addWidget(box, grid->rowCount(), 0, 1, 2);
    addRow(grid, LabeledPass1Label, LabeledPass1);
    // A stretch row after the last one keeps the rows packed at the top.
    grid->setRowStretch(grid->rowCount(), 1);
}

void SetupPage::createDisplayGroup()
{
    GroupBox4 = group(this, "GroupBox4", QStringLiteral(" Индикация "));
    // The order in displaySet is the bit order: index i is sent as CheckBox(i+1) and is set from
    // the reply's checkBoxes[i].
    displaySet = {check(GroupBox4, "CheckBox1", QStringLiteral("Суммарная")),
                  check(GroupBox4, "CheckBox2", QStringLiteral("На расч. день")),
                  check(GroupBox4, "CheckBox3", QStringLiteral("Дата")),
                  check(GroupBox4, "CheckBox4", QStringLiteral("Время"))};
    // readsDisplaySet returns the negation of this box, so while it is ticked the display set is
    // not read.
    CheckNoIndi = check(GroupBox4, "CheckNoIndi", QStringLiteral("Не считывать"), true);
    auto* row = new QHBoxLayout(GroupBox4);
    for (QCheckBox* box : displaySet)
        row->addWidget(box);
    row->addWidget(CheckNoIndi);
    row->addStretch(1);
}
