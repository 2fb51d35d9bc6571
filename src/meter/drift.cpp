/*
 * Turns one meter clock reading into a drift sample and a running mean. updateDrift takes the
 * stored sum and count and returns the new ones, so the caller must keep them between replies.
 */
#include "meter/drift.h"

#include "meter/meter_format.h"

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MinElapsedMs = 5 * MsPerDay;

// Milliseconds on a plain wall-clock scale, free of time-zone and summer-time shifts.
qint64 wallClockMs(const QDateTime& dt)
{
    // The time spec is ignored, so values compare as their written date and time.
    return dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
}

} // namespace

bool lastSettingKnown(const QDateTime& lastSetting)
{
    // Date-times count in days from 30 December 1899; 0 stands for "none".
    return lastSetting.isValid() && wallClockMs(lastSetting) > QDate(1899, 12, 30).toJulianDay() * MsPerDay;
}

DriftUpdate updateDrift(const QDateTime& meter, const QDateTime& now, const QDateTime& lastSetting,
                        double sum, int count)
{
    DriftUpdate update;
    update.sum = sum;
    update.count = count;
    if (!meter.isValid() || !now.isValid() || !lastSettingKnown(lastSetting))
        return update;
    const qint64 elapsed = wallClockMs(now) - wallClockMs(lastSetting);
    if (elapsed <= MinElapsedMs)
        return update;
    const qint64 ahead = wallClockMs(meter) - wallClockMs(now);
    update.sampled = true;
    // Milliseconds ahead over milliseconds elapsed, scaled to a day: 12000 ms ahead after six days
    // (518400000 ms) gives 2.0 seconds per day.
    update.sample = double(ahead) / double(elapsed) * 86400.0;
    update.sum = sum + update.sample;
    update.count = count + 1;
    update.text = driftText(update.sum / update.count);
    return update;
}
