/*
 * Supplies the default tariff schedule and keeps later zones after a zone that was moved.
 */
#include "programming/schedule.h"

Schedule designTimeSchedule()
{
    return {{{1, QTime(0, 0)}, {2, QTime(6, 30)}, {3, QTime(8, 30)},
             {2, QTime(11, 30)}, {3, QTime(17, 30)}, {2, QTime(20, 30)}}};
}

Schedule shiftLaterZones(const Schedule& schedule, int changedZone)
{
    constexpr int MsPerDay = 24 * 60 * 60 * 1000;
    Schedule result = schedule;
    if (changedZone < 0 || changedZone >= ZoneCount)
        return result;
    const ScheduleZone& moved = schedule[changedZone];
    const int t = moved.start.msecsSinceStartOfDay();
    for (int j = changedZone + 1; j < ZoneCount; ++j) {
        if (schedule[j].start.msecsSinceStartOfDay() > t)
            continue;
        // Example: zone 1 moved to 10:00 makes zone 3, if it starts at or before then, start at
        // 10:02. A start that reaches 24:00 is skipped and leaves that zone unchanged.
        const int c = t + (j - changedZone) * 60 * 1000;
        if (c >= MsPerDay)
            continue;
        result[j] = {moved.tariff, QTime::fromMSecsSinceStartOfDay(c)};
    }
    return result;
}
