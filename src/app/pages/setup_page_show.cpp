// The meter's values on the "Установка" page, as the session decoded them, under the
// edit-mark rule.
//
// The spin edits, check boxes and LabeledDelta mark themselves on every change, the
// program's own included, so each write below puts the control's mark back as it was
// before the write: a polled value never leaves a mark behind.
#include "app/pages/setup_page.h"
#include "app/set_if_changed.h"
#include "app/ticked_field_texts.h"
#include "app/window_settings.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

void SetupPage::setMeterDataLive(bool live)
{
    for (QWidget* field : std::initializer_list<QWidget*>{
             LabeledCurTime, LabeledVersion, EditType, LabeledNCorrect, LabeledOff, LabeledDelta, billingReadings[0],
             billingReadings[1], billingReadings[2], currentReadings[0], currentReadings[1], currentReadings[2]})
        field->setEnabled(live);
}

void SetupPage::showMeterDataCleared()
{
    SpinEdit_Number->setValue(0);
    LabelNumberRange->hide();
    for (QLineEdit* field : {LabeledCurTime, LabeledNCorrect, LabeledOff, LabeledVersion, LabeledDelta, EditType})
        field->clear();
    CheckSummer->setChecked(false);
    SpinEdit_Number->setEnabled(true);
    BitBtn1->setEnabled(true);
    clearEditMarks();
    Memo1->clear();
}

void SetupPage::focusNumber()
{
    SpinEdit_Number->setFocus();
}

void SetupPage::setUnmarkedSpin(QSpinBox* spin, int value)
{
    // An unchanged value is not set again: every set repaints the field.
    if (marks_.mark(spin) != 0 || spin->value() == value)
        return;
    spin->setValue(value);  // the control clamps to its range
    marks_.setMark(spin, 0);
}

void SetupPage::showIdentity(const MeterData& m)
{
    setTextIfChanged(LabeledVersion, m.identity ? m.identity->versionText : QString());
    setTextIfChanged(EditType, m.identity ? m.identity->typeName : QString());
}

bool SetupPage::showNumber(std::uint32_t number)
{
    QSpinBox* field = SpinEdit_Number;
    if (marks_.mark(field) != 0)
        return false;  // the operator's number stays
    const int before = number_;
    const bool beyond = static_cast<qint64>(number) > field->maximum();
    // 24 bits; the control clamps to its range. An unchanged number is not set again:
    // every set repaints the field, and the number comes in every poll cycle.
    if (static_cast<qint64>(number) != before)
        field->setValue(static_cast<int>(number));
    // A number beyond the field is said beside it: the records and look-ups use the
    // meter's own.
    const QString noteText = beyond ? QStringLiteral("Номер счетчика %1 не помещается в поле (до %2); записи и "
                                                     "поиск идут по номеру счетчика.")
                                          .arg(number)
                                          .arg(field->maximum())
                                    : QString();
    if (LabelNumberRange->text() != noteText)
        LabelNumberRange->setText(noteText);
    if (LabelNumberRange->isHidden() == beyond)
        LabelNumberRange->setVisible(beyond);
    // A meter without a number may be numbered by the operator.
    const bool unnumbered = number_ == 0;
    field->setEnabled(unnumbered);
    BitBtn1->setEnabled(unnumbered);
    marks_.setMark(field, 0);
    return number_ != before;
}

void SetupPage::showClock(const MeterData& m, TickedFieldTexts& ticked)
{
    writeKeepingMark(LabeledDelta, [&] { setTextIfChanged(LabeledDelta, m.driftText); });
    // A reply with neither a valid date nor a valid time leaves the field as it was.
    if (m.clock->clockText)
        ticked.setText(LabeledCurTime, *m.clock->clockText);
    writeKeepingMark(CheckSummer, [&] { CheckSummer->setChecked(m.clock->summerTime); });
}

void SetupPage::showStatus(const MeterData& m)
{
    setPlainTextIfChanged(Memo1, m.clock->statusLines.join(u'\n'));
}

void SetupPage::showCorrection(int correction)
{
    setUnmarkedSpin(SpinClock, correction);
}

void SetupPage::showSchedule(const ScheduleReply& r)
{
    CheckOneTarif->setChecked(r.oneTariff);
    if (!r.hasZones)
        return;
    for (int z = 0; z < 6; ++z) {
        const ScheduleReplyZone& zone = r.zones[z];
        setZoneTariffText(ValueListEditor1, z, QString::number(zone.tariff));
        if (!zone.startValid)
            continue;  // reported among the warnings; the picker keeps its time
        // A start time from the meter is not an operator's edit: the zone ordering
        // that follows a picker's change must not run for it.
        QTimeEdit* picker = Picker_Zone[z];
        const QSignalBlocker quiet(picker);
        setPickerTime(picker, zone.start);
    }
}

void SetupPage::showDisplaySet(const DisplaySetReply& r)
{
    for (QCheckBox* box : displaySet) {
        if (marks_.mark(box) != 0)
            return;  // the operator is choosing the set: leave all four alone
    }
    for (int i = 0; i < 4; ++i)
        displaySet[i]->setChecked(r.checkBoxes[i]);
    for (QCheckBox* box : displaySet)
        marks_.setMark(box, 0);
}

void SetupPage::showReadings(const ReadingsReply& r)
{
    for (int t = 0; t < 3; ++t) {
        setTextIfChanged(currentReadings[t], r.currentText[t]);
        setTextIfChanged(billingReadings[t], r.billingText[t]);  // empty when the reply has no billing-day part
    }
}

void SetupPage::showCounters(const CountersReply& r, TickedFieldTexts& ticked)
{
    ticked.setText(LabeledOff, r.operatingText);
    setTextIfChanged(LabeledNCorrect, r.correctionCountText);
}

void SetupPage::showBilling(const BillingReply& r)
{
    setUnmarkedSpin(SpinDay, r.day);
    setUnmarkedSpin(SpinHour, r.hour);
}

void SetupPage::followClock(const QDateTime& current)
{
    if (marks_.mark(DatePicker) == 0)
        setPickerDate(DatePicker, current.date());
    if (marks_.mark(TimePicker) == 0)
        setPickerTime(TimePicker, current.time());
}
