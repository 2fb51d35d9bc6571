// The window shaped by the two operating modes, from the configuration key and the
// marker file; the ports saved at close.
#include "page_drivers.h"
#include "app/page_visibility.h"
#include "window_fixture.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Describes one start-up case. A null config writes no configuration file, while an empty one
// writes an empty file; `marker` creates the marker file. The last three fields are the expected
// master mode, production-database mode and scanner panel.
struct ModeCase {
    const char* name;
    QByteArray config;
    bool marker;
    bool master;
    bool sql;
    bool scannerPanel;
};

// A control counts as drawn on its parent's background when its base colour equals its window
// colour. This is how the read-only spin boxes are told apart.
bool onParentBackground(const QWidget* w)
{
    return w->palette().color(QPalette::Base) == w->palette().color(QPalette::Window);
}

void expectShaped(TFormMain& w, const ModeCase& c)
{
    EXPECT_EQ(w.mode().MasterMode, c.master);
    EXPECT_EQ(w.mode().SqlMode, c.sql);

    // Master mode.
    EXPECT_EQ(pages(w).PageControl1->tabText(pages(w).PageControl1->indexOf(pages(w).TabSheet4)),
              c.master ? QStringLiteral("Терминал") : QStringLiteral("Протокол"));
    // The meter number and clock-correction spin boxes are editable, and drawn with their own base
    // colour, only in master mode.
    for (QSpinBox* box : {setupPage(w).SpinEdit_Number, setupPage(w).SpinClock}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->isReadOnly(), !c.master);
        EXPECT_EQ(onParentBackground(box), !c.master);
    }
    EXPECT_EQ(setupPage(w).BitBtn1->isHidden(), !c.master);
    EXPECT_EQ(setupPage(w).CheckCorrect->isHidden(), !c.master);
    // The correction box starts ticked and the terminal box unticked in master mode, and the
    // reverse outside it.
    EXPECT_EQ(setupPage(w).CheckCorrect->isChecked(), c.master);
    EXPECT_EQ(logPage(w).CheckBox_Terminal->isChecked(), !c.master);
    EXPECT_EQ(w.session().engine().logsTraffic(), c.master);  // the traffic in the terminal log
    EXPECT_EQ(setupPage(w).GroupBox3->isHidden(), !c.master);

    // Production-database mode.
    EXPECT_EQ(isPageVisible(pages(w).PageControl1, pages(w).TabSheet5), !c.sql);
    // Production-database mode hides both the database page and the PLC page, and shows the reject
    // action and its menu item.
    EXPECT_EQ(isPageVisible(pages(w).PageControl1, pages(w).TabSheet6), !c.sql);
    EXPECT_EQ(WindowDriver(w).action("ActionSpoilage")->isVisible(), c.sql);
    EXPECT_EQ(WindowDriver(w).action("N16")->isVisible(), c.sql);
    // The tool button shows its action only while the action is visible.
    EXPECT_EQ(WindowDriver(w).toolButton("ToolButton11")->defaultAction(), WindowDriver(w).action("ActionSpoilage"));
    EXPECT_EQ(WindowDriver(w).widget("Panel5")->isHidden(), !c.scannerPanel);
    // The scanner is allowed whenever the key text lacks NoScaner. This holds in every mode, even
    // where no scanner panel is shown.
    EXPECT_EQ(w.mode().ScannerAllowed, !c.config.contains("NoScaner"));
    // Opening a table by hand is offered only outside production-database mode.
    EXPECT_EQ(WindowDriver(w).action("ActionOpen")->isEnabled(), !c.sql);
    EXPECT_EQ(WindowDriver(w).action("N12")->isEnabled(), !c.sql);
    EXPECT_EQ(setupPage(w).LabeledDelta->isHidden(), !c.sql);
    EXPECT_EQ(setupPage(w).LabeledDeltaLabel->isHidden(), !c.sql);

    // The same in every mode.
    EXPECT_EQ(pages(w).PageControl1->currentWidget(), pages(w).TabSheet1);
    EXPECT_EQ(WindowDriver(w).combo("ComboBaud")->currentText(), QStringLiteral("4800"));
    EXPECT_EQ(databasePage(w).DTP1->date(), QDate::currentDate());
    EXPECT_EQ(databasePage(w).DTP2->date(), QDate::currentDate());
    EXPECT_TRUE(journalPage(w).BtnJournal->isEnabled());  // the program writes workbooks itself
    EXPECT_TRUE(journalPage(w).BtnDiary->isEnabled());
    EXPECT_EQ(w.session().engine().meterTypeId(), 6);
}

class WindowModes : public ::testing::TestWithParam<ModeCase> {};

} // namespace

TEST_P(WindowModes, ShapedForTheModes)
{
    const ModeCase& c = GetParam();
    WindowFixture f;
    if (c.sql)
        f.writeConfig(c.config + f.emptyProductionDatabase());  // restored from it at start-up
    else if (!c.config.isNull())
        f.writeConfig(c.config);
    if (c.marker)
        f.touchMarker();
    auto w = f.start();
    expectShaped(*w, c);
    // No case may raise a message box at start-up.
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

// Any value of Master or Sql, even an empty one, turns its mode on. The marker file alone turns on
// both modes. The scanner panel appears only in production-database mode without NoScaner.
INSTANTIATE_TEST_SUITE_P(
    Modes, WindowModes,
    ::testing::Values(ModeCase{"NoKeyNoMarker", QByteArray(), false, false, false, false},
                      ModeCase{"EmptyKey", "", false, false, false, false},
                      ModeCase{"MasterOnly", "Master=\n", false, true, false, false},
                      ModeCase{"SqlOnly", "Sql=1\n", false, false, true, true},
                      ModeCase{"MasterAndSql", "Master=x\nSql=\n", false, true, true, true},
                      ModeCase{"MarkerAlone", QByteArray(), true, true, true, true},
                      ModeCase{"SqlWithoutScanner", "Sql=\nNoScaner=\n", false, false, true, false},
                      ModeCase{"NoScanerOutsideSql", "NoScaner=1\n", false, false, false, false},
                      ModeCase{"MarkerWithNoScaner", "NoScaner=\n", true, true, true, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(WindowStartup, MarkerThatIsAFolderDoesNotCount)
{
    WindowFixture f;
    // A directory with the marker's name is made instead of a file, and the window must start in
    // neither mode.
    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("SettingSql.kvr")));
    auto w = f.start();
    EXPECT_FALSE(w->mode().MasterMode);
    EXPECT_FALSE(w->mode().SqlMode);
}

TEST(WindowStartup, PortsFromTheKey)
{
    {
        // The key's ports are chosen in the lists when the machine has them.
        WindowFixture f;
        // Port=3 and Scaner=5 select "COM3" and "COM5", because [Ports] lists those names as
        // present.
        f.writeConfig("Port=3\nScaner=5\n[Ports]\nCOM1=/dev/null\nCOM3=/dev/null\nCOM5=/dev/null\n");
        auto w = f.start();
        EXPECT_EQ(WindowDriver(*w).combo("ComboPort")->currentText(), QStringLiteral("COM3"));
        EXPECT_EQ(WindowDriver(*w).combo("ComboScaner")->currentText(), QStringLiteral("COM5"));
    }
    // Nothing is listed, so the ports are the defaults, and they are kept at close.
    WindowFixture f;
    // With no [Ports] group, the lists stay empty. At close, the defaults 1 and 2 are written over
    // the key's 3 and 5.
    f.writeConfig("Port=3\nScaner=5\nSql=\n");
    auto w = f.start();
    w->close();
    EXPECT_EQ(f.configValue(QStringLiteral("Port")).toInt(), 1);
    EXPECT_EQ(f.configValue(QStringLiteral("Scaner")).toInt(), 2);
}

TEST(WindowStartup, UnusableKeyLeavesDefaultsSilently)
{
    WindowFixture f;
    QFile blocker(f.dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The configuration path lies under a plain file, so it can never be created. The window must
    // still start in neither mode and close without any box.
    TFormMain w(ConfigStore::iniFile(f.dir.filePath(QStringLiteral("blocker/x.conf"))), f.presenter, f.dir.path(), {.ports = f.noPorts()});
    EXPECT_FALSE(w.mode().MasterMode);
    EXPECT_FALSE(w.mode().SqlMode);
    w.close();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(WindowClose, SavesPortAlwaysAndScanerOnlyInSqlMode)
{
    // The ports the operator chose in the lists (the scanner's list is offered with the
    // production database only); a port number of 0 leaving the stored one is the
    // configuration store's (ConfigStoreTest).
    struct Case {
        QByteArray config;
        const char* meterPort;
        const char* scannerPort;
        QVariant port;
        QVariant scaner;
    };
    // An invalid `QVariant` means the key must be absent. In the third case, the stored Scaner=6
    // survives because the scanner port is not saved outside production-database mode.
    const Case cases[] = {
        {"", "COM3", nullptr, 3, QVariant()},
        {"Sql=\n", "COM3", "COM4", 3, 4},
        {"Port=5\nScaner=6\n", "COM7", nullptr, 7, 6},  // no Scaner outside SqlMode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.toStdString() + " " + c.meterPort);
        WindowFixture f;
        f.writeConfig(c.config + "[Ports]\nCOM3=/dev/null\nCOM4=/dev/null\nCOM7=/dev/null\n");
        auto w = f.start();
        WindowDriver(*w).choose(QStringLiteral("ComboPort"), QString::fromLatin1(c.meterPort));
        if (c.scannerPort)
            WindowDriver(*w).choose(QStringLiteral("ComboScaner"), QString::fromLatin1(c.scannerPort));
        w->close();
        // Values are compared as strings, so an absent key, read as an invalid variant, matches an
        // expected invalid `QVariant` as an empty string.
        EXPECT_EQ(f.configValue(QStringLiteral("Port")).toString(), c.port.toString());
        EXPECT_EQ(f.configValue(QStringLiteral("Scaner")).toString(), c.scaner.toString());
    }
}

TEST(WindowClose, CreatedKeyReceivesPortButAMissingOneIsNotRecreated)
{
    WindowFixture f;
    {
        // The first window has no file to start from, and closing it must write Port=1 into the
        // key it created.
        auto w = f.start();  // creates the key
        w->close();
        EXPECT_EQ(f.configValue(QStringLiteral("Port")).toInt(), 1);
    }
    {
        auto w = f.start();
        // The file is deleted while the second window is open, and closing that window must not
        // create it again.
        QFile::remove(f.configPath());
        w->close();
        EXPECT_FALSE(QFile::exists(f.configPath()));
    }
}

TEST(WindowClose, ExitMenuItemClosesAndSaves)
{
    WindowFixture f;
    f.writeConfig("[Ports]\nCOM8=/dev/null\n");
    auto w = f.start();
    w->show();
    WindowDriver(*w).choose(QStringLiteral("ComboPort"), QStringLiteral("COM8"));
    // The exit item must both hide the window and save the chosen port, here COM8, as 8.
    WindowDriver(*w).action("NExit")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(f.configValue(QStringLiteral("Port")).toInt(), 8);
}
