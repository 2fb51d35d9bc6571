/*
 * Reports the workstation's total and available physical memory in bytes, and writes a byte count
 * as a line of kilobytes. /proc/meminfo is read first, and sysinfo() fills in only a value that
 * file left at zero.
 */
#include "app/physical_memory.h"
#include <QFile>
#include <sys/sysinfo.h>

namespace {

// A "Name:   1234 kB" line of /proc/meminfo, in bytes; 0 when missing.
std::uint64_t meminfoValue(const QByteArray& text, const QByteArray& name)
{
    // The leading newline and the trailing colon match a whole name only, so "Cached" does not hit
    // "SwapCached:". The file's first line has no newline before it, hence the startsWith check.
    const qsizetype at = text.indexOf("\n" + name + ":");
    const qsizetype start = at < 0 ? (text.startsWith(name + ":") ? 0 : -1) : at + 1;
    if (start < 0)
        return 0;
    const qsizetype end = text.indexOf('\n', start);
    const QList<QByteArray> fields = text.mid(start, end < 0 ? -1 : end - start).simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    const std::uint64_t value = fields[1].toULongLong();
    // A kB unit is scaled, so "MemTotal: 16318480 kB" gives 16710123520.
    return fields.size() > 2 && fields[2] == "kB" ? value * 1024 : value;
}

} // namespace

PhysicalMemory systemPhysicalMemory()
{
    PhysicalMemory memory;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        const QByteArray text = meminfo.readAll();
        memory.total = meminfoValue(text, "MemTotal");
        memory.available = meminfoValue(text, "MemAvailable");
    }
    struct sysinfo info {};
    if ((memory.total == 0 || memory.available == 0) && ::sysinfo(&info) == 0) {
        if (memory.total == 0)
            memory.total = std::uint64_t(info.totalram) * info.mem_unit;
        if (memory.available == 0)
            memory.available = std::uint64_t(info.freeram + info.bufferram) * info.mem_unit;
    }
    return memory;
}

QString memoryLine(const QString& caption, std::uint64_t bytes, const QLocale& locale)
{
    // Adding 512 rounds to the nearest kilobyte: 1535 bytes give 1 KB and 1536 give 2.
    const std::uint64_t kilobytes = (bytes + 512) / 1024;
    return caption + locale.toString(qulonglong(kilobytes)) + QStringLiteral(" KB");
}
