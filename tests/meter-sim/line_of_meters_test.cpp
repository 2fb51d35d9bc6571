// A line of meters: the --line value, which meter is on the line when, and on a real
// pseudo-terminal, that a meter leaving or arriving mid-request answers nothing.
#include "meter_line.h"
#include "pty_client.h"
#include "sim_test_helpers.h"
#include "test_support.h"
#include "virtual_meter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(LineOfMetersPlan, ParsesTheLineAndRefusesEveryMalformedOne)
{
    struct Case {
        const char* text;
        std::optional<MeterLinePlan> plan;
        const char* message;  // a part of the refusal
    };
    const Case cases[] = {
        {"3,400,300", MeterLinePlan{3, 400, 300, 500}, ""},
        {"3,400,300,100001", MeterLinePlan{3, 400, 300, 100001}, ""},
        {" 2 , 1 , 0 , 0 ", MeterLinePlan{2, 1, 0, 0}, ""},
        {"10000,86400000,86400000,16767216", MeterLinePlan{10000, 86400000, 86400000, 16767216}, ""},
        {"3,400", std::nullopt, "expected COUNT,PRESENT_MS,GAP_MS[,FIRST_NUMBER]"},
        {"3,400,300,1,2", std::nullopt, "expected COUNT"},
        {"", std::nullopt, "expected COUNT"},
        {"0,400,300", std::nullopt, "COUNT must be"},
        {"-3,400,300", std::nullopt, "COUNT must be"},
        {"+3,400,300", std::nullopt, "COUNT must be"},
        {"10001,400,300", std::nullopt, "COUNT must be"},
        {"three,400,300", std::nullopt, "COUNT must be"},
        {"3,,300", std::nullopt, "PRESENT_MS must be"},
        {"3,0,300", std::nullopt, "PRESENT_MS must be"},
        {"3,4e2,300", std::nullopt, "PRESENT_MS must be"},
        {"3,99999999999999999999,300", std::nullopt, "PRESENT_MS must be"},
        {"3,400,-1", std::nullopt, "GAP_MS must be"},
        {"3,400,0x10", std::nullopt, "GAP_MS must be"},
        {"3,400,300,16777216", std::nullopt, "FIRST_NUMBER must be"},
        {"3,400,300,16777214", std::nullopt, "the last meter would be number 16777216"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto plan = parseMeterLine(QString::fromUtf8(c.text), 500, &error);
        if (c.plan) {
            ASSERT_TRUE(plan) << c.text << ": " << error.toStdString();
            EXPECT_EQ(plan->count, c.plan->count) << c.text;
            EXPECT_EQ(plan->presentMs, c.plan->presentMs) << c.text;
            EXPECT_EQ(plan->gapMs, c.plan->gapMs) << c.text;
            EXPECT_EQ(plan->firstNumber, c.plan->firstNumber) << c.text;
        } else {
            EXPECT_FALSE(plan) << c.text;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.text << ": " << error.toStdString();
        }
    }
    // The default number on the line is the meter's own, unless that overflows too.
    QString error;
    EXPECT_FALSE(parseMeterLine(QStringLiteral("2,400,300"), MaxFactoryNumber, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("beyond the largest"))) << error.toStdString();
}

TEST(LineOfMetersPlan, TellsWhichMeterIsOnTheLineAndWhenThatChanges)
{
    const MeterLinePlan line{3, 400, 100, 7};
    struct Case {
        std::int64_t ms;
        std::optional<int> meter;
        std::optional<std::int64_t> next;
    };
    const Case cases[] = {
        {-1, std::nullopt, 0},  {0, 0, 400},    {399, 0, 400},    {400, std::nullopt, 500},
        {499, std::nullopt, 500}, {500, 1, 900}, {1000, 2, 1400}, {1399, 2, 1400},
        {1400, std::nullopt, std::nullopt}, {1500, std::nullopt, std::nullopt}, {99999, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line.meterAt(c.ms), c.meter) << c.ms;
        EXPECT_EQ(line.nextChangeAfter(c.ms), c.next) << c.ms;
    }
    // Without a gap one meter follows the other at once.
    const MeterLinePlan noGap{2, 300, 0, 7};
    EXPECT_EQ(noGap.meterAt(299), 0);
    EXPECT_EQ(noGap.meterAt(300), 1);
    EXPECT_EQ(noGap.nextChangeAfter(299), 300);
    EXPECT_EQ(noGap.nextChangeAfter(300), 600);
    EXPECT_EQ(noGap.meterAt(600), std::nullopt);
    EXPECT_EQ(line.numberOf(2), 9u);
}

// The number in a number reply (code, length, three bytes, checksum); 0 for anything else.
std::uint32_t numberIn(const QByteArray& reply)
{
    if (reply.size() != 7 || byteAt(reply, 0) != FnReadNumber)
        return 0;
    return byteAt(reply, 2) | byteAt(reply, 3) << 8 | byteAt(reply, 4) << 16;
}

TEST(LineOfMeters, AMeterComingOrGoingMidRequestAnswersNothing)
{
    // Two meters 600 ms each, one right after the other, then silence.
    VirtualMeter meter;
    MeterState start = defaultMeterState();
    meter.setLine(MeterLinePlan{2, 600, 0, 41}, start);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    QString error;
    ASSERT_TRUE(meter.start(link, &error)) << error.toStdString();
    const auto started = std::chrono::steady_clock::now();
    PtyClient client(link);
    ASSERT_TRUE(client.isOpen());

    // The first byte reaches meter 1, the rest only meter 2: no answer from either.
    const QByteArray request = buildRequest(FnReadNumber);
    client.setMark(true);
    client.write(request.left(1));
    std::this_thread::sleep_until(started + 700ms);
    client.setMark(false);
    client.write(request.mid(1));
    EXPECT_TRUE(client.readFor(100).isEmpty());
    // Meter 2 itself is there and answers a whole request.
    EXPECT_EQ(numberIn(client.exchange(request, 300)), 42u);

    // An answer still to be sent when the meter leaves goes with it.
    meter.setReplyDelay(500);
    client.sendRequest(request);
    EXPECT_TRUE(client.readFor(900).isEmpty());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1200ms);
    meter.setReplyDelay(0);
    EXPECT_TRUE(client.exchange(request, 300).isEmpty());
}

}  // namespace
