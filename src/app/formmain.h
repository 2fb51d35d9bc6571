#pragma once
// The main window: every control under its name, the operating modes, the meter data
// and the exchange engine. Its code is split by subsystem over the formmain_*.cpp files;
// the files marked "filled by ..." below hold the steps other subsystems complete.
#include "app/config_store.h"
#include "app/edit_marks.h"
#include "app/meter_port_slot.h"
#include "app/workbook_desktop.h"
#include "journals/journal_export.h"
#include "link/exchange_engine.h"
#include "link/port_list.h"
#include "records/db_outcome.h"
#include "records/db_rows.h"
#include "records/recorder.h"
#include "records/sql_database.h"
#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IndicatorShape;
struct RestoredSettings;
class JournalChart;
class MessagePresenter;
class TAboutBox;
class TFormHelp;
class ThrottledLabelText;
class TVaComm;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;

// Where the serial ports of the machine come from; tests give a tree of their own so
// that nothing depends on, or touches, the machine's ports.
struct PortSource {
    QString sysClassTty = QStringLiteral("/sys/class/tty");
    // The device tried for port n (1..8) when the machine lists no port at all.
    std::function<QString(int n)> probeDevice = [](int n) { return QStringLiteral("/dev/ttyS%1").arg(n - 1); };
};

class TFormMain : public QMainWindow, public ExchangeHost {
public:
    // `config`: the configuration key; `presenter`: every message box; `workDir`: the
    // working directory holding the marker file, the local table and the help file.
    // Construction runs the whole start-up (FormCreate).
    TFormMain(ConfigStore config, MessagePresenter& presenter, const QString& workDir, PortSource ports = {},
              QWidget* parent = nullptr);
    ~TFormMain() override;

    // ---- Configuration and modes ----------------------------------------------------
    ConfigStore config;
    MessagePresenter& presenter;
    const QString workDir;
    bool MasterMode = false;
    bool SqlMode = false;
    bool NtPlatform = true;
    bool ScannerAllowed = true;  // false when `NoScaner` is present
    int ConfigPort = 1;          // meter port to preselect (`Port`)
    int ConfigScanner = 2;       // scanner port to preselect (`Scaner`)
    int MeterPortNum = 1;        // `PortNum` of the meter port, saved as `Port` at close
    int ScannerPortNum = 2;      // `PortNum` of the scanner port, saved as `Scaner` at close

    // ---- Meter data (besides the controls) ------------------------------------------
    std::uint32_t ReadNumber = 0;
    std::uint8_t StatusByte = 0;
    std::uint32_t OperatingSeconds = 0;
    QDateTime LastSettingTime;  // null stands for 0: no programming on record
    double DriftSum = 0;
    int DriftCount = 0;

    // ---- Engine, edit marks, seams --------------------------------------------------
    std::unique_ptr<ExchangeEngine> engine;
    EditMarks marks;
    // The meter port the engine uses; a closed null port until one is plugged in.
    void setMeterPort(std::unique_ptr<MeterPort> port) { meterPort_.plug(std::move(port)); }
    // The system's default beep; tests count calls instead.
    std::function<void()> beep;
    // The workstation clock as Timer3 reads it.
    std::function<QDateTime()> now;

    // ---- Other windows (set by the program entry; may be null in tests) ------------
    TAboutBox* AboutBox = nullptr;
    QDialog* FormSpoilage = nullptr;
    QDialog* FormStatus = nullptr;
    TFormHelp* FormHelp = nullptr;

    // ---- Actions (ActionList1, in order) --------------------------------------------
    QList<QAction*> ActionList1;
    QAction* ActionConnect;
    QAction* ActionDisconnect;
    QAction* ActionSetting;
    QAction* ActionReset;
    QAction* ActionOpen;
    QAction* ActionClose;
    QAction* ActionSpoilage;
    QAction* ActionFocusCorrect;
    QAction* ActionCountCorrect;

    // ---- Main menu ------------------------------------------------------------------
    QMenuBar* MainMenu1;
    QMenu* N1;
    QMenu* NPort;
    QActionGroup* NPortGroup;  // the radio items of NPort, added by port enumeration
    QMenu* NBaud;
    QActionGroup* NBaudGroup;
    QAction* N12001;
    QAction* N24001;
    QAction* N48001;
    QAction* N96001;
    QAction* N3;
    QAction* N4;
    QAction* NExit;
    QMenu* N6;
    QAction* N7;
    QAction* N16;
    QAction* N10;
    QMenu* N11;
    QAction* N12;
    QAction* N13;
    QAction* N17;
    QMenu* N14;
    QAction* N19;
    QAction* N15;

    // ---- Tool bar and status bar ----------------------------------------------------
    QToolBar* ToolBar1;
    QWidget* Panel1;
    QLabel* Label1;
    QComboBox* ComboPort;
    QLabel* LabelBaud;
    QComboBox* ComboBaud;
    QToolButton* ToolButton1;
    QToolButton* ToolButton3;
    QToolButton* ToolButton5;
    QToolButton* ToolButton11;
    QToolButton* ToolButton7;
    QToolButton* ToolButton9;
    QToolButton* ToolButton10;
    QWidget* Panel5;
    QLabel* Label3;
    QComboBox* ComboScaner;
    QCheckBox* CheckBox5;
    IndicatorShape* Shape1;
    QStatusBar* StatusBar1;
    QLabel* StatusBar1Panel0;  // frames sent, 250 px
    QLabel* StatusBar1Panel1;  // line events, 50 px

    // ---- Pages ----------------------------------------------------------------------
    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Установка"
    QWidget* TabSheet6;  // "Plc-модем"
    QWidget* TabSheet3;  // "Журнал"
    QWidget* TabSheet4;  // the log page ("Терминал" / "Протокол")
    QWidget* TabSheet5;  // "База данных"

    // "Установка": GroupBox1 " О счетчике "
    QGroupBox* GroupBox1;
    QLineEdit* LabeledCurTime;
    QLabel* LabeledCurTimeLabel;
    QCheckBox* CheckSummer;
    QLabel* LabelNumber;
    QSpinBox* SpinEdit_Number;
    QPushButton* BitBtn1;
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

    // "Plc-модем"
    QGroupBox* GroupBox5;
    QLineEdit* EditGroup;
    QLabel* EditGroupLabel;
    QLineEdit* EditAddress;
    QLabel* EditAddressLabel;
    QPushButton* BtnWriteAddress;
    QLabel* Label2;
    QSpinBox* SpinGroup;
    QLabel* Label7;
    QSpinBox* SpinAddress;
    QGroupBox* GroupBox13;
    QTableWidget* ListRoute;  // columns "№", "Адрес", "Номер"; rows 0..3
    QLabel* Label12;
    QSpinBox* SpinRoute;
    QPushButton* ButtonDelRoute;
    QLabel* Label15;
    QSpinBox* SpinAddr;
    QLineEdit* EditNumb;
    QLabel* EditNumbLabel;
    QPushButton* BtnWriteRoute;

    // "Журнал"
    QTabWidget* PageControl2;
    QWidget* TabSheet7;  // "Годовой журнал"
    QPushButton* BitBtn3 = nullptr;
    QProgressBar* Gauge1;
    QLabel* Panel4;
    QTableWidget* GridJour;  // 13 x 5; row 0 and column 0 hold the headings
    JournalChart* ChartJour;  // monthly energy per tariff, beside GridJour
    QPushButton* BtnJournal;
    QWidget* TabSheet8;  // "Журнал потребления"
    QPushButton* BitBtn5 = nullptr;
    QProgressBar* Gauge2;
    QTreeWidget* ListView1;
    QPushButton* BtnDiary;

    // Log page
    QCheckBox* CheckBox_Terminal;
    QPlainTextEdit* Memo_Terminal;

    // "База данных"
    QWidget* Panel6;
    QLabel* Label4;
    QSpinBox* SpinFilter;
    QLabel* Label5;
    QDateEdit* DTP1;
    QLabel* Label6;
    QDateEdit* DTP2;
    QStatusBar* StatusBar2;
    QLabel* StatusBar2Panel0;
    QTableView* DBGrid1;

    // ---- Timers ---------------------------------------------------------------------
    QTimer* Timer1;      // the engine's send timer
    QTimer* Timer2;      // the engine's reply time-out
    QTimer* TimerShape;  // the engine's indicator timer
    QTimer* Timer3;      // pickers follow the clock, 500 ms
    QTimer* TimerStart;  // first request after a connect, 100 ms, single shot

    // ---- Start-up, close, modes (formmain_startup.cpp, formmain_modes.cpp) -----------
    void FormCreate();
    void FormActivate();
    void FormClose();
    void NExitClick();
    void Timer3Timer();
    void ShapeForMasterMode();
    void ShapeForSqlMode();
    // Step 13: the last logged settings, from the recorder of the mode.
    void RestoreLastSettings();

    // ---- Recording (formmain_recording.cpp) -----------------------------------------
    // Where the meters' programmings are kept: the production database in SqlMode,
    // the local table otherwise. Chosen once the mode is known (start-up step 5); until
    // then the local table.
    std::unique_ptr<Recorder> recorder;
    void chooseRecorder();
    // Tells the operator what the recorder reported, in its order.
    void showNotices(const RecorderNotices& notices);
    // A finished settings write handed to the recorder.
    void recordFinishedWrite();
    // The date of the shown meter's last programming into LastSettingTime, where the
    // recorder keeps a history.
    void fetchLastProgramming(int number);

    // ---- Edit marks (formmain_edit_marks.cpp) ---------------------------------------
    // Sets the mark of the control that raised a change to 1.
    void SpinEdit_AddrChange(QWidget* sender);
    void ClearEditMarks(QWidget* root) { marks.clearTree(root); }
    // Setting a picker from the program leaves its edit mark as it was.
    void setPickerDate(QDateEdit* picker, const QDate& date);
    void setPickerTime(QTimeEdit* picker, const QTime& time);

    // ---- Engine side (formmain_exchange.cpp) ----------------------------------------
    void ClearMeterData();
    void ActionResetExecute();
    void Memo_TerminalChange();
    // A decoder warning: one log line while the terminal log is switched on.
    void terminalWarning(const QString& text);
    // Text of a panel of StatusBar1.
    QString statusPanel(int panel) const;

    bool isConnected() const override;
    bool terminalEnabled() const override;
    bool masterMode() const override;
    void appendLogLine(const QString& line) override;
    void setStatusPanel(int panel, const QString& text) override;
    void setSettingEnabled(bool enabled) override;
    void showIndicator(bool success) override;
    void hideIndicator() override;
    void reportWriteFailure() override;
    void logFinishedWrite() override;
    void clearMeterData() override;
    void refreshPassword(QByteArray& request) override;

    // ---- What the operator is told in the status bar (formmain_status.cpp) -----------
    QLabel* StatusBarAnswer = nullptr;  // "Нет ответа от счетчика" while the meter is silent
    QLabel* StatusBarWrite = nullptr;   // "Запись…", then the outcome of the last write
    void exchangeFailed(const ExchangeFailure& failure) override;
    void meterAnswering(bool answering) override;
    void queueChanged() override { updateJournalButtons(); }
    // A settings write is about to be queued: "Запись…", nothing acknowledged yet.
    void writeStarted();
    // The meter acknowledged a write request (settings or PLC modem).
    void writeAcknowledged(std::uint8_t code);
    // A PLC modem write was queued: `frame` is its own request, `what` names it.
    void plcWriteQueued(const QByteArray& frame, const QString& done, const QString& failed);
    // The connection ends under a write (operator's disconnect or a lost port).
    void noteWriteInterrupted();
    // A factory-number reply: another meter's number ends the shown write result.
    void meterNumberSeen(std::uint32_t number);
    // Meter-data fields look live only while connected; their values stay readable.
    void setMeterDataLive(bool live);
    // The meter port went away while connected (adapter unplugged, hang-up).
    void PortLost();
    void WireStatusMessages();

    // ---- Other windows (formmain_windows.cpp) ---------------------------------------
    void N15Click();  // About
    void N17Click();  // status decoder
    void N19Click();  // help

    // ---- Port selection and connection: filled by the connection work ----------------
    // (formmain_connection.cpp)
    void EnumeratePorts(int meterPort, int scannerPort);
    // The ports offered in the two lists, with the device behind each name.
    QList<PortEntry> PortList;
    const PortSource portSource;
    // Lists the ports 1 to 8 that can be opened and take a 0x00 byte.
    void probePorts(const std::function<void(const QString& name, int number, const QString& path)>& addPort);
    TVaComm* VaComm1 = nullptr;  // the meter port
    TVaComm* VaComm2 = nullptr;  // the scanner port
    // The device path of a port name ("COM3", "Com3"), for both components.
    QString devicePathOf(const QString& portName) const;
    void PortItemClick(QAction* item);
    void ComboPortChange();
    void ComboBaudChange();
    void N12001Click(QAction* item);
    // Connected: the port and speed choices lock and only "Разорвать" is offered.
    void setConnectedControls(bool connected);
    // Step 8 of start-up: the port numbers of the two ports from the two lists.
    void ApplyPortSelection();
    void ActionConnectExecute();
    void ActionDisconnectExecute();
    void TimerStartTimer();
    void WireConnection();

    // ---- Scanner (formmain_scanner.cpp) ---------------------------------------------
    void OpenScannerAtStart();
    void CloseScanner();
    void WireScanner();
    void ComboScanerChange();
    void CheckBox5Click();
    void VaComm2RxChar(int count);
    // One complete code from the scanner.
    void Scanned(const QString& code);
    QString ScanText;              // characters since the last complete code
    QLabel* ScanStatus = nullptr;  // status bar: the last rejected code

    // ---- Poll reply decoding: filled by the decoders (formmain_decoders.cpp) -------
    // Puts the reply handlers into engine->dispatch.
    void InstallReplyHandlers();
    // The last-programming query (QueryDelta), run in SqlMode when a number reply
    // changes the shown number: the date-time of the meter's last recorded
    // programming, null when there is none. May throw when the database fails.
    // Filled by the production database work; until then no date is known.
    std::function<QDateTime(int number, int typeId)> lastProgrammingQuery = [](int, int) { return QDateTime(); };

    // ---- Settings write (formmain_settings_write.cpp) -------------------------------
    void ActionSettingExecute();
    void RefreshPasswordFrame(QByteArray& request);
    // Reply to the new-password request (code 21): the password fields come into step.
    void PasswordReply(const QByteArray& reply);
    void BitBtn1Click();
    // Change handler of both password fields: the field's hint shows its bytes.
    void LabeledPass1Change(QLineEdit* sender);
    void WireSettingsWrite();
    // Production-database seams, replaced by the database code and by tests.
    // SqlMode, before a settings write: the workstation clock from the server; throws
    // on failure, and then nothing is queued.
    std::function<void()> syncClockFromServer = [] {};
    // QueryMaxSql with `type_id`: one row with the smallest unprogrammed number, or no row.
    std::function<DbOutcome<DbRows>(int typeId)> queryMaxSql = [](int) { return DbOutcome<DbRows>(DbRows()); };

    // ---- Schedule editing (formmain_schedule.cpp) -----------------------------------
    // Step 10 of start-up: the pick lists of the zone table.
    void SetupScheduleEditor();
    void WireSchedule();
    // The operator changed the start of `zone`: later zones that would no longer start
    // after it are pushed behind it. Code that sets a zone picker blocks its signals
    // (QSignalBlocker), so this runs for the operator's own edits only.
    void Picker_Zone0Change(int zone);
    // Any change of the zone table's rows marks the table.
    void ValueListEditor1StringsChange();

    // ---- Clock correction (formmain_correction.cpp) ---------------------------------
    void ActionCountCorrectExecute();
    void ActionFocusCorrectExecute();
    // F9 is enabled only while EditCorrect holds a figure that can be recalculated.
    void EditCorrectChange();
    void WireCorrection();

    // ---- PLC modem (formmain_plc.cpp) -----------------------------------------------
    void BtnWriteAddressClick();
    void BtnWriteRouteClick();
    void ButtonDelRouteClick();
    void WirePlc();
    // Reply to a route request (code 32): one row of ListRoute.
    void RouteReply(const QByteArray& reply);

    // ---- Journals and export (formmain_journals.cpp, formmain_export.cpp) -----------
    void BitBtn3Click();
    void BitBtn5Click();
    void BtnJournalClick();
    void BtnDiaryClick();
    bool SpreadsheetAvailable();
    // Replies to the journal requests (codes 18 and 19).
    void JournalReply(const QByteArray& reply);
    void DiaryReply(const QByteArray& reply);
    // Where exported workbooks are written, and the desktop that opens them.
    QString exportDir;
    WorkbookDesktop workbookDesktop;
    // The number of the meter each journal was read from (0: none read yet).
    std::uint32_t annualJournalNumber = 0;
    std::uint32_t consumptionJournalNumber = 0;
    // Status bar: where the last exported workbook was written.
    QLabel* StatusBarExport = nullptr;
    // Writes `table` (row 0 its titles) as a workbook and hands it to the desktop.
    void exportJournal(const QString& name, const QList<QStringList>& table, std::uint32_t meterNumber);
    // Lets the operator choose where the workbook goes; `written` is the workbook
    // already written (empty: none could be written where exports go).
    void saveJournalElsewhere(const QString& written, const QString& name,
                              const QList<QList<ExportCell>>& rows, const QString& suggested);
    void showExportResult(const QString& text);
    // The journal buttons follow the queue: a reading or a settings write under way
    // disables "Прочитать".
    void updateJournalButtons();

    // ---- Local settings log (formmain_local_log.cpp) --------------------------------
    // The settings restored at start-up (from the local log or the production
    // database) into the controls.
    void applyRestoredSettings(const RestoredSettings& restored);
    void ActionOpenExecute();
    void ActionCloseExecute();
    // Reads the filtered rows into the open browse view; false (error shown) when the
    // table cannot be read.
    bool reloadBrowseView();
    void WireLocalLog();

    // ---- Production database (formmain_database.cpp) -------------------------------
    void IdentifyWorkstation();
    // True when the workstation, operator and plant are known; otherwise identifies the
    // workstation first (which ends the program when it cannot) and tells whether it now is.
    bool ensureWorkstationIdentified();
    // A database box: what failed and what to do, then the server's own message without
    // its context and codes; the whole text goes to the terminal log as well.
    void databaseError(const QString& caption, const QString& whatToDo, const QString& engineText);
    // Its text: `whatToDo` and the server's message; when the connection itself could
    // not be opened, that this mode needs its database, which server and database were
    // tried, the system's reason and where their settings are.
    QString databaseBoxText(const QString& whatToDo, const QString& engineText);
    // The server's time onto the workstation clock; a failure when the server cannot be
    // asked. When the system refuses to set the clock, `now` keeps the server's offset.
    DbStatus SyncClockFromServer();
    // The production-database seams above, wired to Database1.
    void WireDatabase();
    // The connection of the production database from the configuration group
    // [Database], made on first use; a failure when the group cannot be used.
    DbOutcome<SqlConnection*> productionDatabase();
    std::unique_ptr<SqlConnection> Database1;
    QLabel* StatusBarClock = nullptr;  // shown once the workstation clock could not be set
    qint64 ComputerId = 0;
    qint64 PersonId = 0;
    qint64 PlantId = 0;
    // The names the workstation and the operator are known by in the database.
    std::function<QString()> computerName;
    std::function<QString()> userName;
    // Sets the machine's clock; false when the system refuses. The program entry gives
    // the real setter; until then every attempt counts as refused, so no test can ever
    // change the machine's clock.
    std::function<bool(const QDateTime&)> setSystemClock = [](const QDateTime&) { return false; };
    // Ends the program at once after a failed identification, without the closing steps.
    std::function<void()> endProgram;

    // ---- Reject recording (formmain_spoilage.cpp) -----------------------------------
    void ActionSpoilageExecute();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Layout, one part per file.
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createPages();
    QWidget* createSetupPage();
    void createMeterGroup(QWidget* page);
    void createStatusGroup(QWidget* page);
    void createCalendarGroup(QWidget* page);
    void createWriteGroup(QWidget* page);
    void createCountsGroup(QWidget* page);
    void createScheduleGroup(QWidget* page);
    void createDisplayGroup(QWidget* page);
    QWidget* createPlcPage();
    QWidget* createJournalPage();
    QWidget* createLogPage();
    QWidget* createDatabasePage();
    void createTimers();
    void wireEditMarks();
    // Gives the focus to the first control of `page` that Tab reaches.
    void focusFirstEditable(QWidget* page);

    MeterPortSlot meterPort_;
    bool trimmingLog_ = false;
    ThrottledLabelText* requestCount_ = nullptr;  // StatusBar1Panel0's text

    // Status bar messages (formmain_status.cpp).
    struct PlcWrite {
        QByteArray frame;
        QString done;
        QString failed;
    };
    std::optional<ExchangeFailure> lastFailure_;  // of the write under way
    QList<std::uint8_t> writeAcks_;               // write requests the meter took
    QList<PlcWrite> plcPending_;                  // PLC writes queued, oldest first
    bool writeResultShown_ = false;
    std::optional<std::uint32_t> writeResultNumber_;  // the meter the result is about
    bool meterMayHaveChanged_ = false;                // silence or a new connection since
    bool portLost_ = false;
    void showWriteResult(const QString& text);
    void showWriteInProgress();
    // Production database: the workstation clock before the server's offset, the offset
    // kept when the clock could not be set, and the activation bookkeeping.
    std::function<QDateTime()> systemClock_;
    qint64 serverClockOffsetMs_ = 0;
    bool identifying_ = false;
    bool ending_ = false;
    bool shownBefore_ = false;
    bool firstShowSeen_ = false;
    bool otherWindowActivated_ = false;
    // The operator is back from another window of the program (or sees the window for
    // the first time), not from another application.
    bool returnsFromProgramWindow();
    void stopProgram(const QString& text);
};
