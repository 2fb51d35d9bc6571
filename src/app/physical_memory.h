#pragma once
// The workstation's physical memory, for the About window.
#include <QLocale>
#include <QString>
#include <cstdint>

struct PhysicalMemory {
    std::uint64_t total = 0;      // bytes
    std::uint64_t available = 0;  // bytes
};

// From /proc/meminfo (MemAvailable: what can be used without swapping), or from
// sysinfo() where that file says nothing.
PhysicalMemory systemPhysicalMemory();

// `caption` followed by `bytes` in kilobytes, taken to the nearest whole number and
// written with the locale's thousands separator, and " KB".
QString memoryLine(const QString& caption, std::uint64_t bytes, const QLocale& locale = QLocale());
