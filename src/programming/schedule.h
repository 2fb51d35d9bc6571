#pragma once
// The meter's tariff schedule: six zones, each starting at a time of day on one of
// three tariffs and lasting until the next zone starts.
#include <QTime>
#include <array>

struct ScheduleZone {
    int tariff = 1;  // the zone's row of ValueListEditor1, 1..3
    QTime start;     // Picker_Zone0 .. Picker_Zone5
    bool operator==(const ScheduleZone&) const = default;
};

inline constexpr int ZoneCount = 6;
using Schedule = std::array<ScheduleZone, ZoneCount>;

// The schedule the editor shows before anything is restored or read.
Schedule designTimeSchedule();

// After the operator moved the start of zone `changedZone` to schedule[changedZone].start
// (Picker_Zone0Change): every later zone that would no longer start after it moves to
// one minute per zone step after it and takes its tariff, unless that would pass
// midnight; later zones already starting after it, and earlier zones, stay.
Schedule shiftLaterZones(const Schedule& schedule, int changedZone);
