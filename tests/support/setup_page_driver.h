/*
 * Gives tests a typed handle on each control of the "Установка" page, and a way to fill that page
 * before F12 by choosing values control by control. SetupPageDriver builds on
 * PageDriver<SetupPage>, fetches each control once while it is constructed, and passes its mark
 * and picker calls on to the page it holds. WriteChoices holds one optional per control.
 * chooseWrite walks those optionals in the page's group order and changes only the controls whose
 * choice is set.
 */
#pragma once
// The "Установка" page as tests reach it: its controls found by object name, as Qt's own
// tests find them, and the edit marks the page keeps for them.
#include "app/pages/setup_page.h"
#include "page_driver.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QWidget>
#include <array>
#include <optional>

// Member initializers run after the PageDriver base has been built from window and "TabSheet1",
// and they run in declaration order. Every control<T> call below therefore runs with the base
// already in place, and a control the page creates after the driver is built is not picked up.
class SetupPageDriver : public PageDriver<SetupPage> {
public:
    // The page of `window`, found by its name.
    explicit SetupPageDriver(const QWidget& window) : PageDriver(window, "TabSheet1") {}

    // The edit marks the page keeps: 1 for a value the operator changed.
    EditMarks& marks() const { return page->marks_; }
    // Goes through the page's own clearEditMarks rather than editing the reference that marks()
    // hands out.
    void clearEditMarks() const { page->clearEditMarks(); }
    // Sets a picker as the program does: its mark stays as it was.
    void setPickerDate(QDateEdit* picker, const QDate& date) const { page->setPickerDate(picker, date); }
    void setPickerTime(QTimeEdit* picker, const QTime& time) const { page->setPickerTime(picker, time); }

    // Each pointer is fetched once, at construction, by the exact object name in quotes, so a
    // control renamed on the page must be renamed here too.
    QLabel* LockNotice = control<QLabel>("LockNotice");
    QGroupBox* GroupBox1 = control<QGroupBox>("GroupBox1");
    QLineEdit* LabeledCurTime = control<QLineEdit>("LabeledCurTime");
    QLabel* LabeledCurTimeLabel = control<QLabel>("LabeledCurTimeLabel");
    QCheckBox* CheckSummer = control<QCheckBox>("CheckSummer");
    QLabel* LabelNumber = control<QLabel>("LabelNumber");
    QSpinBox* SpinEdit_Number = control<QSpinBox>("SpinEdit_Number");
    QPushButton* BitBtn1 = control<QPushButton>("BitBtn1");
    QLabel* LabelNumberRange = control<QLabel>("LabelNumberRange");
    QLineEdit* LabeledVersion = control<QLineEdit>("LabeledVersion");
    QLabel* LabeledVersionLabel = control<QLabel>("LabeledVersionLabel");
    QLineEdit* EditType = control<QLineEdit>("EditType");
    QLabel* EditTypeLabel = control<QLabel>("EditTypeLabel");
    QLineEdit* LabeledNCorrect = control<QLineEdit>("LabeledNCorrect");
    QLabel* LabeledNCorrectLabel = control<QLabel>("LabeledNCorrectLabel");
    QLineEdit* LabeledOff = control<QLineEdit>("LabeledOff");
    QLabel* LabeledOffLabel = control<QLabel>("LabeledOffLabel");
    QLineEdit* LabeledDelta = control<QLineEdit>("LabeledDelta");
    QLabel* LabeledDeltaLabel = control<QLabel>("LabeledDeltaLabel");
    QGroupBox* GroupStatus = control<QGroupBox>("GroupStatus");
    QPlainTextEdit* Memo1 = control<QPlainTextEdit>("Memo1");
    QGroupBox* GroupCalendar = control<QGroupBox>("GroupCalendar");
    QTimeEdit* TimePicker = control<QTimeEdit>("TimePicker");
    QDateEdit* DatePicker = control<QDateEdit>("DatePicker");
    QCheckBox* CheckBoxClock = control<QCheckBox>("CheckBoxClock");
    QLabel* LabelClock = control<QLabel>("LabelClock");
    QSpinBox* SpinClock = control<QSpinBox>("SpinClock");
    QGroupBox* GroupBox3 = control<QGroupBox>("GroupBox3");
    QLineEdit* EditCorrect = control<QLineEdit>("EditCorrect");
    QPushButton* BitBtn2 = control<QPushButton>("BitBtn2");
    QGroupBox* GroupBox2 = control<QGroupBox>("GroupBox2");
    QLineEdit* LabeledPass2 = control<QLineEdit>("LabeledPass2");
    QLabel* LabeledPass2Label = control<QLabel>("LabeledPass2Label");
    QCheckBox* CheckShedule = control<QCheckBox>("CheckShedule");
    QCheckBox* CheckTime = control<QCheckBox>("CheckTime");
    QCheckBox* CheckIndi = control<QCheckBox>("CheckIndi");
    QCheckBox* CheckCorrect = control<QCheckBox>("CheckCorrect");
    QCheckBox* CheckReset = control<QCheckBox>("CheckReset");
    QCheckBox* CheckPassword = control<QCheckBox>("CheckPassword");
    QLineEdit* LabeledPass1 = control<QLineEdit>("LabeledPass1");
    QLabel* LabeledPass1Label = control<QLabel>("LabeledPass1Label");
    QGroupBox* GroupBoxCounts = control<QGroupBox>("GroupBoxCounts");
    QLineEdit* LabeledTariff1 = control<QLineEdit>("LabeledTariff1");
    QLabel* LabeledTariff1Label = control<QLabel>("LabeledTariff1Label");
    QLineEdit* LabeledTariff2 = control<QLineEdit>("LabeledTariff2");
    QLabel* LabeledTariff2Label = control<QLabel>("LabeledTariff2Label");
    QLineEdit* LabeledTariff3 = control<QLineEdit>("LabeledTariff3");
    QLabel* LabeledTariff3Label = control<QLabel>("LabeledTariff3Label");
    QLineEdit* EditTariff1 = control<QLineEdit>("EditTariff1");
    QLineEdit* EditTariff2 = control<QLineEdit>("EditTariff2");
    QLineEdit* EditTariff3 = control<QLineEdit>("EditTariff3");
    QGroupBox* GroupSchedule = control<QGroupBox>("GroupSchedule");
    QCheckBox* CheckOneTarif = control<QCheckBox>("CheckOneTarif");
    // The zone table: row n holds zone n, and chooseWrite writes tariffs into
    // SetupPage::ZoneTariffColumn of rows 0 to 5.
    QTableWidget* ValueListEditor1 = control<QTableWidget>("ValueListEditor1");
    QLabel* LabelTime = control<QLabel>("LabelTime");
    QTimeEdit* Picker_Zone0 = control<QTimeEdit>("Picker_Zone0");
    QTimeEdit* Picker_Zone1 = control<QTimeEdit>("Picker_Zone1");
    QTimeEdit* Picker_Zone2 = control<QTimeEdit>("Picker_Zone2");
    QTimeEdit* Picker_Zone3 = control<QTimeEdit>("Picker_Zone3");
    QTimeEdit* Picker_Zone4 = control<QTimeEdit>("Picker_Zone4");
    QTimeEdit* Picker_Zone5 = control<QTimeEdit>("Picker_Zone5");
    QLabel* Label13 = control<QLabel>("Label13");
    QSpinBox* SpinDay = control<QSpinBox>("SpinDay");
    QLabel* Label14 = control<QLabel>("Label14");
    QSpinBox* SpinHour = control<QSpinBox>("SpinHour");
    QCheckBox* CheckReadTarif = control<QCheckBox>("CheckReadTarif");
    QGroupBox* GroupBox4 = control<QGroupBox>("GroupBox4");
    QCheckBox* CheckBox1 = control<QCheckBox>("CheckBox1");
    QCheckBox* CheckBox2 = control<QCheckBox>("CheckBox2");
    QCheckBox* CheckBox3 = control<QCheckBox>("CheckBox3");
    QCheckBox* CheckBox4 = control<QCheckBox>("CheckBox4");
    QCheckBox* CheckNoIndi = control<QCheckBox>("CheckNoIndi");
    // This array must stay declared after Picker_Zone0..5. Members are initialized in declaration
    // order, so moving it up would copy pointers that are not yet set. Index n is zone n, which
    // chooseWrite relies on for starts[n].
    std::array<QTimeEdit*, 6> Picker_Zone{Picker_Zone0, Picker_Zone1, Picker_Zone2,
                                          Picker_Zone3, Picker_Zone4, Picker_Zone5};
};

// The "Установка" page of `window`.
inline SetupPageDriver setupPage(const QWidget& window)
{
    return SetupPageDriver(window);
}

// What the operator chooses for F12 on "Установка", control by control; a control left
// empty keeps what the page shows.
struct WriteChoices {
    // std::nullopt, the default, leaves a control as the page shows it; an engaged false or zero
    // is written like any other value.
    std::optional<QString> accessPassword{};        // LabeledPass2
    std::optional<bool> writePassword{};            // CheckPassword
    std::optional<QString> newPassword{};           // LabeledPass1
    std::optional<bool> writeClock{};               // CheckTime
    std::optional<QDate> date{};                    // DatePicker
    std::optional<QTime> time{};                    // TimePicker
    std::optional<bool> summerTimeSwitch{};         // CheckBoxClock
    std::optional<int> number{};                    // SpinEdit_Number, typed: marked as the operator's
    std::optional<bool> writeCorrection{};          // CheckCorrect
    std::optional<int> correction{};                // SpinClock
    std::optional<bool> writeSchedule{};            // CheckShedule
    std::optional<bool> oneTariff{};                // CheckOneTarif
    // Element n goes to row n of ValueListEditor1 as decimal text, e.g. {1,2,3,1,2,3} puts "3" in
    // row 2.
    std::optional<std::array<int, 6>> tariffs{};    // the zone table's tariff column, by zone
    // Each zone's start is optional on its own, unlike tariffs, which are set for all six zones or
    // for none.
    std::array<std::optional<QTime>, 6> starts{};   // Picker_Zone0..5 by zone, set as the program sets them
    std::optional<int> billingDay{};                // SpinDay
    std::optional<int> billingHour{};               // SpinHour
    std::optional<bool> writeDisplay{};             // CheckIndi
    // Index 0 is CheckBox1 and index 3 is CheckBox4.
    std::array<std::optional<bool>, 4> display{};   // CheckBox1..4
    std::optional<bool> reset{};                    // CheckReset
};

// Ticks and types `choices` on `page`, group by group in the page's order.
inline void chooseWrite(const SetupPageDriver& page, const WriteChoices& choices)
{
    // Each helper acts only on an engaged optional, so an engaged false unticks the box, which is
    // not the same as leaving it empty.
    const auto tick = [](QCheckBox* box, const std::optional<bool>& ticked) {
        if (ticked)
            box->setChecked(*ticked);
    };
    const auto type = [](QLineEdit* field, const std::optional<QString>& text) {
        if (text)
            field->setText(*text);
    };
    // QSpinBox::setValue clamps to the box's range, so a value outside it lands on the nearest
    // bound instead of failing.
    const auto spin = [](QSpinBox* box, const std::optional<int>& value) {
        if (value)
            box->setValue(*value);
    };
    type(page.LabeledPass2, choices.accessPassword);
    tick(page.CheckPassword, choices.writePassword);
    type(page.LabeledPass1, choices.newPassword);
    tick(page.CheckTime, choices.writeClock);
    // Date and time go to the pickers' own setters, not through setPickerDate/setPickerTime as the
    // zone starts do, so they get whatever the page does on an ordinary change.
    if (choices.date)
        page.DatePicker->setDate(*choices.date);
    if (choices.time)
        page.TimePicker->setTime(*choices.time);
    tick(page.CheckBoxClock, choices.summerTimeSwitch);
    spin(page.SpinEdit_Number, choices.number);
    tick(page.CheckCorrect, choices.writeCorrection);
    spin(page.SpinClock, choices.correction);
    tick(page.CheckShedule, choices.writeSchedule);
    tick(page.CheckOneTarif, choices.oneTariff);
    // One pass over the six zones sets each zone's tariff cell and start. It expects row zone of
    // the table to already hold an item in ZoneTariffColumn.
    for (std::size_t zone = 0; zone < page.Picker_Zone.size(); ++zone) {
        if (choices.tariffs)
            page.ValueListEditor1->item(int(zone), SetupPage::ZoneTariffColumn)->setText(QString::number((*choices.tariffs)[zone]));
        // Goes through the page's setPickerTime, so the zone picker's edit mark stays as it was.
        if (choices.starts[zone])
            page.setPickerTime(page.Picker_Zone[zone], *choices.starts[zone]);
    }
    spin(page.SpinDay, choices.billingDay);
    spin(page.SpinHour, choices.billingHour);
    tick(page.CheckIndi, choices.writeDisplay);
    // Element n of choices.display drives CheckBox(n+1); an empty element keeps that box as shown.
    const std::array<QCheckBox*, 4> displaySet{page.CheckBox1, page.CheckBox2, page.CheckBox3, page.CheckBox4};
    for (std::size_t bit = 0; bit < displaySet.size(); ++bit)
        tick(displaySet[bit], choices.display[bit]);
    tick(page.CheckReset, choices.reset);
}
