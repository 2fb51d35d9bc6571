// The machine's port list: numbering rules on a table of cases, and the scan of a
// fake /sys/class/tty tree with a configuration file.
#include "link/port_list.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The flag is set for hardware. uartType -1 is kept like a real port in the cases below, while
// type 0 is dropped (see ttyS0 and ttyS3).
TtyDevice hw(const char* name, int uartType = -1)
{
    return {QString::fromLatin1(name), true, uartType};
}

// Turns the list into "name=path" pairs in order, so one string comparison checks numbering, order
// and paths together.
QString listText(const QList<PortEntry>& ports)
{
    QStringList parts;
    for (const PortEntry& p : ports)
        parts << QStringLiteral("%1=%2").arg(p.name, p.devicePath);
    return parts.join(u' ');
}

}  // namespace

// The cases show the rules. The prefix ignores case and leading zeros are read. A missing number,
// trailing text, a space, a sign or a number too large for an int all give -1.
TEST(PortList, PortNumberReadsTheWholeNumber)
{
    const struct {
        const char* name;
        int number;
    } cases[] = {{"COM3", 3}, {"Com12", 12}, {"COM007", 7}, {"COM", -1}, {"CO", -1},
                 {"COM3a", -1}, {"COM 3", -1}, {"COM-1", -1}, {"COM99999999999", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(portNumberOf(QString::fromLatin1(c.name)), c.number) << c.name;
}

// Families are numbered in a fixed order (ttyS, ttyUSB, ttyACM, ttyAMA, ttyXR), and by numeric
// index within a family, so ttyS2 comes before ttyS10. Explicit entries keep their numbers, and a
// link target in the third field keeps that device out of automatic numbering. Keys are read
// without regard to case. Keys without a positive number, and entries with an empty path, are
// skipped. For a repeated number, the first entry wins.
TEST(PortList, NumberingRules)
{
    const struct {
        const char* what;
        QList<TtyDevice> ttys;
        QList<PortOverride> overrides;
        const char* expected;
    } cases[] = {
        {"fixed family order, by index within a family",
         {hw("ttyUSB1"), hw("ttyACM0"), hw("ttyS10", 4), hw("ttyUSB0"), hw("ttyS2", 4), hw("ttyAMA0"), hw("ttyXR0")},
         {},
         "COM1=/dev/ttyS2 COM2=/dev/ttyS10 COM3=/dev/ttyUSB0 COM4=/dev/ttyUSB1 COM5=/dev/ttyACM0 "
         "COM6=/dev/ttyAMA0 COM7=/dev/ttyXR0"},
        {"placeholders and virtual terminals are left out",
         {hw("ttyS0", 0), hw("ttyS1", 4), {"tty0", false, -1}, {"console", false, -1}, hw("ttyS3")},
         {},
         "COM1=/dev/ttyS1 COM2=/dev/ttyS3"},
        {"explicit entries win and the others take the free numbers",
         {hw("ttyS0", 4), hw("ttyUSB0"), hw("ttyUSB1")},
         {{"COM1", "/dev/pts/7", ""}, {"COM3", "/dev/ttyUSB1", ""}},
         "COM1=/dev/pts/7 COM2=/dev/ttyS0 COM3=/dev/ttyUSB1 COM4=/dev/ttyUSB0"},
        {"an entry through a link names its device",
         {hw("ttyUSB0"), hw("ttyACM0")},
         {{"COM12", "/dev/serial/by-id/usb-meter", "/dev/ttyUSB0"}},
         "COM1=/dev/ttyACM0 COM12=/dev/serial/by-id/usb-meter"},
        {"two-digit numbers, lower-case keys, bad keys skipped, first of a number wins",
         {},
         {{"com10", "/dev/ttyX", ""}, {"COM10", "/dev/ttyY", ""}, {"Port2", "/dev/ttyZ", ""},
          {"COM0", "/dev/ttyZ", ""}, {"COM4", "", ""}, {"COM9", "/dev/pts/3", ""}},
         "COM9=/dev/pts/3 COM10=/dev/ttyX"},
        {"free numbers run past 9",
         {hw("ttyUSB0"), hw("ttyUSB1"), hw("ttyUSB2")},
         {{"COM1", "/a", ""}, {"COM2", "/b", ""}, {"COM3", "/c", ""}, {"COM4", "/d", ""}, {"COM5", "/e", ""},
          {"COM6", "/f", ""}, {"COM7", "/g", ""}, {"COM8", "/h", ""}, {"COM9", "/i", ""}},
         "COM1=/a COM2=/b COM3=/c COM4=/d COM5=/e COM6=/f COM7=/g COM8=/h COM9=/i COM10=/dev/ttyUSB0 "
         "COM11=/dev/ttyUSB1 COM12=/dev/ttyUSB2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listText(buildPortList(c.ttys, c.overrides)), QString::fromLatin1(c.expected)) << c.what;
}

TEST(PortList, DevicePathOfANameIgnoresCase)
{
    // Entry fields are name, number and device path.
    const QList<PortEntry> ports = {{"COM3", 3, "/dev/ttyUSB0"}, {"COM10", 10, "/dev/pts/4"}};
    EXPECT_EQ(devicePathOfPort(ports, "Com3"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(devicePathOfPort(ports, "com10"), QStringLiteral("/dev/pts/4"));
    // An unknown name yields a null string, not an error.
    EXPECT_EQ(devicePathOfPort(ports, "COM1"), QString());
}

TEST(PortList, ScansASysTreeAndTheConfiguration)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir sys(root.filePath("tty"));
    ASSERT_TRUE(sys.mkpath("."));
    // Each tty gets a directory. A "device" symlink (its target does not matter) marks hardware,
    // and a "type" file holds the UART type as text.
    const auto addTty = [&](const QString& name, bool device, const char* type) {
        ASSERT_TRUE(sys.mkpath(name));
        if (device) {
            ASSERT_TRUE(QFile::link(root.path(), sys.filePath(name + "/device")));
        }
        if (type) {
            QFile f(sys.filePath(name + "/type"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(type);
        }
    };
    addTty("ttyS0", true, "4\n");
    // ttyS1 has type 0 and should be dropped, like the placeholders in the numbering cases; tty1
    // and ptmx have no device link.
    addTty("ttyS1", true, "0\n");
    addTty("ttyUSB0", true, nullptr);
    addTty("tty1", false, nullptr);
    addTty("ptmx", false, nullptr);

    QSettings settings(root.filePath("Lentar-1-2.conf"), QSettings::IniFormat);
    // The plain "Port" key must not enter the list; only the "Ports" group supplies explicit
    // entries.
    settings.setValue("Port", 3);
    settings.setValue("Ports/COM2", "/dev/pts/5");
    settings.sync();

    const QList<TtyDevice> ttys = scanTtyDevices(sys.path());
    // The scan returns all five directories; filtering happens when the port list is built.
    EXPECT_EQ(ttys.size(), 5);
    EXPECT_EQ(listText(systemPortList(settings, sys.path())),
              QStringLiteral("COM1=/dev/ttyS0 COM2=/dev/pts/5 COM3=/dev/ttyUSB0"));
    // Without a Ports group and without any tty the list is empty.
    QSettings empty(root.filePath("empty.conf"), QSettings::IniFormat);
    // A tty directory that does not exist and no Ports group must give an empty list rather than
    // fail.
    EXPECT_TRUE(systemPortList(empty, root.filePath("missing")).isEmpty());
}
