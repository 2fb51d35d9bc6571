#pragma once
// The "Установка" page: seven group boxes in three columns. It shows the meter's values
// as the session decoded them, keeps which controls the operator changed (the edit
// marks) and reads the operator's choices as a write's inputs. Its groups are laid out
// over setup_page*.cpp; its controls are its own.
#include "app/edit_marks.h"
#include "programming/password.h"
#include "programming/schedule.h"
#include "programming/settings_write.h"
#include "session/meter_data.h"
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QCheckBox;
class QDate;
class QDateTime;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTime;
class QTimeEdit;
class TickedFieldTexts;
struct RestoredSettings;

class SetupPage : public QWidget {
    Q_OBJECT

public:
    // `current`: the date and time the calendar pickers start with; `countCorrect`: the
    // action the recalculation button runs, whose enabled state it follows, and which the
    // page enables while the measured figure can be recalculated.
    SetupPage(const QDateTime& current, QAction* countCorrect, QWidget* parent = nullptr);

    // The column of the zone table that holds the zones' tariffs.
    static constexpr int ZoneTariffColumn = 1;

    // ---- Shaping ----------------------------------------------------------------------
    // Master mode (the workshop's own work): the number and the daily correction can be
    // typed, "+" proposes the next number, and the correction is written and can be
    // recalculated from a measured figure. Otherwise they are shown, not edited.
    void shapeForMasterMode(bool master);
    // The clock's drift since the last programming is shown where it is measured.
    void showDrift(bool shown);
    // With a reason, the settings to write are read-only and the page says why above
    // them; with none, they are editable again.
    void setLocked(const QString& why);

    // ---- The meter's values --------------------------------------------------------
    // A value the operator changed (an edit mark) stays until the marks are cleared; the
    // meter's value does not overwrite it. Setting a value from the meter never marks it.
    // The meter's fields look live only while connected; their values stay readable.
    void setMeterDataLive(bool live);
    // The meter's data forgotten: its fields empty, the number 0 and every mark cleared.
    void showMeterDataCleared();
    void showIdentity(const MeterData& m);
    // True when the number shown changed.
    bool showNumber(std::uint32_t number);
    // The clock and operating time are written at the window's tick through `ticked`.
    void showClock(const MeterData& m, TickedFieldTexts& ticked);
    void showStatus(const MeterData& m);
    void showCorrection(int correction);
    void showSchedule(const ScheduleReply& r);
    void showDisplaySet(const DisplaySetReply& r);
    void showReadings(const ReadingsReply& r);
    void showCounters(const CountersReply& r, TickedFieldTexts& ticked);
    void showBilling(const BillingReply& r);
    // The calendar pickers follow the workstation's clock until the operator changes them.
    void followClock(const QDateTime& current);
    void focusNumber();

    // ---- What the operator chose -----------------------------------------------------
    // Whether the poll reads the schedule and the display set ("Не считывать" unticked).
    bool readsSchedule() const;
    bool readsDisplaySet() const;
    // The number the field shows, and the operator's number (typed, scanned or proposed
    // by "+") when the operator gave one since the marks were last cleared.
    int shownNumber() const { return number_; }
    std::optional<int> operatorNumber() const;
    // A scanned number: set even while the field is read-only; a changed value marks it
    // as typing does.
    void takeScannedNumber(int number);
    // The number "+" proposed, marked as the operator's.
    void takeProposedNumber(int number);
    // Why the settings chosen cannot be written as they are; empty when they can (a new
    // password ending in a blank).
    QString passwordRefusal() const;
    // The settings chosen as a write's input; no input, and the reason, when a zone's
    // tariff is not a number.
    SettingsWriteRead settingsWriteInput();
    // The two password fields as they stand.
    PasswordFields passwords() const;
    // The meter took the new password of the write started with `written` (none: of the
    // fields as they stand): the new password opens the meter from now on.
    void newPasswordTaken(const std::optional<SettingsWriteInput>& written);
    // The bench's meters took the new password of `sent`: as after a single write,
    // unless the operator has typed other passwords since the write started.
    void newPasswordTakenOnBench(const PasswordFields& sent);

    // ---- Saved settings --------------------------------------------------------------
    // As start-up begins: one-tariff operation ticked.
    void restoreDefaults();
    // The settings saved by the last write (an empty value leaves its control as it is).
    void restore(const RestoredSettings& restored);

    // ---- Clock correction (F9, F8), in master mode ----------------------------------
    // The correction computed from the measured figure, as the operator's value.
    void recalculateCorrection();
    void focusCorrection();

signals:
    // "+" beside the number: the operator asks for the next number.
    void nextNumberAsked();

private:
    friend class SetupPageDriver;  // the tests' view of the page

    void createMeterGroup();
    void createStatusGroup();
    void createCalendarGroup(const QDateTime& current, QAction* countCorrect);
    void createWriteGroup();
    void createCountsGroup();
    void createScheduleGroup();
    void createDisplayGroup();
    // The password fields take only what the meter's code page carries, say why a
    // keystroke was refused and show their bytes as a hint.
    void wirePasswordFields();
    void passwordChanged(QLineEdit* field);
    // The tariff cells of the zone table are picked from a list, not typed; a changed
    // start pushes later zones behind it.
    void wireScheduleEditor();
    void zoneStartChanged(int zone);
    // Which controls mark themselves when the operator changes them.
    void wireEditMarks();
    // F9 is enabled only while EditCorrect holds a figure that can be recalculated; the
    // correction is typed with at most two characters.
    void wireCorrection();
    void clearEditMarks() { marks_.clearTree(this); }
    // Setting a picker from the program leaves its edit mark as it was.
    void setPickerDate(QDateEdit* picker, const QDate& date);
    void setPickerTime(QTimeEdit* picker, const QTime& time);
    // A control the operator may edit: written only while it carries no edit mark.
    void setUnmarkedSpin(QSpinBox* spin, int value);
    // Runs `write` on `control` and leaves the control's edit mark as it was.
    template <typename Write>
    void writeKeepingMark(QWidget* control, Write write)
    {
        const int mark = marks_.mark(control);
        write();
        marks_.setMark(control, mark);
    }

    // The edit mark of each control: 1 once the operator changed it; the zone pickers'
    // slots hold their zone numbers.
    EditMarks marks_;
    int number_ = 0;  // the number the field shows, as it changed
    QAction* countCorrect_;

    QLabel* LockNotice;  // why the settings cannot be changed now; hidden when they can

    // GroupBox1 " О счетчике "
    QGroupBox* GroupBox1;
    QLineEdit* LabeledCurTime;
    QCheckBox* CheckSummer;
    QLabel* LabelNumber;
    QSpinBox* SpinEdit_Number;
    QPushButton* BitBtn1;
    QLabel* LabelNumberRange;  // says that the meter's number does not fit SpinEdit_Number
    QLineEdit* LabeledVersion;
    QLineEdit* EditType;
    QLineEdit* LabeledNCorrect;
    QLineEdit* LabeledOff;
    QLineEdit* LabeledDelta;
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
    std::array<QLineEdit*, 3> billingReadings{};  // LabeledTariff1..3
    std::array<QLineEdit*, 3> currentReadings{};  // EditTariff1..3
    // GroupSchedule " Расписание : "
    QGroupBox* GroupSchedule;
    QCheckBox* CheckOneTarif;
    QTableWidget* ValueListEditor1;  // column 0 the keys "0".."5", column 1 the tariffs
    QLabel* LabelTime;
    std::array<QTimeEdit*, 6> Picker_Zone{};  // Picker_Zone0..5, by zone
    QLabel* Label13;
    QSpinBox* SpinDay;
    QLabel* Label14;
    QSpinBox* SpinHour;
    QCheckBox* CheckReadTarif;
    // GroupBox4 " Индикация "
    QGroupBox* GroupBox4;
    std::array<QCheckBox*, 4> displaySet{};  // CheckBox1..4
    QCheckBox* CheckNoIndi;
};
