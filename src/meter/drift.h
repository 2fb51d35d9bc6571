#pragma once
// Mean daily drift of the meter's clock, measured against the workstation's clock
// since the meter was last programmed. Date-times are compared as wall-clock values
// (date and time of day, no time zone), as the meter keeps local time.
#include <QDateTime>
#include <QString>

struct DriftUpdate {
    bool sampled = false;  // a sample was taken from this clock reply
    double sample = 0;     // seconds per day, positive when the meter is ahead
    double sum = 0;        // DriftSum after this reply
    int count = 0;         // DriftCount after this reply
    QString text;          // LabeledDelta: the mean, "2,00"; empty without a sample
};

// LastSettingTime > 0: a programming date is known (a null or invalid value is 0).
bool lastSettingKnown(const QDateTime& lastSetting);

// Samples only when `meter` is valid, the last programming is known and `now` is more
// than five days after it; otherwise sum and count stay as they are.
DriftUpdate updateDrift(const QDateTime& meter, const QDateTime& now, const QDateTime& lastSetting,
                        double sum, int count);
