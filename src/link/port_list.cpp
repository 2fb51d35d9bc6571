/*
 * Builds the machine's COMn port list from a /sys/class/tty scan and the Ports configuration
 * group. scanTtyDevices and readPortOverrides gather the raw inputs. buildPortList then places the
 * explicit entries at their numbers and gives the lowest free numbers to the hardware ttys, in the
 * order hardwarePortPaths sorts them. systemPortList and systemDevicePath chain these steps and
 * scan afresh on each call.
 */
#include "link/port_list.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {

// Families in the order they take free numbers; others follow alphabetically.
const QStringList knownFamilies = {QStringLiteral("ttyS"), QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"),
                                   QStringLiteral("ttyAMA")};

// Sort key of a tty name: the rank of its family in knownFamilies (four, their count, for any
// other family), the family text, and the trailing number.
struct TtyKey {
    int familyRank;
    QString family;
    int index;
};

TtyKey keyOf(const QString& name)
{
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    TtyKey key;
    key.family = name.left(digits);
    bool ok = false;
    key.index = name.mid(digits).toInt(&ok);
    // A name with no trailing digits, or with too many to fit an int, gets index -1 and so sorts
    // before index 0 of its family.
    if (!ok)
        key.index = -1;
    const qsizetype known = knownFamilies.indexOf(key.family);
    key.familyRank = known >= 0 ? int(known) : int(knownFamilies.size());
    return key;
}

bool isHardware(const TtyDevice& tty)
{
    // Only a missing `device` entry, or a ttyS whose type is exactly 0, excludes a tty; a type of
    // -1 (`type` not read) still counts as hardware.
    if (!tty.hasDevice)
        return false;
    // A ttyS whose UART type is 0 is a placeholder without a chip behind it.
    if (keyOf(tty.name).family == QLatin1String("ttyS") && tty.uartType == 0)
        return false;
    return true;
}

QString portName(int number)
{
    return QStringLiteral("COM%1").arg(number);
}

}  // namespace

int portNumberOf(const QString& name)
{
    // The first three characters are not checked; buildPortList tests the "COM" prefix itself.
    // Signs, spaces and numbers too large for int all give -1, and "COM0" gives 0.
    const QString digits = name.mid(3);
    if (digits.isEmpty())
        return -1;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : -1;
}

QList<QString> hardwarePortPaths(const QList<TtyDevice>& ttys)
{
    QList<TtyDevice> hardware;
    for (const TtyDevice& tty : ttys) {
        if (isHardware(tty))
            hardware.append(tty);
    }
    // Sorts by family rank, then family text (which only matters among unknown families), then
    // index: ttyACM0, ttyUSB1, ttyS0, ttyUSB0 come out as ttyS0, ttyUSB0, ttyUSB1, ttyACM0.
    std::stable_sort(hardware.begin(), hardware.end(), [](const TtyDevice& a, const TtyDevice& b) {
        const TtyKey ka = keyOf(a.name), kb = keyOf(b.name);
        if (ka.familyRank != kb.familyRank)
            return ka.familyRank < kb.familyRank;
        if (ka.family != kb.family)
            return ka.family < kb.family;
        return ka.index < kb.index;
    });
    QList<QString> paths;
    for (const TtyDevice& tty : hardware)
        paths.append(QStringLiteral("/dev/") + tty.name);
    return paths;
}

QList<PortEntry> buildPortList(const QList<TtyDevice>& ttys, const QList<PortOverride>& overrides)
{
    QList<PortEntry> ports;
    QList<int> taken;
    // Overrides arrive sorted by number, so for a repeated number the first entry keeps it. Keys
    // not starting with "COM" in any letter case, numbers below 1 and empty paths are dropped.
    for (const PortOverride& o : overrides) {
        if (o.key.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) != 0)
            continue;
        const int number = portNumberOf(o.key);
        if (number < 1 || o.path.isEmpty() || taken.contains(number))
            continue;
        taken.append(number);
        ports.append({portName(number), number, o.path});
    }

    int next = 1;
    for (const QString& path : hardwarePortPaths(ttys)) {
        // A device is left out when any override names it, either by the path as written or with
        // links resolved, so a by-id link to /dev/ttyUSB0 also claims it.
        const bool named = std::any_of(overrides.begin(), overrides.end(), [&](const PortOverride& o) {
            return o.path == path || o.resolvedPath == path;
        });
        if (named)
            continue;
        // taken only grows, so next never has to go back: with COM2 explicit, the first two free
        // devices get COM1 and COM3.
        while (taken.contains(next))
            ++next;
        taken.append(next);
        ports.append({portName(next), next, path});
    }

    std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
    return ports;
}

QString devicePathOfPort(const QList<PortEntry>& ports, const QString& name)
{
    for (const PortEntry& port : ports) {
        if (port.name.compare(name, Qt::CaseInsensitive) == 0)
            return port.devicePath;
    }
    return {};
}

QList<TtyDevice> scanTtyDevices(const QString& sysClassTty)
{
    QList<TtyDevice> ttys;
    const QDir dir(sysClassTty);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        TtyDevice tty;
        tty.name = name;
        // `device` is a link into the device tree; only its presence matters.
        tty.hasDevice = QFileInfo::exists(dir.filePath(name + QStringLiteral("/device")))
            || QFileInfo(dir.filePath(name + QStringLiteral("/device"))).isSymLink();
        // Only a ttyS with a device reads `type`. If the file cannot be opened, uartType keeps -1,
        // and text that is not a number is also stored as -1.
        if (tty.hasDevice && keyOf(name).family == QLatin1String("ttyS")) {
            QFile type(dir.filePath(name + QStringLiteral("/type")));
            if (type.open(QIODevice::ReadOnly)) {
                bool ok = false;
                const int value = type.readAll().trimmed().toInt(&ok);
                tty.uartType = ok ? value : -1;
            }
        }
        ttys.append(tty);
    }
    return ttys;
}

QList<PortOverride> readPortOverrides(QSettings& settings)
{
    QList<PortOverride> overrides;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& key : settings.childKeys()) {
        PortOverride o;
        o.key = key;
        o.path = settings.value(key).toString().trimmed();
        // canonicalFilePath is empty for a path that does not exist, so such an entry can match a
        // device only by its written path.
        o.resolvedPath = QFileInfo(o.path).canonicalFilePath();
        overrides.append(o);
    }
    settings.endGroup();
    // Explicit entries are taken in number order, so a duplicate number keeps the
    // same winner whatever order the file lists them in.
    std::stable_sort(overrides.begin(), overrides.end(), [](const PortOverride& a, const PortOverride& b) {
        return portNumberOf(a.key) < portNumberOf(b.key);
    });
    return overrides;
}

QList<PortEntry> systemPortList(QSettings& settings, const QString& sysClassTty)
{
    return buildPortList(scanTtyDevices(sysClassTty), readPortOverrides(settings));
}

QString systemDevicePath(const QString& name)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kovrel"),
                       QStringLiteral("Lentar-1-2"));
    return devicePathOfPort(systemPortList(settings), name);
}
