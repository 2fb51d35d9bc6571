#pragma once
// The "Установка" page as tests reach it: its controls found by object name, as Qt's own
// tests find them, and the edit marks the page keeps for them.
#include "app/pages/setup_page.h"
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
#include <stdexcept>
#include <string>

class SetupPageDriver {
    // Declared before the controls: they are found once it is set.
    SetupPage* page_;

public:
    // The page of `window`, found by its name.
    explicit SetupPageDriver(const QWidget& window) : page_(findPage(window)) {}

    // The page itself, for its public face.
    SetupPage& page() const { return *page_; }
    // The edit marks the page keeps: 1 for a value the operator changed.
    EditMarks& marks() const { return page_->marks_; }
    void clearEditMarks() const { page_->clearEditMarks(); }
    // Sets a picker as the program does: its mark stays as it was.
    void setPickerDate(QDateEdit* picker, const QDate& date) const { page_->setPickerDate(picker, date); }
    void setPickerTime(QTimeEdit* picker, const QTime& time) const { page_->setPickerTime(picker, time); }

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
    std::array<QTimeEdit*, 6> Picker_Zone{Picker_Zone0, Picker_Zone1, Picker_Zone2,
                                          Picker_Zone3, Picker_Zone4, Picker_Zone5};

private:
    static SetupPage* findPage(const QWidget& window)
    {
        auto* page = window.findChild<SetupPage*>(QStringLiteral("TabSheet1"));
        if (!page)
            throw std::logic_error("the window has no page TabSheet1");
        return page;
    }
    template <typename Control>
    Control* control(const char* name) const
    {
        auto* found = page_->findChild<Control*>(QLatin1String(name));
        if (!found)
            throw std::logic_error(std::string("no control ") + name + " on the page TabSheet1");
        return found;
    }
};

// The "Установка" page of `window`.
inline SetupPageDriver setupPage(const QWidget& window)
{
    return SetupPageDriver(window);
}
