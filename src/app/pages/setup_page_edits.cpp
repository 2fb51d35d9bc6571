// What the operator's edits do on the "Установка" page itself: the edit marks, the
// password fields' checks and hints, the schedule editor and the clock correction.
#include "app/pages/setup_page.h"
#include "app/pick_list_delegate.h"
#include "app/text_length_limit.h"
#include "programming/clock_correction.h"
#include "programming/cp1251.h"
#include "programming/password.h"
#include "programming/schedule.h"
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolTip>
#include <QValidator>

namespace {

// Refuses any text with a character the meter's code page (Windows-1251) cannot carry,
// so a password is never sent with a character silently replaced.
// The new password may be typed with a blank at the end (another character may follow),
// but is not acceptable while it ends with one.
class PasswordValidator : public QValidator {
public:
    PasswordValidator(bool newPassword, QObject* parent) : QValidator(parent), newPassword_(newPassword) {}
    State validate(QString& input, int&) const override
    {
        if (!isCp1251Encodable(input))
            return Invalid;
        return newPassword_ && endsWithBlank(input) ? Intermediate : Acceptable;
    }

private:
    bool newPassword_;
};

} // namespace

void SetupPage::wirePasswordFields()
{
    for (QLineEdit* field : {LabeledPass1, LabeledPass2}) {
        field->setMaxLength(PasswordLength);
        field->setValidator(new PasswordValidator(field == LabeledPass1, field));
        connect(field, &QLineEdit::textChanged, this, [this, field] { passwordChanged(field); });
        // A refused keystroke or paste: say why, unless the field was simply full.
        connect(field, &QLineEdit::inputRejected, this, [field] {
            if (field->text().size() < field->maxLength())
                QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), PasswordCharacterHint, field);
        });
    }
}

void SetupPage::passwordChanged(QLineEdit* field)
{
    field->setToolTip(passwordHint(field->text()));
    if (field == LabeledPass1 && endsWithBlank(field->text()) && field->hasFocus())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), PasswordTrailingBlankHint, field);
}

void SetupPage::wireEditMarks()
{
    // The zone pickers' slot holds their zone number.
    QList<const QWidget*> zoneSlots;
    for (const QTimeEdit* picker : Picker_Zone)
        zoneSlots.append(picker);
    marks_.setZoneSlots(zoneSlots);
    // These signals fire for the program's own changes too, so code that sets one of
    // these controls from a meter's reply leaves its mark as it was (writeKeepingMark,
    // setPickerDate): only what the operator changed is marked for the next write.
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { marks_.setMark(DatePicker, 1); });
    connect(TimePicker, &QTimeEdit::timeChanged, this, [this] { marks_.setMark(TimePicker, 1); });
    for (QSpinBox* box : {SpinClock, SpinEdit_Number, SpinDay, SpinHour})
        connect(box, &QSpinBox::valueChanged, this, [this, box] { marks_.setMark(box, 1); });
    // The number is held as a value as it changes: what the page reports of it is never
    // read back from the field.
    connect(SpinEdit_Number, &QSpinBox::valueChanged, this, [this](int value) { number_ = value; });
    connect(LabeledDelta, &QLineEdit::textChanged, this, [this] { marks_.setMark(LabeledDelta, 1); });
    for (QCheckBox* box : {CheckBoxClock, CheckSummer, displaySet[0], displaySet[1], displaySet[2], displaySet[3]})
        connect(box, &QCheckBox::toggled, this, [this, box] { marks_.setMark(box, 1); });
}

void SetupPage::setPickerDate(QDateEdit* picker, const QDate& date)
{
    // The clock's date is set twice a second; an unchanged one would only repaint.
    if (picker->date() == date)
        return;
    const int mark = marks_.mark(picker);
    picker->setDate(date);
    marks_.setMark(picker, mark);
}

void SetupPage::setPickerTime(QTimeEdit* picker, const QTime& time)
{
    // The clock's time is set twice a second; within the second it shows, only repaints.
    const QTime shown = picker->time();
    if (shown.isValid() && time.isValid() && shown.msecsSinceStartOfDay() / 1000 == time.msecsSinceStartOfDay() / 1000)
        return;
    const int mark = marks_.mark(picker);
    picker->setTime(time);
    marks_.setMark(picker, mark);
}

void SetupPage::wireScheduleEditor()
{
    // The tariff cells can be picked from "1", "2", "3" but not typed into.
    ValueListEditor1->setItemDelegateForColumn(
        ZoneTariffColumn,
        new PickListDelegate({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, ValueListEditor1));
    ValueListEditor1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed);
    // timeChanged fires for every setTime. The program's own settings (poll replies,
    // the restore, the shift below) block the picker's signals while they set it, so
    // the shift runs for the operator's edits only.
    // Without keyboard tracking a typed time counts once it is committed (Enter, focus
    // leaving, the arrows), not at each keystroke: "2", "23", "23:5" are not edits.
    for (int zone = 0; zone < ZoneCount; ++zone) {
        Picker_Zone[zone]->setKeyboardTracking(false);
        connect(Picker_Zone[zone], &QTimeEdit::timeChanged, this, [this, zone] { zoneStartChanged(zone); });
    }
    // Any change of the zone table's rows marks the table.
    connect(ValueListEditor1, &QTableWidget::itemChanged, this, [this] { marks_.setMark(ValueListEditor1, 1); });
}

void SetupPage::zoneStartChanged(int zone)
{
    // The operator changed the start of `zone`: later zones that would no longer start
    // after it are pushed behind it. Which zones move depends on the start times only;
    // the rows of the zone table are the zones in order, keys "0".."5".
    Schedule before;
    for (int j = 0; j < ZoneCount; ++j)
        before[j].start = Picker_Zone[j]->time();
    const Schedule after = shiftLaterZones(before, zone);
    // A moved zone takes the changed zone's tariff cell as it stands.
    const QString tariff = ValueListEditor1->item(zone, ZoneTariffColumn)->text();
    for (int j = zone + 1; j < ZoneCount; ++j) {
        if (after[j].start == before[j].start)
            continue;
        const QSignalBlocker quiet(Picker_Zone[j]);
        setPickerTime(Picker_Zone[j], after[j].start);
        ValueListEditor1->item(j, ZoneTariffColumn)->setText(tariff);
    }
}

void SetupPage::wireCorrection()
{
    connect(EditCorrect, &QLineEdit::textChanged, this, [this] {
        countCorrect_->setEnabled(acceptedMeasuredFigure(EditCorrect->text()).has_value());
    });
    // The correction is typed with at most two characters ("-9" to "31").
    new TextLengthLimit(SpinClock, 2);
}

void SetupPage::recalculateCorrection()
{
    const auto figure = acceptedMeasuredFigure(EditCorrect->text());
    if (!figure)
        return;
    // SpinClock's own change handler gives it the edit mark, so the next poll reply
    // does not overwrite the recalculated value.
    SpinClock->setValue(limitCorrection(correctionFromFigure(*figure)));
}

void SetupPage::focusCorrection()
{
    EditCorrect->setFocus();
}
