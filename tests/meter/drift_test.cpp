/*
 * Checks updateDrift, which turns one clock reading into a drift sample in seconds per day,
 * measured against the PC time and the last programming time, and folds it into a running sum and
 * count whose mean becomes the text. The cases pin down when a sample is taken: only with a valid
 * meter time and a last setting more than five days in the past.
 */
#include "meter/drift.h"

#include <gtest/gtest.h>

namespace {
const QDateTime Now(QDate(2024, 3, 10), QTime(12, 0, 0, 250));
}

TEST(Drift, TenDaysAndTwentySecondsAheadIsTwoPerDay)
{
    // 20 s ahead over 10 days is 2.0 s per day; with a sum of 0 and a count of 0, this sample
    // alone is the mean.
    const DriftUpdate d = updateDrift(Now.addSecs(20), Now, Now.addDays(-10), 0, 0);
    EXPECT_TRUE(d.sampled);
    EXPECT_DOUBLE_EQ(d.sample, 2.0);
    EXPECT_DOUBLE_EQ(d.sum, 2.0);
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.text, "2,00");
}

TEST(Drift, TextIsTheRunningMean)
{
    const DriftUpdate d = updateDrift(Now.addSecs(-30), Now, Now.addDays(-10), 1.0, 1);
    EXPECT_DOUBLE_EQ(d.sample, -3.0);
    EXPECT_DOUBLE_EQ(d.sum, -2.0);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.text, "-1,00");
}

TEST(Drift, NoSampleUnlessMoreThanFiveDaysSinceAKnownProgramming)
{
    const struct { QDateTime meter; QDateTime lastSetting; bool sampled; } cases[] = {
        {Now.addSecs(20), Now.addDays(-4), false},
        {Now.addSecs(20), Now.addDays(-5), false},
        {Now.addSecs(20), Now.addDays(-5).addMSecs(-1), true},
        {Now.addSecs(20), QDateTime(), false},
        {Now.addSecs(20), QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false},  // the value 0
        {Now.addSecs(20), Now.addDays(3), false},                               // in the future
        {QDateTime(), Now.addDays(-10), false},                                 // no valid meter time
    };
    for (const auto& c : cases) {
        // An unsampled call hands back the sum and count it was given, 4.0 and 2, with empty text.
        const DriftUpdate d = updateDrift(c.meter, Now, c.lastSetting, 4.0, 2);
        EXPECT_EQ(d.sampled, c.sampled) << c.lastSetting.toString().toStdString();
        if (!c.sampled) {
            EXPECT_EQ(d.sum, 4.0);
            EXPECT_EQ(d.count, 2);
            EXPECT_TRUE(d.text.isEmpty());
        }
    }
}
