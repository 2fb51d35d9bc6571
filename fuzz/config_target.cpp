// The configuration file as an administrator might leave it, through what start-up
// reads from it: the start-up values and the group Ports with the port list built
// from it beside a machine's serial devices.
//
// Oracles: reading never changes the file; the port list has each number once, in
// rising order, each named "COM" and its number, and an explicit entry that names a
// number keeps it.
#include "app/config_store.h"
#include "fuzz_support.h"
#include "link/port_list.h"
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QList<TtyDevice> MachineTtys = {
    {QStringLiteral("ttyS0"), true, 4}, {QStringLiteral("ttyS1"), true, 0}, {QStringLiteral("ttyUSB0"), true, -1},
    {QStringLiteral("ttyACM1"), true, -1}, {QStringLiteral("tty5"), false, -1}, {QStringLiteral("ttyXRUSB2"), true, -1},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lentar-1-2.conf"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "the file is written");
    }
    const ConfigStore store = ConfigStore::iniFile(path);
    (void)store.readStartup(StartupConfig{});

    QList<PortOverride> overrides;
    if (const auto settings = store.open(false)) {
        overrides = readPortOverrides(*settings);
        const QList<PortEntry> ports = buildPortList(MachineTtys, overrides);
        QSet<int> numbers;
        int previous = -1;
        for (const PortEntry& port : ports) {
            FUZZ_CHECK(!numbers.contains(port.number) && port.number > previous, "port numbers rise, each once");
            FUZZ_CHECK(port.name == QStringLiteral("COM%1").arg(port.number), "a port is named COM and its number");
            numbers.insert(port.number);
            previous = port.number;
        }
        for (const PortOverride& o : overrides) {
            const int number = portNumberOf(o.key);
            const bool comKey = o.key.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
            if (comKey && number > 0 && !o.path.isEmpty())
                FUZZ_CHECK(numbers.contains(number), "an explicit entry keeps its number");
        }
    }
    FUZZ_CHECK(fileBytes(path) == bytes, "reading the configuration leaves the file as it was");
    return 0;
}
