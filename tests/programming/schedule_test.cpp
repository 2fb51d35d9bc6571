/*
 * Checks shiftLaterZones, which keeps the following starts rising after one zone's start has been
 * changed. moved() edits one zone of the design-time schedule and applies the shift, and text()
 * prints each zone as start and tariff for comparison.
 */
#include "programming/schedule.h"
#include <gtest/gtest.h>

namespace {

Schedule moved(int zone, QTime to)
{
    Schedule s = designTimeSchedule();
    s[zone].start = to;
    return shiftLaterZones(s, zone);
}

QString text(const Schedule& s)
{
    QStringList parts;
    for (const ScheduleZone& z : s)
        parts << QStringLiteral("%1 %2").arg(z.start.toString("HH:mm")).arg(z.tariff);
    return parts.join(", ");
}

} // namespace

TEST(Schedule, LaterZonesArePushedSoStartsKeepRising)
{
    struct Case { const char* name; int zone; QTime to; const char* after; };
    // The design-time schedule is 00:00 1, 06:30 2, 08:30 3, 11:30 2, 17:30 3, 20:30 2. A later
    // zone that starts at or before its predecessor moves to one minute after it and takes the
    // moved zone's tariff. The push stops at the first zone already later, or where the next start
    // would pass midnight, and earlier zones are never touched.
    const Case cases[] = {
        {"zone 1 to 09:00 pushes zone 2 only", 1, QTime(9, 0),
         "00:00 1, 09:00 2, 09:01 2, 11:30 2, 17:30 3, 20:30 2"},
        {"zone 0 to 23:58: zone 1 fits, the rest would pass midnight", 0, QTime(23, 58),
         "23:58 1, 23:59 1, 08:30 3, 11:30 2, 17:30 3, 20:30 2"},
        {"the last zone moves alone", 5, QTime(1, 0),
         "00:00 1, 06:30 2, 08:30 3, 11:30 2, 17:30 3, 01:00 2"},
        {"earlier than its predecessor is accepted", 3, QTime(7, 0),
         "00:00 1, 06:30 2, 08:30 3, 07:00 2, 17:30 3, 20:30 2"},
        {"a zone starting at the same time is pushed, one minute per step", 2, QTime(17, 30),
         "00:00 1, 06:30 2, 17:30 3, 17:31 3, 17:32 3, 20:30 2"},
        {"all later zones, taking the moved zone's tariff", 1, QTime(21, 0),
         "00:00 1, 21:00 2, 21:01 2, 21:02 2, 21:03 2, 21:04 2"},
        {"zone 4 to 23:59 leaves zone 5", 4, QTime(23, 59),
         "00:00 1, 06:30 2, 08:30 3, 11:30 2, 23:59 3, 20:30 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(moved(c.zone, c.to)), QString(c.after)) << c.name;
}

TEST(Schedule, SecondsOfTheMovedTimeDecideThePush)
{
    // 08:30:00 is earlier than 08:30:30, so zone 2 is pushed to 08:31:30.
    const Schedule s = moved(1, QTime(8, 30, 30));
    // The pushed start keeps the moved time's seconds: 08:30:30 plus one minute.
    EXPECT_EQ(s[2].start, QTime(8, 31, 30));
    EXPECT_EQ(s[2].tariff, 2);
}
