#pragma once
// The "Установка" page: seven group boxes in three columns. Its groups are laid out over
// setup_page*.cpp.
#include <QWidget>
#include <array>

class QAction;
class QCheckBox;
class QDateTime;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

class SetupPage : public QWidget {
public:
    // `current`: the date and time the calendar pickers start with; `countCorrect`: the
    // action the recalculation button runs and whose enabled state it follows.
    SetupPage(const QDateTime& current, QAction* countCorrect, QWidget* parent = nullptr);

    // The column of ValueListEditor1 that holds the zones' tariffs.
    static constexpr int ZoneTariffColumn = 1;
    // The password fields take only what the meter's code page carries, say why a
    // keystroke was refused and show their bytes as a hint.
    void wirePasswordFields();
    // Change handler of both password fields: the field's hint shows its bytes.
    void passwordChanged(QLineEdit* field);
    // The tariff cells of the zone table are picked from a list, not typed.
    void setupScheduleEditor();
    // With a reason, the settings to write are read-only and the page says why above
    // them; with none, they are editable again.
    void setLocked(const QString& why);
    // Master mode (the workshop's own work): the number and the daily correction can be
    // typed, "+" proposes the next number, and the correction is written and can be
    // recalculated from a measured figure. Otherwise they are shown, not edited.
    void shapeForMasterMode(bool master);

    QLabel* LockNotice;  // why the settings cannot be changed now; hidden when they can

    // GroupBox1 " О счетчике "
    QGroupBox* GroupBox1;
    QLineEdit* LabeledCurTime;
    QLabel* LabeledCurTimeLabel;
    QCheckBox* CheckSummer;
    QLabel* LabelNumber;
    QSpinBox* SpinEdit_Number;
    QPushButton* BitBtn1;
    QLabel* LabelNumberRange;  // says that the meter's number does not fit SpinEdit_Number
    QLineEdit* LabeledVersion;
    QLabel* LabeledVersionLabel;
    QLineEdit* EditType;
    QLabel* EditTypeLabel;
    QLineEdit* LabeledNCorrect;
    QLabel* LabeledNCorrectLabel;
    QLineEdit* LabeledOff;
    QLabel* LabeledOffLabel;
    QLineEdit* LabeledDelta;
    QLabel* LabeledDeltaLabel;
    // GroupStatus " Статус : "
    QGroupBox* GroupStatus;
    QPlainTextEdit* Memo1;
    // GroupCalendar " Календарь : "
    QGroupBox* GroupCalendar;
    QTimeEdit* TimePicker;
    QDateEdit* DatePicker;
    QCheckBox* CheckBoxClock;
    QLabel* LabelClock;
    QSpinBox* SpinClock;
    QGroupBox* GroupBox3;
    QLineEdit* EditCorrect;
    QPushButton* BitBtn2;
    // GroupBox2 " Установки для записи "
    QGroupBox* GroupBox2;
    QLineEdit* LabeledPass2;
    QLabel* LabeledPass2Label;
    QCheckBox* CheckShedule;
    QCheckBox* CheckTime;
    QCheckBox* CheckIndi;
    QCheckBox* CheckCorrect;
    QCheckBox* CheckReset;
    QCheckBox* CheckPassword;
    QLineEdit* LabeledPass1;
    QLabel* LabeledPass1Label;
    // GroupBoxCounts " Показания (на расч. день/тек.) : "
    QGroupBox* GroupBoxCounts;
    QLineEdit* LabeledTariff1;
    QLabel* LabeledTariff1Label;
    QLineEdit* LabeledTariff2;
    QLabel* LabeledTariff2Label;
    QLineEdit* LabeledTariff3;
    QLabel* LabeledTariff3Label;
    QLineEdit* EditTariff1;
    QLineEdit* EditTariff2;
    QLineEdit* EditTariff3;
    // GroupSchedule " Расписание : "
    QGroupBox* GroupSchedule;
    QCheckBox* CheckOneTarif;
    QTableWidget* ValueListEditor1;  // column 0 the keys "0".."5", column 1 the tariffs
    QLabel* LabelTime;
    QTimeEdit* Picker_Zone0;
    QTimeEdit* Picker_Zone1;
    QTimeEdit* Picker_Zone2;
    QTimeEdit* Picker_Zone3;
    QTimeEdit* Picker_Zone4;
    QTimeEdit* Picker_Zone5;
    std::array<QTimeEdit*, 6> Picker_Zone{};  // the same six, by zone
    QLabel* Label13;
    QSpinBox* SpinDay;
    QLabel* Label14;
    QSpinBox* SpinHour;
    QCheckBox* CheckReadTarif;
    // GroupBox4 " Индикация "
    QGroupBox* GroupBox4;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckNoIndi;

private:
    void createMeterGroup();
    void createStatusGroup();
    void createCalendarGroup(const QDateTime& current, QAction* countCorrect);
    void createWriteGroup();
    void createCountsGroup();
    void createScheduleGroup();
    void createDisplayGroup();
};
