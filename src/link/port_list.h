#pragma once
// The machine's list of serial ports under "COMn" names.
//
// Sources: the ttys of /sys/class/tty that have real hardware behind them (a
// `device` entry; for ttyS* also a known UART type, `type` not 0), and the
// configuration group Ports, whose entries name a port explicitly: COM7=/dev/ttyUSB0
// (any path, a pseudo-terminal included).
//
// Numbering: explicit entries keep their number and win; a device that an explicit
// entry already names is not listed twice. Every other device takes the lowest free
// number, in this fixed order: ttyS by index, then ttyUSB, ttyACM, ttyAMA (each by
// index), then any other family in alphabetical order, by index. The list is ordered
// by number.
#include <QList>
#include <QString>

class QSettings;

struct PortEntry {
    QString name;  // "COM3"
    int number = 0;
    QString devicePath;  // "/dev/ttyUSB0"
    friend bool operator==(const PortEntry&, const PortEntry&) = default;
};

// One entry of /sys/class/tty as a scan found it.
struct TtyDevice {
    QString name;  // "ttyUSB0"
    bool hasDevice = false;  // a `device` entry: hardware behind it
    int uartType = -1;  // ttyS*: content of `type`; -1 when not read
};

// One entry of the configuration group Ports.
struct PortOverride {
    QString key;   // "COM7"
    QString path;  // as written: "/dev/serial/by-id/..."
    QString resolvedPath;  // the same path with links resolved (empty when unknown)
};

// The whole number after the first three characters ("COM12" -> 12); -1 when they
// are not all digits or there are none.
int portNumberOf(const QString& name);

// The hardware ttys in numbering order, as device paths ("/dev/ttyS0", ...).
QList<QString> hardwarePortPaths(const QList<TtyDevice>& ttys);

// The port list from the ttys and the explicit entries (see the rules above).
QList<PortEntry> buildPortList(const QList<TtyDevice>& ttys, const QList<PortOverride>& overrides);

// The device path of a port name, compared without regard to letter case ("Com3"
// finds COM3); empty when the list has no such port.
QString devicePathOfPort(const QList<PortEntry>& ports, const QString& name);

// Reads the ttys under a /sys/class/tty directory (a fake tree in tests).
QList<TtyDevice> scanTtyDevices(const QString& sysClassTty = QStringLiteral("/sys/class/tty"));

// Reads the group Ports of a configuration.
QList<PortOverride> readPortOverrides(QSettings& settings);

// The machine's port list: the scan of sysClassTty plus the group Ports.
QList<PortEntry> systemPortList(QSettings& settings, const QString& sysClassTty = QStringLiteral("/sys/class/tty"));

// The device path of a port name on this machine, with the program's configuration
// (organisation "Kovrel", application "Lentar-1-2"); empty when there is none.
QString systemDevicePath(const QString& name);
