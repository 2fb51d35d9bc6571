/*
 * Checks buildSettingsWrite, which turns the ticked groups of the write form, held in
 * SettingsWriteInput, into an ordered list of request frames. The helpers pick frames out of that
 * list by code byte and unpack their payloads after checking the checksum and the length byte.
 * Each test changes one group from the start-up state and compares the frames or payload that
 * result.
 */
#include "link/frame.h"
#include "programming/settings_write.h"
#include "test_support.h"
#include <gtest/gtest.h>

namespace {

// The codes of a frame list, in order.
QList<int> codes(const QList<QByteArray>& frames)
{
    QList<int> result;
    for (const QByteArray& f : frames)
        result.append(static_cast<std::uint8_t>(f[0]));
    return result;
}

// The frame of `code` in the list; fails the test when there is none.
QByteArray frameOf(const QList<QByteArray>& frames, int code)
{
    for (const QByteArray& f : frames)
        if (static_cast<std::uint8_t>(f[0]) == code)
            return f;
    // The failure is not fatal; the empty frame returned lets the test go on.
    ADD_FAILURE() << "no frame of code " << code;
    return {};
}

QString payloadOf(const QList<QByteArray>& frames, int code)
{
    const QByteArray f = frameOf(frames, code);
    EXPECT_TRUE(CheckCrc(f));
    // The length byte counts the payload plus the two checksum bytes, so the payload is everything
    // between the first two bytes and the last two.
    EXPECT_EQ(static_cast<std::uint8_t>(f[1]), f.size() - 2);
    return hexText(f.mid(2, f.size() - 4));
}

// The start-up state of the write group: only "Установить время" ticked.
SettingsWriteInput startUpInput()
{
    // Only the date and time are set; every other field keeps its default.
    SettingsWriteInput in;
    in.DatePicker = QDate(2024, 3, 15);
    in.TimePicker = QTime(10, 20, 30);
    return in;
}

} // namespace

TEST(SettingsWrite, StartUpStateSendsPreambleAndClock)
{
    const auto frames = buildSettingsWrite(startUpInput());
    // The preamble of number read, counters read and access password comes first, then the clock
    // frame.
    EXPECT_EQ(codes(frames), (QList<int>{1, 17, 20, 5}));
    EXPECT_EQ(hexText(frames[0]), hexText(buildRequest(FnReadNumber)));
    EXPECT_EQ(hexText(frames[1]), hexText(buildRequest(FnReadCounters)));
    // With both password fields empty, the access frame carries six zero bytes.
    EXPECT_EQ(payloadOf(frames, 20), "00 00 00 00 00 00");
}

TEST(SettingsWrite, EveryGroupInOrder)
{
    SettingsWriteInput in = startUpInput();
    in.CheckPassword = true;
    in.LabeledPass2 = "111111";
    in.LabeledPass1 = "222222";
    in.SpinEdit_NumberMarked = true;
    in.SpinEdit_Number = 123456;
    in.CheckCorrect = true;
    in.CheckShedule = true;
    in.CheckIndi = true;
    in.CheckReset = true;
    // Each ticked group adds its frames at a fixed place: 5 for the clock, 21 for the password, 2
    // and 11 for the number and its PLC address, 7 for the correction, 9 and 35 for the schedule
    // and billing day, 14 for the display set and 36 for the reset.
    EXPECT_EQ(codes(buildSettingsWrite(in)), (QList<int>{1, 17, 20, 5, 21, 2, 11, 7, 9, 35, 14, 36}));

    in.CheckTime = false;
    in.SpinEdit_NumberMarked = false;
    in.CheckReset = false;
    in.LabeledPass1 = in.LabeledPass2;  // equal fields: no new password, even when ticked
    // With the clock, number and reset unticked, only the preamble and the correction, schedule,
    // billing and display frames remain.
    EXPECT_EQ(codes(buildSettingsWrite(in)), (QList<int>{1, 17, 20, 7, 9, 35, 14}));
}

TEST(SettingsWrite, ClockIsOneSecondAheadWithItsDayOfWeek)
{
    struct Case { QDate date; QTime time; bool summer; const char* payload; };
    // The payload is second, minute, hour, weekday (Monday 1 to Sunday 7), day, month and
    // two-digit year, all BCD, then 0x80 when summer time is ticked; every field comes from the
    // picked time plus one second.
    const Case cases[] = {
        // The added second turns Thursday 31.12.2009 into Friday 01.01.2010.
        {QDate(2009, 12, 31), QTime(23, 59, 59), true, "00 00 00 05 01 01 10 80"},
        {QDate(2024, 3, 15), QTime(10, 20, 30), false, "31 20 10 05 15 03 24 00"},
        // Sunday is 7; a leap day rolls into 1 March at midnight.
        {QDate(2024, 3, 17), QTime(8, 9, 5), true, "06 09 08 07 17 03 24 80"},
        {QDate(2024, 2, 29), QTime(23, 59, 59, 500), false, "00 00 00 05 01 03 24 00"},
    };
    for (const auto& c : cases) {
        SettingsWriteInput in = startUpInput();
        in.DatePicker = c.date;
        in.TimePicker = c.time;
        in.CheckBoxClock = c.summer;
        EXPECT_EQ(payloadOf(buildSettingsWrite(in), 5), QString(c.payload)) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(SettingsWrite, FactoryNumberAndItsPlcAddress)
{
    struct Case { int number; const char* numberPayload; const char* plcPayload; };
    // The number goes out as three bytes low first, so 123456 = 0x01E240 gives 40 E2 01; the PLC
    // frame carries the group and address of the same number.
    const Case cases[] = {
        {123456, "40 E2 01", "22 38"},  // G = 34, A = 56
        {120000, "C0 D4 01", "64 64"},  // G and A of 0 sent as 100
        {5, "05 00 00", "64 05"},
        {131071, "FF FF 01", "0A 47"},  // G = 10, A = 71
    };
    for (const auto& c : cases) {
        SettingsWriteInput in = startUpInput();
        in.SpinEdit_NumberMarked = true;
        in.SpinEdit_Number = c.number;
        const auto frames = buildSettingsWrite(in);
        EXPECT_EQ(payloadOf(frames, 2), QString(c.numberPayload)) << c.number;
        EXPECT_EQ(payloadOf(frames, 11), QString(c.plcPayload)) << c.number;
    }
}

TEST(SettingsWrite, CorrectionByte)
{
    struct Case { int v; const char* payload; };
    // The byte layout matches the one the decoder reads: 0x20 marks a positive sign, added to the
    // magnitude, so 5 gives 25 and -5 gives 05.
    const Case cases[] = {{5, "25"}, {-5, "05"}, {0, "20"}, {31, "3F"}, {-31, "1F"}};
    for (const auto& c : cases) {
        SettingsWriteInput in = startUpInput();
        in.CheckCorrect = true;
        in.SpinClock = c.v;
        EXPECT_EQ(payloadOf(buildSettingsWrite(in), 7), QString(c.payload)) << c.v;
    }
}

TEST(SettingsWrite, ScheduleAndBillingDay)
{
    SettingsWriteInput in = startUpInput();
    in.CheckShedule = true;
    in.SpinDay = 25;
    in.SpinHour = 17;
    auto frames = buildSettingsWrite(in);
    // The design-time schedule is sent as six zones of tariff and BCD start, and the billing frame
    // carries the hour and then the day in BCD.
    EXPECT_EQ(payloadOf(frames, 9), QString("01 00 00 02 06 30 03 08 30 02 11 30 03 17 30 02 20 30"));
    EXPECT_EQ(payloadOf(frames, 35), QString("17 25"));

    // One tariff sends the schedule frame with no payload, and the billing day is still written.
    in.CheckOneTarif = true;
    frames = buildSettingsWrite(in);
    EXPECT_EQ(hexText(frameOf(frames, 9)), hexText(buildRequest(FnWriteSchedule)));
    EXPECT_EQ(payloadOf(frames, 35), QString("17 25"));
}

TEST(SettingsWrite, DisplaySet)
{
    struct Case { bool total, billing, date, time; const char* payload; };
    // CheckBox1 to CheckBox4 set bits 0 to 3 in that order, so date and time alone give 0x0C.
    const Case cases[] = {
        {false, false, true, true, "0C"},
        {true, false, false, false, "01"},
        {false, true, false, false, "02"},
        {true, true, true, true, "0F"},
        {false, false, false, false, "00"},
    };
    for (const auto& c : cases) {
        SettingsWriteInput in = startUpInput();
        in.CheckIndi = true;
        in.CheckBox1 = c.total;
        in.CheckBox2 = c.billing;
        in.CheckBox3 = c.date;
        in.CheckBox4 = c.time;
        EXPECT_EQ(payloadOf(buildSettingsWrite(in), 14), QString(c.payload));
    }
}
