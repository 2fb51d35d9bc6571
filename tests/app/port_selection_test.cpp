// The port and speed lists at start-up and kept in step, on pseudo-terminals.
#include "../serial/pty_fixture.h"
#include "serial/vacomm.h"
#include "window_fixture.h"
#include "window_driver.h"

namespace {

QStringList entries(const QComboBox* list)
{
    // The texts in list order, so a whole list can be compared at once.
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

QAction* portItem(TFormMain& w, const QString& caption)
{
    // Exact caption match; the result is null when no item has that caption, which the ASSERT_TRUE
    // before the later dereferences guards against.
    for (QAction* item : WindowDriver(w).get<QActionGroup>("NPortGroup")->actions())
        if (item->text() == caption)
            return item;
    return nullptr;
}

// The meter port's component, found by its name as the operator's tools would.
const TVaComm& meterComm(const TFormMain& w)
{
    // The cast to a reference throws std::bad_cast, rather than giving null, if the object named
    // VaComm1 is not a TVaComm.
    return dynamic_cast<const TVaComm&>(*w.findChild<QObject*>(QStringLiteral("VaComm1")));
}

} // namespace

TEST(PortSelection, ConfiguredPortsArePreselected)
{
    Pty one, three;
    WindowFixture f;
    // Port selects the meter port and Scaner the scanner port. Only COM1 and COM3 are listed, so
    // they take indexes 0 and 1.
    f.writeConfig("Port=3\nScaner=1\n[Ports]\nCOM1=" + one.slavePath.toUtf8() + "\nCOM3=" + three.slavePath.toUtf8() + "\n");
    auto w = f.start();
    const WindowDriver d{*w};
    EXPECT_EQ(entries(d.combo("ComboPort")), (QStringList{"COM1", "COM3"}));
    EXPECT_EQ(entries(d.combo("ComboScaner")), (QStringList{"COM1", "COM3"}));
    EXPECT_EQ(d.combo("ComboPort")->currentText(), "COM3");
    EXPECT_EQ(d.combo("ComboScaner")->currentText(), "COM1");
    ASSERT_TRUE(portItem(*w, "COM3"));
    EXPECT_TRUE(portItem(*w, "COM3")->isChecked());
    EXPECT_FALSE(portItem(*w, "COM1")->isChecked());
    // The device behind a port is shown to the operator.
    EXPECT_EQ(d.combo("ComboPort")->itemData(1, Qt::ToolTipRole).toString(), three.slavePath);
    EXPECT_EQ(meterComm(*w).PortNum(), 3);

    // The menu item selects its list entry although the search text is "Com1".
    portItem(*w, "COM1")->trigger();
    EXPECT_EQ(d.combo("ComboPort")->currentText(), "COM1");
    // The menu item also changes the port number of the component and unchecks COM3.
    EXPECT_EQ(meterComm(*w).PortNum(), 1);
    EXPECT_FALSE(portItem(*w, "COM3")->isChecked());
}

TEST(PortSelection, TwoDigitPortNumbersAreReadWhole)
{
    Pty twelve;
    WindowFixture f;
    // "12" must be read whole; reading only its first digit would select port 1.
    f.writeConfig("Port=12\n[Ports]\nCOM12=" + twelve.slavePath.toUtf8() + "\n");
    auto w = f.start();
    const WindowDriver d{*w};
    EXPECT_EQ(d.combo("ComboPort")->currentText(), "COM12");
    EXPECT_EQ(meterComm(*w).PortNum(), 12);
    d.action("ActionConnect")->trigger();
    EXPECT_TRUE(meterComm(*w).Active());
    EXPECT_EQ(meterComm(*w).DevicePath(), twelve.slavePath);
    d.action("ActionDisconnect")->trigger();
    // No box means the pty opened and closed without error.
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(PortSelection, WithNothingListedPortsOneToEightAreProbedWithOneZeroByte)
{
    Pty two, five;
    WindowFixture f;
    // The sys directory does not exist, so the lister falls back to the probe. Only ports 2 and 5
    // map to ptys, and every other number maps to a file that does not exist.
    const PortSource probe{f.dir.filePath("no-sys"), [&](int n) {
                               return n == 2 ? two.slavePath : n == 5 ? five.slavePath : f.dir.filePath("none");
                           }};
    TFormMain w(ConfigStore::iniFile(f.configPath()), f.presenter, f.dir.path(), {.ports = probe});
    // Probed ports are spelled "Com2", unlike configured ones such as "COM1".
    EXPECT_EQ(entries(WindowDriver(w).combo("ComboPort")), (QStringList{"Com2", "Com5"}));
    EXPECT_EQ(entries(WindowDriver(w).combo("ComboScaner")), (QStringList{"Com2", "Com5"}));
    // Each found port received exactly one zero byte.
    EXPECT_EQ(two.receive(300, 2), QByteArray(1, '\0'));
    EXPECT_EQ(five.receive(300, 2), QByteArray(1, '\0'));
    EXPECT_FALSE(meterComm(w).Active());
    // The default meter port 1 is not among them: no selection, port 1 is used.
    EXPECT_EQ(WindowDriver(w).combo("ComboPort")->currentIndex(), -1);
    EXPECT_EQ(meterComm(w).PortNum(), 1);
}

TEST(PortSelection, SpeedListAndMenuFollowEachOther)
{
    WindowFixture f;
    auto w = f.start();
    const WindowDriver d{*w};
    // No configuration was written, so 4800 is the default.
    EXPECT_EQ(d.combo("ComboBaud")->currentText(), "4800");
    EXPECT_EQ(meterComm(*w).Baudrate(), br4800);
    d.action("N96001")->trigger();
    EXPECT_EQ(d.combo("ComboBaud")->currentText(), "9600");
    EXPECT_EQ(meterComm(*w).Baudrate(), br9600);
    d.combo("ComboBaud")->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt emits only on user interaction, so the
    // test emits it the way the operator's choice would. Index 0 is 1200.
    emit d.combo("ComboBaud")->activated(0);
    EXPECT_TRUE(d.action("N12001")->isChecked());
    EXPECT_EQ(meterComm(*w).Baudrate(), br1200);
}

TEST(PortSelection, TheMachinesPortsAreListedWhenTheConfigurationCannotBeOpened)
{
    WindowFixture f;
    // The configuration file's place is taken by a directory.
    ASSERT_TRUE(QDir().mkpath(f.configPath()));
    const QString sys = f.dir.filePath("sys-class-tty");
    // The sys tree holds one tty with a device entry, ttyUSB0.
    ASSERT_TRUE(QDir().mkpath(sys + "/ttyUSB0/device"));
    QStringList probed;
    const PortSource machine{sys, [&](int n) {
                                 probed << QString::number(n);
                                 return f.dir.filePath("none");
                             }};
    TFormMain w(ConfigStore::iniFile(f.configPath()), f.presenter, f.dir.path(), {.ports = machine});
    EXPECT_EQ(entries(WindowDriver(w).combo("ComboPort")), (QStringList{"COM1"}));
    EXPECT_EQ(WindowDriver(w).combo("ComboPort")->itemData(0, Qt::ToolTipRole).toString(), "/dev/ttyUSB0");
    // The port came from the sys tree, so the probe function was never called.
    EXPECT_TRUE(probed.isEmpty()) << probed.join(' ').toStdString();
}
