// The state file: a full dump reloads to the same meter, a partial file changes only
// what it names, and a bad value is reported by name.
#include "state_file.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fixed moment anchors the conversion between the clock offset and the clock text in the file.
const QDateTime Now(QDate(2024, 3, 10), QTime(12, 0, 0));

TEST(StateFile, AFullDumpReloadsToTheSameMeter)
{
    // Values sit at their edges: the largest 24-bit number, a negative offset of over a day with
    // half a second, a password with zero and 0xFF bytes, the int32 extremes and the largest
    // 32-bit counter, plus emptied optionals.
    MeterState s = defaultMeterState();
    s.factoryNumber = 0xABCDEF;
    s.clockOffsetMs = -86'400'500;
    s.correction = -31;
    s.billingReadings.reset();
    s.routes[1] = PlcRoute{255, 0xFFFFFF};
    s.password = QByteArray("\x00\xFFq1\x80z", 6);
    s.annualJournal[4].reset();
    s.consumptionJournal[68] = ConsumptionRecord{200, 59, 23, 31, 12, {-1, 0, 1}, -5};
    s.readings = {-2147483647 - 1, 2147483647, 0};
    s.operatingSeconds = 4294967295u;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meter.json"));
    ASSERT_TRUE(saveMeterStateFile(path, s, Now));
    // Loading into the one-tariff state means any field the file failed to set would show up as a
    // difference.
    MeterState back = oneTariffMeterState();
    QString error;
    ASSERT_TRUE(loadMeterStateFile(path, back, Now, &error)) << error.toStdString();
    EXPECT_TRUE(back == s);
}

TEST(StateFile, APartialFileChangesOnlyWhatItNames)
{
    // Only the named keys are applied; null clears an optional value such as billingReadings or a
    // route.
    const auto doc = QJsonDocument::fromJson(R"({"factoryNumber": 42, "clock": "2024-03-11T12:00:30",
        "routes": [null, {"repeater": 7, "number": 70000}, null, null], "billingReadings": null})");
    MeterState s = defaultMeterState();
    ASSERT_TRUE(meterStateFromJson(doc.object(), s, Now));
    MeterState expected = defaultMeterState();
    expected.factoryNumber = 42;
    // 2024-03-11T12:00:30 is a day and 30 seconds after Now: 86400000 + 30000 = 86430000 ms.
    expected.clockOffsetMs = 86'430'000;
    expected.routes[1] = PlcRoute{7, 70000};
    expected.billingReadings.reset();
    EXPECT_TRUE(s == expected);
}

TEST(StateFile, BadValuesAreReportedByNameAndChangeNothing)
{
    // named is the field path the error text must start with, and empty means the JSON must load.
    // 16777216 is one past the 24-bit range and 32 one past the correction range; routes need four
    // entries.
    const struct {
        const char* json;
        const char* named;
    } cases[] = {
        {R"({"factoryNumber": 16777216})", "factoryNumber"},
        {R"({"correction": 32})", "correction"},
        // Beyond any integer type: refused, never converted.
        {R"({"factoryNumber": 1e300})", "factoryNumber"},
        {R"({"clockOffsetMs": -1e19})", "clockOffsetMs"},
        {R"({"status": 12.5})", "status"},
        {R"({"typeCode": "04801"})", ""},  // shorter is fine
        {R"({"typeCode": "G48012"})", "typeCode"},
        {R"({"password": "3132"})", "password"},
        {R"({"zones": [{"tariff": 1, "start": "25:00"}, {}, {}, {}, {}, {}]})", "zones[0].start"},
        {R"({"routes": [null, null, null]})", "routes"},
        {R"({"annualJournal": [{"year": 100, "energy": [0,0,0], "workingSeconds": 0}, null, null, null, null,
             null, null, null, null, null, null, null]})", "annualJournal[0].year"},
        {R"({"oneTariff": 1})", "oneTariff"},
        {R"({"clock": "yesterday"})", "clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        MeterState s = defaultMeterState();
        QString error;
        const bool ok = meterStateFromJson(QJsonDocument::fromJson(c.json).object(), s, Now, &error);
        if (!*c.named) {
            EXPECT_TRUE(ok) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.startsWith(QLatin1String(c.named))) << error.toStdString();
        // A refused file leaves the state exactly as it was.
        EXPECT_TRUE(s == defaultMeterState());
    }
}

TEST(StateFile, DumpShowsTheClockAsTheMeterHasIt)
{
    // With the default offset the dumped clock equals Now; the type code and the password appear
    // as strings of hex digits.
    const QJsonObject o = meterStateToJson(defaultMeterState(), Now);
    EXPECT_EQ(o.value(QLatin1String("clock")).toString(), "2024-03-10T12:00:00");
    EXPECT_EQ(o.value(QLatin1String("typeCode")).toString(), "048012");
    EXPECT_EQ(o.value(QLatin1String("password")).toString(), "000000000000");
}

}  // namespace
