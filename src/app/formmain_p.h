#pragma once
// The main window's own part: the records of its controls, its parts (the session and
// its line, the recorder, the station, the scanner, the pages) and the functions the
// formmain_*.cpp files define, one concern per file. Included only by those files;
// `q` is the window itself, for what a QMainWindow does.
#include "app/formmain.h"
#include "app/bench/bench_window.h"
#include "app/config_store.h"
#include "app/mode_choice.h"
#include "app/pages/database_page.h"
#include "app/pages/journal_page.h"
#include "app/pages/log_page.h"
#include "app/pages/plc_page.h"
#include "app/pages/setup_page.h"
#include "app/ticked_field_texts.h"
#include "journals/journal_export.h"
#include "journals/journal_reading.h"
#include "link/exchange_engine.h"
#include "link/port_list.h"
#include "records/db_outcome.h"
#include "records/db_rows.h"
#include "records/production_station.h"
#include "records/recorder.h"
#include "programming/settings_write.h"
#include "records/sql_database.h"
#include "session/meter_session.h"
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IndicatorShape;
class JournalExporter;
struct RestoredSettings;
class JournalChart;
class MeterLine;
class ScannerPort;
class MessagePresenter;
class TAboutBox;
class TFormHelp;
class ThrottledLabelText;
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

class TFormMain::Private {
public:
    Private(TFormMain* window, ConfigStore configStore, MessagePresenter& messages, const QString& dir,
            WindowEnvironment environment);
    // Builds the controls, wires the parts and runs the whole start-up (FormCreate).
    void build();

    TFormMain* const q;
    // The mode chosen at start-up (formmain_modes.cpp).
    const ModeChoice& mode() const { return mode_; }
    MeterSession& session() { return *session_; }
    const MeterSession& session() const { return *session_; }

    // `config`: the configuration key; `presenter`: every message box; `workDir`: the
    // working directory holding the marker file, the local table and the help file.
    ConfigStore& config() { return config_; }
    MessagePresenter& presenter() const { return presenter_; }
    const QString& workDir() const { return workDir_; }

    // What the configuration said and the lists chose.
    struct Modes {
        bool NtPlatform = true;
        int ConfigPort = 1;          // meter port to preselect (`Port`)
        int ConfigScanner = 2;       // scanner port to preselect (`Scaner`)
        int MeterPortNum = 1;        // `PortNum` of the meter port, saved as `Port` at close
        int ScannerPortNum = 2;      // `PortNum` of the scanner port, saved as `Scaner` at close
        bool VerifyWrites = true;    // `Verify`: settings writes are read back before they count
    };
    Modes& modes() { return modes_; }
    const Modes& modes() const { return modes_; }

    // What the program entry and tests gave, with the window's own where they gave none.
    using Seams = WindowEnvironment;
    Seams& seams() { return seams_; }
    const Seams& seams() const { return seams_; }
    Windows& windows() { return windows_; }
    const Windows& windows() const { return windows_; }

    // ---- The window's own chrome: actions, menus, tool bar, status bar --------------
    // Tests find them by their object names.
    // ---- Actions (ActionList1, in order) --------------------------------------------
    struct Actions {
        QList<QAction*> ActionList1;
        QAction* ActionConnect = nullptr;
        QAction* ActionDisconnect = nullptr;
        QAction* ActionSetting = nullptr;
        QAction* ActionReset = nullptr;
        QAction* ActionOpen = nullptr;
        QAction* ActionClose = nullptr;
        QAction* ActionSpoilage = nullptr;
        QAction* ActionFocusCorrect = nullptr;
        QAction* ActionCountCorrect = nullptr;
    };
    Actions& actionList() { return actions_; }
    const Actions& actionList() const { return actions_; }

    // ---- Main menu ------------------------------------------------------------------
    struct Menu {
        QMenuBar* MainMenu1 = nullptr;
        QMenu* N1 = nullptr;
        QMenu* NPort = nullptr;
        QActionGroup* NPortGroup = nullptr;  // the radio items of NPort, added by port enumeration
        QMenu* NBaud = nullptr;
        QActionGroup* NBaudGroup = nullptr;
        QAction* N12001 = nullptr;
        QAction* N24001 = nullptr;
        QAction* N48001 = nullptr;
        QAction* N96001 = nullptr;
        QAction* N3 = nullptr;
        QAction* N4 = nullptr;
        QAction* NBench = nullptr;  // "Стенд…": the bench window
        QAction* NExit = nullptr;
        QMenu* N6 = nullptr;
        QAction* N7 = nullptr;
        QAction* N16 = nullptr;
        QAction* N10 = nullptr;
        QMenu* N11 = nullptr;
        QAction* N12 = nullptr;
        QAction* N13 = nullptr;
        QAction* N17 = nullptr;
        QMenu* N14 = nullptr;
        QAction* N19 = nullptr;
        QAction* N15 = nullptr;
    };
    Menu& menu() { return menu_; }
    const Menu& menu() const { return menu_; }

    // ---- Tool bar -------------------------------------------------------------------
    struct ToolBar {
        QToolBar* ToolBar1 = nullptr;
        QWidget* Panel1 = nullptr;
        QLabel* Label1 = nullptr;
        QComboBox* ComboPort = nullptr;
        QLabel* LabelBaud = nullptr;
        QComboBox* ComboBaud = nullptr;
        QToolButton* ToolButton1 = nullptr;
        QToolButton* ToolButton3 = nullptr;
        QToolButton* ToolButton5 = nullptr;
        QToolButton* ToolButton11 = nullptr;
        QToolButton* ToolButton7 = nullptr;
        QToolButton* ToolButton9 = nullptr;
        QToolButton* ToolButton10 = nullptr;
        QWidget* Panel5 = nullptr;
        QLabel* Label3 = nullptr;
        QComboBox* ComboScaner = nullptr;
        QCheckBox* CheckBox5 = nullptr;
        IndicatorShape* Shape1 = nullptr;
    };
    ToolBar& toolBar() { return toolBar_; }
    const ToolBar& toolBar() const { return toolBar_; }

    // ---- Status bar -----------------------------------------------------------------
    struct StatusPanels {
        QStatusBar* StatusBar1 = nullptr;
        QLabel* StatusBar1Panel0 = nullptr;  // frames sent, 250 px
        QLabel* StatusBar1Panel1 = nullptr;  // line events, 50 px
        QLabel* StatusBarAnswer = nullptr;   // "Нет ответа от счетчика" while the meter is silent
        QLabel* StatusBarWrite = nullptr;    // "Запись…", then the outcome of the last write
        QLabel* ScanStatus = nullptr;        // the last rejected scanner code
        QLabel* StatusBarExport = nullptr;   // where the last exported workbook was written
        QLabel* StatusBarClock = nullptr;    // shown once the workstation clock, off the server's, was not set
    };
    StatusPanels& statusPanels() { return statusPanels_; }
    const StatusPanels& statusPanels() const { return statusPanels_; }

    // ---- Start-up, close, modes (formmain_startup.cpp, formmain_modes.cpp) -----------
    void FormCreate();
    // Start-up: a box for a working directory others can write, files in it another user
    // owns, and a configuration file whose password others can read.
    void warnAboutSharedFiles();
    void FormActivate();
    void FormClose();
    // Start-up step 6: the pages, actions and tool bar for the modes chosen.
    void shapeForModes();
    // Start-up step 14: the drift field and the "Plc-модем" page.
    void finishShapingForModes();
    // Step 13: the last logged settings, from the recorder of the mode.
    void RestoreLastSettings();

    // ---- Recording (formmain_recording.cpp) -----------------------------------------
    // Tells the operator what the recorder reported, in its order.
    void showNotices(const RecorderNotices& notices);
    // A finished settings write handed to the recorder.
    void recordFinishedWrite();
    // A finished write of a bench position, recorded as a single write is, with that
    // meter's own number and values; what the recorder reports is the caller's to show.
    RecordOutcome recordBenchWrite(const MeterSession& position);
    // The date of the shown meter's last programming into LastSettingTime, where the
    // recorder keeps a history.
    void fetchLastProgramming(int number);
    // The number the window stands for: the operator's (typed, "+" or scanned: an edit
    // mark) as the page reports it, else the number the meter reported, whatever the
    // field's range.
    qint64 meterNumber() const;

    // ---- What the session reports (formmain_exchange.cpp) ---------------------------
    // The session forgets the meter's data, and the window shows it.
    void ClearMeterData();
    void showMeterDataCleared();
    bool isConnected() const;
    void setStatusPanel(int panel, const QString& text);

    // ---- What the operator is told in the status bar (formmain_status.cpp) -----------
    void meterAnswering(bool answering);
    // The session's write status into StatusBarWrite.
    void showWriteStatus();
    // The box of a failed settings write; returns when the operator closes it.
    void showWriteFailure(const QString& detail);
    // Meter-data fields look live only while connected; their values stay readable.
    void setMeterDataLive(bool live);
    void WireStatusMessages();

    // ---- Port selection and connection (formmain_connection.cpp) --------------------
    void EnumeratePorts(int meterPort, int scannerPort);
    // Lists the ports 1 to 8 that can be opened and take a 0x00 byte.
    void probePorts(const std::function<void(const QString& name, int number, const QString& path)>& addPort);
    // The device path of a port name ("COM3", "Com3"), for both components.
    QString devicePathOf(const QString& portName) const;
    // Connected: the port and speed choices lock and only "Разорвать" is offered.
    void setConnectedControls(bool connected);
    // Step 8 of start-up: the port numbers of the two ports from the two lists.
    void ApplyPortSelection();
    // The meter port went away while connected (adapter unplugged, hang-up).
    void PortLost();
    void WireConnection();

    // ---- Scanner (formmain_scanner.cpp) ---------------------------------------------
    void OpenScannerAtStart();
    void CloseScanner();
    void WireScanner();
    // One complete code from the scanner.
    void Scanned(const QString& code);

    // ---- The session observed (formmain_session.cpp) --------------------------------
    // The session's values go into the controls as they change.
    void ObserveSession();

    // ---- Settings write (formmain_settings_write.cpp) -------------------------------
    void RefreshPasswordFrame(QByteArray& request);
    // The meter took the new password (code 21): the password fields come into step.
    void PasswordReply();
    void BitBtn1Click();
    void WireSettingsWrite();

    // ---- Clock correction (formmain_correction.cpp) ---------------------------------
    void ActionCountCorrectExecute();

    // ---- Production database (formmain_database.cpp) -------------------------------
    // Identifies the workstation through the station, shows what it found, and stops
    // the program when it cannot be identified.
    void IdentifyWorkstation();
    // True when the workstation, operator and plant are known; otherwise identifies the
    // workstation first (which ends the program when it cannot) and tells whether it now is.
    bool ensureWorkstationIdentified();
    // A database box: what failed and what to do, then the server's own message without
    // its context and codes; the whole text goes to the terminal log as well.
    void databaseError(const QString& caption, const QString& whatToDo, const QString& engineText);
    QString databaseBoxText(const QString& whatToDo, const QString& engineText);
    // The server's time onto the workstation clock; a failure when the server cannot be
    // asked. When the system refuses to set the clock, `now` keeps the server's offset.
    DbStatus SyncClockFromServer();
    // The production-database seams of seams(), wired to the station.
    void WireDatabase();
    // The station's connection; a failure without the production database.
    DbOutcome<SqlConnection*> productionDatabase();

    // The session's events as the window shows them (formmain_exchange.cpp): F12 only
    // while the meter is heard, a write's outcome as the indicator's colour.
    void setSettingEnabled(bool enabled);
    void showIndicator(bool success);
    void hideIndicator();

    // What the operator's actions, the menu items and the tool bar's lists run.
    void ActionConnectExecute();
    void ActionDisconnectExecute();
    void ActionSettingExecute();
    void ActionResetExecute();
    // "Открыть" and "Закрыть" of the browse view on the "База данных" page.
    void ActionOpenExecute();
    void ActionCloseExecute();
    void ActionSpoilageExecute();
    void ActionFocusCorrectExecute();
    void NExitClick();
    void Timer3Timer();  // pickers follow the clock
    void N15Click();  // About
    void N17Click();  // status decoder
    void N19Click();  // help
    // Opens the window "Стенд" (made on first use) with the positions of [Bench].
    void NBenchClick();
    void PortItemClick(QAction* item);
    void ComboPortChange();
    void ComboBaudChange();
    void N12001Click(QAction* item);
    void ComboScanerChange();
    void CheckBox5Click();

    // Layout, one part per file.
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createPages();
    // The "Установка" page, a view the window shows the meter on and reads the
    // operator's choices from.
    SetupPage& setupPage() const { return *pages_.TabSheet1; }
    void createTimers();
    // Gives the focus to the first control of `page` that Tab reaches.
    void focusFirstEditable(QWidget* page);

    // PageControl1 and its pages in tab order.
    struct Pages {
        QTabWidget* PageControl1 = nullptr;
        SetupPage* TabSheet1 = nullptr;     // "Установка"
        PlcPage* TabSheet6 = nullptr;       // "Plc-модем"
        JournalPage* TabSheet3 = nullptr;   // "Журнал"
        LogPage* TabSheet4 = nullptr;       // the log page ("Терминал" / "Протокол")
        DatabasePage* TabSheet5 = nullptr;  // "База данных"
    };
    const Pages& pages() const { return pages_; }
    PlcPage& plcPage() const { return *pages_.TabSheet6; }

    // ---- Local settings log (formmain_local_log.cpp) --------------------------------
    DatabasePage& databasePage() const { return *pages_.TabSheet5; }
    // The settings restored at start-up (from the local log or the production
    // database) into the controls.
    void applyRestoredSettings(const RestoredSettings& restored);
    // Reads the filtered rows into the open browse view; false (error shown) when the
    // table cannot be read.
    bool reloadBrowseView();
    void WireLocalLog();

    // The journals read on the session's line into their page, and their export
    // (formmain_journals.cpp).
    JournalPage& journalPage() const { return *pages_.TabSheet3; }
    void WireJournals();
    // The journal buttons follow the queue: a reading or a settings write under way
    // disables "Прочитать".
    void updateJournalButtons();
    void showExportResult(const QString& text);
    // The exchange log on its page (formmain_exchange.cpp).
    LogPage& logPage() const { return *pages_.TabSheet4; }
    bool terminalEnabled() const;
    void appendLogLine(const QString& line);
    // A decoder's or recorder's warning: one log line while the log is switched on.
    void terminalWarning(const QString& text);
    // Each change of the log beeps outside master mode.
    void Memo_TerminalChange();

    ConfigStore config_;
    MessagePresenter& presenter_;
    const QString workDir_;
    Modes modes_;
    // The mode and what is chosen with it (formmain_modes.cpp): the recorder of the
    // mode and, with the production database, its station.
    ModeChoice mode_;
    void chooseMode(const StartupConfig& startup);
    void chooseRecorder();
    Seams seams_;
    Windows windows_;
    Actions actions_;
    Menu menu_;
    ToolBar toolBar_;
    StatusPanels statusPanels_;
    Pages pages_;
    // The ports offered in the two lists, with the device behind each name.
    QList<PortEntry> portList_;
    ScannerPort* scanner_ = nullptr;  // the scanner's port
    JournalExporter* exporter_ = nullptr;  // the journals' workbooks
    // Where the meters' programmings are kept: the production database in its mode,
    // the local table otherwise. Chosen once the mode is known (start-up step 5); until
    // then the local table.
    std::unique_ptr<Recorder> recorder;
    void createSession();
    class Operator;  // what the session asks of the window (formmain_session.cpp)
    std::unique_ptr<SessionOperator> operator_;
    std::unique_ptr<MeterSession> session_;
    std::unique_ptr<MeterLine> line_;  // the meter port, plugged into the session
    std::unique_ptr<JournalReading> journals_;  // the meter's journals, read on the session's line
    QPointer<BenchWindow> benchWindow_;
    QList<std::uint8_t> writeAsked_;  // the write requests of the last settings write
    ThrottledLabelText* requestCount_ = nullptr;  // StatusBar1Panel0's text
    TickedFieldTexts tickedTexts_;
    qint64 lastTickSecond_ = -1;  // the workstation's second at the last such tick

    bool portLost_ = false;  // the disconnect under way is a lost port's
    // Production database: the station (made with the production recorder), the
    // workstation clock before the server's offset, and the activation bookkeeping.
    std::unique_ptr<ProductionStation> station_;
    std::unique_ptr<ProductionStation> makeStation();
    std::function<QDateTime()> systemClock_;
    // The machine's clock, which the server's offset is kept against.
    std::function<QDateTime()> machineClock() const;
    // From the first sync on, the window's clock follows the server's.
    void followServerClock(const ClockSync& sync);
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
