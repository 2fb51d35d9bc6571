// What the operator chose on the "Установка" page: the write's inputs, the passwords,
// the number, and the settings saved by the last write put back.
#include "app/pages/setup_page.h"
#include "app/window_settings.h"
#include "records/local_log.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// The tariff of a zone row of the editor, 1..3 when the cell holds a whole number.
std::optional<int> zoneTariff(const QTableWidget* editor, int row)
{
    const QTableWidgetItem* item = editor->item(row, SetupPage::ZoneTariffColumn);
    bool ok = false;
    const int tariff = item ? item->text().trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(tariff) : std::nullopt;
}

} // namespace

bool SetupPage::readsSchedule() const
{
    return !CheckReadTarif->isChecked();
}

bool SetupPage::readsDisplaySet() const
{
    return !CheckNoIndi->isChecked();
}

std::optional<int> SetupPage::operatorNumber() const
{
    if (marks_.mark(SpinEdit_Number) == 0)
        return std::nullopt;
    return number_;
}

void SetupPage::takeScannedNumber(int number)
{
    if (number_ != number)
        SpinEdit_Number->setValue(number);
}

void SetupPage::takeProposedNumber(int number)
{
    SpinEdit_Number->setValue(number);
    marks_.setMark(SpinEdit_Number, 1);
}

QString SetupPage::passwordRefusal() const
{
    // A new password the log could not keep as it is never reaches the meter.
    if (CheckPassword->isChecked() && endsWithBlank(LabeledPass1->text()))
        return PasswordTrailingBlankHint;
    return {};
}

PasswordFields SetupPage::passwords() const
{
    return PasswordFields{LabeledPass2->text(), LabeledPass1->text()};
}

void SetupPage::newPasswordTaken(const std::optional<SettingsWriteInput>& written)
{
    const PasswordFields sent = written ? PasswordFields{written->LabeledPass2, written->LabeledPass1} : passwords();
    const bool ticked = written ? written->CheckPassword : CheckPassword->isChecked();
    const PasswordFields fields = afterNewPasswordReply(sent, ticked);
    if (fields.LabeledPass2 != sent.LabeledPass2)
        LabeledPass2->setText(fields.LabeledPass2);
}

void SetupPage::newPasswordTakenOnBench(const PasswordFields& sent)
{
    if (passwords() == sent)
        LabeledPass2->setText(afterNewPasswordReply(sent, true).LabeledPass2);
}

SettingsWriteRead SetupPage::settingsWriteInput()
{
    // A start time still being typed is committed first, so the zones it pushes move
    // once and the write carries what the pickers show.
    for (QTimeEdit* picker : Picker_Zone)
        picker->interpretText();

    SettingsWriteInput in;
    in.LabeledPass2 = LabeledPass2->text();
    in.LabeledPass1 = LabeledPass1->text();
    in.CheckPassword = CheckPassword->isChecked();
    in.CheckTime = CheckTime->isChecked();
    in.CheckCorrect = CheckCorrect->isChecked();
    in.CheckShedule = CheckShedule->isChecked();
    in.CheckIndi = CheckIndi->isChecked();
    // Offered unless the program hid the box; whether this page is the one in front
    // (or the window shown at all) does not matter.
    in.CheckReset = !CheckReset->isHidden() && CheckReset->isChecked();
    in.DatePicker = DatePicker->date();
    in.TimePicker = TimePicker->time();
    in.clockFollowsWorkstation = marks_.mark(DatePicker) == 0 && marks_.mark(TimePicker) == 0;
    in.CheckBoxClock = CheckBoxClock->isChecked();
    in.SpinClock = SpinClock->value();
    in.SpinEdit_Number = number_;
    in.SpinEdit_NumberMarked = marks_.mark(SpinEdit_Number) != 0;
    in.CheckOneTarif = CheckOneTarif->isChecked();
    for (int zone = 0; zone < ZoneCount; ++zone) {
        in.zones[zone].start = Picker_Zone[zone]->time();
        if (!in.CheckShedule || in.CheckOneTarif)
            continue;
        const std::optional<int> tariff = zoneTariff(ValueListEditor1, zone);
        // Checked before anything is queued, so a bad cell never leaves half a write.
        if (!tariff)
            return {std::nullopt, QStringLiteral("Тариф зоны %1 должен быть целым числом").arg(zone)};
        in.zones[zone].tariff = *tariff;
    }
    in.SpinDay = SpinDay->value();
    in.SpinHour = SpinHour->value();
    in.CheckBox1 = displaySet[0]->isChecked();
    in.CheckBox2 = displaySet[1]->isChecked();
    in.CheckBox3 = displaySet[2]->isChecked();
    in.CheckBox4 = displaySet[3]->isChecked();
    return {in, QString()};
}

void SetupPage::restoreDefaults()
{
    CheckOneTarif->setChecked(true);
}

void SetupPage::restore(const RestoredSettings& restored)
{
    CheckOneTarif->setChecked(restored.oneTariff);
    if (restored.password)
        LabeledPass1->setText(*restored.password);
    for (int zone = 0; zone < ZoneCount; ++zone) {
        if (const auto& tariff = restored.zoneTariffs[std::size_t(zone)])
            setZoneTariffText(ValueListEditor1, zone, *tariff);
        if (const auto& time = restored.zoneTimes[std::size_t(zone)]) {
            // Restored start times are taken as they are: no zone shift behind them.
            QTimeEdit* picker = Picker_Zone[std::size_t(zone)];
            const QSignalBlocker quiet(picker);
            setPickerTime(picker, *time);
        }
    }
    if (restored.displaySet) {
        // Values from start-up carry no edit mark.
        for (std::size_t bit = 0; bit < displaySet.size(); ++bit)
            writeKeepingMark(displaySet[bit], [&] { displaySet[bit]->setChecked((*restored.displaySet)[bit]); });
    }
}
