// Proving a settings write: which requests read back what it set, and how the values
// read back are judged against the write's inputs, in the operator's words.
#include "link/frame.h"
#include "session/write_verification.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

// A write of every group: clock, new password, number, correction, schedule with the
// billing day and hour, display and the reset.
SettingsWriteInput everyGroup()
{
    SettingsWriteInput in;
    in.LabeledPass2 = QStringLiteral("old");
    in.LabeledPass1 = QStringLiteral("new");
    in.CheckPassword = true;
    in.CheckTime = true;
    in.DatePicker = QDate(2024, 3, 1);
    in.TimePicker = QTime(9, 5, 7);
    in.CheckBoxClock = true;
    in.CheckCorrect = true;
    in.SpinClock = -5;
    in.SpinEdit_Number = 123456;  // PLC group 34, address 56
    in.SpinEdit_NumberMarked = true;
    in.CheckShedule = true;
    // Six zones, each a tariff and the time it starts; honestReadBack gives back the same tariffs,
    // hours and minutes, so the schedule matches.
    in.zones = {{{1, QTime(0, 0)}, {2, QTime(7, 0)}, {3, QTime(10, 30)}, {1, QTime(12, 0)}, {2, QTime(18, 0)},
                 {3, QTime(22, 15)}}};
    in.SpinDay = 15;
    in.SpinHour = 23;
    in.CheckIndi = true;
    in.CheckBox1 = true;
    in.CheckBox3 = true;
    // The reset is proved by the billing-day readings read back as zero, as honestReadBack has
    // them.
    in.CheckReset = true;
    return in;
}

// What an honest meter gives back for everyGroup(), its clock read 1.5 s after it was
// expected to show 09:05:08.
WriteReadBack honestReadBack()
{
    WriteReadBack rb;
    // The meter was expected to show 09:05:08, and its reply gives 09:05:09. The cases below pass
    // a clock 2 s late and fail one 3 s early.
    rb.clockExpected = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 8));
    ClockReply clock;
    clock.dateValid = clock.timeValid = true;
    clock.date = QDate(2024, 3, 1);
    clock.time = QTime(9, 5, 9);
    // With the flag set here the summer-time group matches; clearing it gives the mismatch with
    // "да" written and "нет" read.
    clock.summerTime = true;
    rb.clock = clock;
    rb.newPasswordAccepted = true;
    NumberReply number;
    // The number and the PLC group and address read back are the written 123456 and its pairs 34
    // and 56, so all three groups match.
    number.number = 123456;
    rb.number = number;
    PlcAddressReply plc;
    plc.group = 34;
    plc.address = 56;
    rb.plcAddress = plc;
    CorrectionReply correction;
    correction.correction = -5;
    rb.correction = correction;
    ScheduleReply schedule;
    schedule.hasZones = true;
    const int zones[6][3] = {{1, 0, 0}, {2, 7, 0}, {3, 10, 30}, {1, 12, 0}, {2, 18, 0}, {3, 22, 15}};
    for (int z = 0; z < 6; ++z)
        schedule.zones[size_t(z)] = {zones[z][0], zones[z][1], zones[z][2], true, QTime(zones[z][1], zones[z][2])};
    rb.schedule = schedule;
    BillingReply billing;
    billing.day = 15;
    billing.hour = 23;
    rb.billing = billing;
    DisplaySetReply display;
    // 0x05 has bits 0 and 2 set, matching CheckBox1 and CheckBox3. The display case shows it as
    // "Суммарная, Дата", while 0x0F lists four items.
    display.bits = 0x05;
    rb.displaySet = display;
    ReadingsReply readings;
    readings.hasBilling = true;  // all zero
    readings.billingText = {QStringLiteral("0,000"), QStringLiteral("0,000"), QStringLiteral("0,000")};
    rb.readings = readings;
    return rb;
}

TEST(WriteVerification, AnHonestReadBackMatchesEveryGroup)
{
    // When every group matches, compareReadBack returns an empty list.
    EXPECT_TRUE(compareReadBack(everyGroup(), honestReadBack()).isEmpty());

    // The reset also shows as a meter that no longer reports billing-day readings at all.
    WriteReadBack noBilling = honestReadBack();
    noBilling.readings->hasBilling = false;
    EXPECT_TRUE(compareReadBack(everyGroup(), noBilling).isEmpty());

    // A write of nothing but the clock looks at nothing else.
    SettingsWriteInput clockOnly;
    // Only the date is set, and the read-back holds nothing but the clock and its expected time.
    // No mismatch comes out, so groups the input did not write are not looked at.
    clockOnly.DatePicker = QDate(2024, 3, 1);
    WriteReadBack onlyClock;
    onlyClock.clock = honestReadBack().clock;
    onlyClock.clockExpected = honestReadBack().clockExpected;
    EXPECT_TRUE(compareReadBack(clockOnly, onlyClock).isEmpty());
}

TEST(WriteVerification, EachGroupKeptOtherwiseIsNamedWithWrittenAndReadValues)
{
    // Each case has a name for SCOPED_TRACE, a change to an honest read-back, and the mismatches
    // expected in order; an empty list means the change must still pass.
    struct Case {
        const char* name;
        std::function<void(WriteReadBack&)> change;
        QList<WriteMismatch> expected;
    } cases[] = {
        {"billing day", [](WriteReadBack& r) { r.billing->day = 1; }, {{"расчетный день", "15", "1"}}},
        {"billing hour", [](WriteReadBack& r) { r.billing->hour = 0; }, {{"расчетный час", "23", "0"}}},
        {"number", [](WriteReadBack& r) { r.number->number = 0; }, {{"заводской номер", "123456", "0"}}},
        {"PLC address", [](WriteReadBack& r) { r.plcAddress->address = 57; },
         {{"группа и адрес PLC-модема", "группа 34, адрес 56", "группа 34, адрес 57"}}},
        {"correction", [](WriteReadBack& r) { r.correction->correction = 1; },
         {{"суточная коррекция", "-5", "1"}}},
        {"schedule: one zone starts a minute later",
         [](WriteReadBack& r) {
             // Moving zone 3 from 10:30 to 10:31 makes the mismatch quote the whole schedule on
             // both sides, not just the zone that differs.
             r.schedule->zones[2].minute = 31;
         },
         {{"расписание", "Т1 с 00:00, Т2 с 07:00, Т3 с 10:30, Т1 с 12:00, Т2 с 18:00, Т3 с 22:15",
           "Т1 с 00:00, Т2 с 07:00, Т3 с 10:31, Т1 с 12:00, Т2 с 18:00, Т3 с 22:15"}}},
        {"schedule: one-tariff operation kept",
         [](WriteReadBack& r) {
             r.schedule->hasZones = false;
             r.schedule->oneTariff = true;
         },
         {{"расписание", "Т1 с 00:00, Т2 с 07:00, Т3 с 10:30, Т1 с 12:00, Т2 с 18:00, Т3 с 22:15",
           "работа по одному тарифу"}}},
        {"display", [](WriteReadBack& r) { r.displaySet->bits = 0x0F; },
         {{"индикация", "Суммарная, Дата", "Суммарная, На расч. день, Дата, Время"}}},
        {"readings not reset",
         [](WriteReadBack& r) {
             // Both the raw value and its text are changed; the expected mismatch quotes 0,100 in
             // the T2 position.
             r.readings->billing[1] = 400;
             r.readings->billingText[1] = QStringLiteral("0,100");
         },
         {{"показания на расч. день и час", "сброшены в ноль", "Т1 0,000, Т2 0,100, Т3 0,000 кВт·ч"}}},
        {"password not accepted", [](WriteReadBack& r) { r.newPasswordAccepted = false; },
         {{"новый пароль", "", "счетчик не открыл доступ с ним"}}},
        {"clock 2 s off still passes", [](WriteReadBack& r) { r.clock->time = QTime(9, 5, 10); }, {}},
        {"clock 3 s behind", [](WriteReadBack& r) { r.clock->time = QTime(9, 5, 5); },
         {{"время", "01.03.2024 09:05:08", "01.03.2024 09:05:05"}}},
        {"clock kept from the day before", [](WriteReadBack& r) { r.clock->date = QDate(2024, 2, 29); },
         {{"время", "01.03.2024 09:05:08", "29.02.2024 09:05:09"}}},
        {"clock unreadable", [](WriteReadBack& r) { r.clock->timeValid = false; },
         {{"время", "01.03.2024 09:05:08", "неверные дата или время"}}},
        {"time written unknown: never passes",
         [](WriteReadBack& r) {
             // With no expected time, the clock group fails whatever was read, and the read side
             // shows the reply's clockText as it stands.
             r.clockExpected = QDateTime();
             r.clock->clockText = QStringLiteral("01.03.2024 9:05:09");
         },
         {{"время", "неизвестно", "01.03.2024 9:05:09"}}},
        {"summer-time flag", [](WriteReadBack& r) { r.clock->summerTime = false; },
         {{"автопереход на летнее время", "да", "нет"}}},
        {"a reply missing", [](WriteReadBack& r) { r.correction.reset(); },
         {{"суточная коррекция", "-5", "ничего (ответ не получен)"}}},
        {"a reply too short", [](WriteReadBack& r) { r.billing->tooShort = true; },
         {{"расчетный день и час", "15 и 23", "ответ короче требуемого"}}},
        {"password never tried", [](WriteReadBack& r) { r.newPasswordAccepted.reset(); },
         {{"новый пароль", "", "доступ с ним не проверен"}}},
        {"two groups, in the order written",
         [](WriteReadBack& r) {
             // Two changes give two mismatches, number before display, in the order the groups are
             // written.
             r.displaySet->bits = 0x01;
             r.number->number = 7;
         },
         {{"заводской номер", "123456", "7"}, {"индикация", "Суммарная, Дата", "Суммарная"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh honest read-back, so no change carries over into the next
        // case.
        WriteReadBack rb = honestReadBack();
        c.change(rb);
        EXPECT_EQ(compareReadBack(everyGroup(), rb), c.expected);
    }
}

TEST(WriteVerification, OneTariffWrittenIsProvedByAOneTariffReply)
{
    SettingsWriteInput in = everyGroup();
    // With one-tariff operation written, the honest read-back's six zones fail, and only a reply
    // with no zones and oneTariff set proves the write.
    in.CheckOneTarif = true;
    WriteReadBack rb = honestReadBack();
    EXPECT_EQ(compareReadBack(in, rb),
              (QList<WriteMismatch>{{"расписание", "работа по одному тарифу",
                                     "Т1 с 00:00, Т2 с 07:00, Т3 с 10:30, Т1 с 12:00, Т2 с 18:00, Т3 с 22:15"}}));
    rb.schedule->hasZones = false;
    rb.schedule->oneTariff = true;
    EXPECT_TRUE(compareReadBack(in, rb).isEmpty());
}

TEST(WriteVerification, TheOperatorReadsEveryDifferenceInOneSentence)
{
    // mismatchText puts a fixed opening, then each mismatch as "name: записано X, прочитано Y",
    // joined with semicolons and ended with a full stop. When the written value is empty, only the
    // name and the read text appear.
    EXPECT_EQ(mismatchText({{"расчетный день", "15", "1"}}),
              "Счетчик подтвердил запись, но хранит другое: расчетный день: записано 15, прочитано 1.");
    EXPECT_EQ(mismatchText({{"расписание", "Т1 с 00:00", "работа по одному тарифу"},
                            {"новый пароль", "", "счетчик не открыл доступ с ним"}}),
              "Счетчик подтвердил запись, но хранит другое: расписание: записано Т1 с 00:00, прочитано работа "
              "по одному тарифу; новый пароль: счетчик не открыл доступ с ним.");
}

TEST(WriteVerification, OneReadRequestPerGroupWrittenAndTheNewPasswordLast)
{
    const auto codes = [](const SettingsWriteInput& in) {
        QList<int> out;
        // The first byte of each read-back request is its function code.
        for (const QByteArray& frame : readBackRequests(in))
            out << static_cast<std::uint8_t>(frame[0]);
        return out;
    };
    // The read-back follows the write's group order, clock first, with the access-password request
    // last.
    EXPECT_EQ(codes(everyGroup()), (QList<int>{FnReadClock, FnReadNumber, FnReadPlcAddress, FnReadCorrection,
                                               FnReadSchedule, FnReadBilling, FnReadDisplay, FnReadReadings,
                                               FnAccessPassword}));
    SettingsWriteInput clockOnly;
    // Even an input that sets nothing gets its clock read back.
    EXPECT_EQ(codes(clockOnly), QList<int>{FnReadClock});
    // The new password is read back only when the write sends one.
    SettingsWriteInput samePassword = everyGroup();
    // With the new password equal to the old one, no new password is sent, so no access check with
    // it is queued.
    samePassword.LabeledPass1 = samePassword.LabeledPass2;
    EXPECT_FALSE(codes(samePassword).contains(FnAccessPassword));
    EXPECT_EQ(readBackRequests(everyGroup()).last(), buildRequest(FnAccessPassword, QByteArray(6, '\0')));
}

} // namespace
