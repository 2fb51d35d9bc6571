// The meter model: every poll reply layout, every write applied, the password check and
// the error replies, with the clock held still.
#include "sim_test_helpers.h"
#include "state_file.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Reply frames use the same framing as requests, so an expected reply is just the function code
// and payload put through buildRequest.
QByteArray reply(std::uint8_t code, const char* payloadHex)
{
    return buildRequest(code, hexBytes(payloadHex));
}

// Every test starts from the default three-tariff meter. Its FakeTime stands at 2009-12-31
// 23:59:58 and moves only when a test calls advanceSeconds.
class MeterModelTest : public ::testing::Test {
protected:
    FakeTime time;
    MeterModel model{defaultMeterState(), time.clock()};

    // Sends one framed request through respond and returns the raw reply frame; the payload is hex
    // text such as "02", empty by default.
    QByteArray ask(std::uint8_t code, const char* payloadHex = "")
    {
        return model.respond(buildRequest(code, hexBytes(payloadHex)));
    }
    // Applies an edit to the model's current state through modify.
    void change(const std::function<void(MeterState&)>& f) { model.modify(f); }
};

TEST_F(MeterModelTest, IdentificationOfTheThreeTariffMeterMatchesTheProtocolExample)
{
    // The whole frame, checksum included, is compared against the reply the default three-tariff
    // meter gives.
    EXPECT_EQ(hexText(ask(FnIdentification)), "00 07 05 01 12 80 04 17 4D");
}

// One poll: the request, a setup applied to a fresh default state (null leaves it unchanged) and
// the reply payload expected.
struct PollCase {
    const char* name;
    std::uint8_t code;
    const char* requestPayload;
    std::function<void(MeterState&)> setup;
    const char* replyPayload;
};

TEST_F(MeterModelTest, PollRepliesCarryTheStateInTheDocumentedLayouts)
{
    // Numbers go little-endian in binary (123456 is 0x01E240, sent as 40 E2 01) and clock fields
    // go in BCD. The clock reply reads seconds, minutes, hours, weekday, day, month, two-digit
    // year and status, so Thursday 31.12.2009 23:59:58 gives 58 59 23 04 31 12 09, and 25 hours
    // later is Saturday 02.01.2010 00:59:58. Correction puts the sign in bit 5 and the size below
    // it: +5 is 25, -5 is 05 and 0 is 20.
    const PollCase cases[] = {
        {"one-tariff type", FnIdentification, "", [](MeterState& s) { s = oneTariffMeterState(); }, "05 01 01 60 04"},
        {"number 123456", FnReadNumber, "", [](MeterState& s) { s.factoryNumber = 123456; }, "40 E2 01"},
        {"clock, summer time on", FnReadClock, "", [](MeterState& s) { s.status = 0x80; },
         "58 59 23 04 31 12 09 80"},
        {"clock an hour and a day ahead", FnReadClock, "",
         [](MeterState& s) { s.clockOffsetMs = (24 + 1) * 3600 * 1000LL; }, "58 59 00 06 02 01 10 00"},
        {"correction +5", FnReadCorrection, "", [](MeterState& s) { s.correction = 5; }, "25"},
        {"correction -5", FnReadCorrection, "", [](MeterState& s) { s.correction = -5; }, "05"},
        {"correction 0", FnReadCorrection, "", [](MeterState& s) { s.correction = 0; }, "20"},
        {"schedule of six zones", FnReadSchedule, "", nullptr,
         "01 00 00 02 06 30 03 08 30 02 11 30 03 17 30 02 20 30"},
        {"one-tariff schedule has no payload", FnReadSchedule, "", [](MeterState& s) { s.oneTariff = true; }, ""},
        {"PLC group and address", FnReadPlcAddress, "",
         [](MeterState& s) { s.plcGroup = 34; s.plcAddress = 56; }, "22 38"},
        {"display date and time", FnReadDisplay, "", [](MeterState& s) { s.display = 0x0C; }, "0C"},
        {"readings with billing day", FnReadReadings, "",
         [](MeterState& s) {
             // Each reading is a signed 32-bit value, so 10000 is 10 27 00 00 and -1 is four FF
             // bytes; the billing-day set follows only when present.
             s.readings = {10000, -1, 0};
             s.billingReadings = TariffEnergy{1, 2, 3};
         },
         "10 27 00 00 FF FF FF FF 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"},
        {"readings without billing day", FnReadReadings, "",
         [](MeterState& s) {
             s.readings = {10000, 0, 0};
             // Without billing-day readings the reply is three values shorter.
             s.billingReadings.reset();
         },
         "10 27 00 00 00 00 00 00 00 00 00 00"},
        {"counters", FnReadCounters, "",
         [](MeterState& s) {
             // 360000 seconds is 0x057E40, sent as the four bytes 40 7E 05 00, with the correction
             // count after it as one byte.
             s.operatingSeconds = 360000;
             s.corrections = 7;
         },
         "40 7E 05 00 07"},
        {"billing hour and day", FnReadBilling, "",
         [](MeterState& s) {
             // Billing hour and day go in BCD, so 23 and 15 read back as 23 15.
             s.billingHour = 23;
             s.billingDay = 15;
         },
         "23 15"},
        {"route set", FnReadRoute, "02", [](MeterState& s) { s.routes[2] = PlcRoute{7, 70000}; },
         "02 07 70 11 01"},
        {"route not set", FnReadRoute, "03", nullptr, "03"},
        {"annual month", FnReadAnnualJournal, "00",
         [](MeterState& s) { s.annualJournal[0] = AnnualMonth{7, {10000, 0, -4}, 5400}; },
         "00 07 10 27 00 00 00 00 00 00 FC FF FF FF 18 15 00 00"},
        {"annual month empty", FnReadAnnualJournal, "0B", [](MeterState& s) { s.annualJournal[11].reset(); }, "0B"},
        {"consumption page", FnReadConsumptionJournal, "44",
         [](MeterState& s) {
             // Page 68 is 0x44. The time and date fields go in BCD (30 gives 30, 14 gives 14), the
             // energies as 32-bit values, and the last field as binary 59 = 3B 00 00 00. In the
             // same way a route sends repeater 7 and then 70000 = 0x011170 in three bytes, and an
             // annual month ends with 5400 = 18 15 00 00. An empty slot replies with its index
             // alone.
             s.consumptionJournal[68] = ConsumptionRecord{9, 30, 14, 5, 3, {4, 8, 12}, 59};
         },
         "44 09 30 14 05 03 04 00 00 00 08 00 00 00 0C 00 00 00 3B 00 00 00"},
        {"consumption page empty", FnReadConsumptionJournal, "00",
         [](MeterState& s) { s.consumptionJournal[0].reset(); }, "00"},
    };
    // All cases share the fixture's model, so each one resets to the default state before its
    // setup runs.
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.setState(defaultMeterState());
        if (c.setup)
            change(c.setup);
        // Comparing hex text makes a failure print both frames in readable form.
        EXPECT_EQ(hexText(ask(c.code, c.requestPayload)), hexText(reply(c.code, c.replyPayload)));
    }
}

TEST_F(MeterModelTest, ClockAndOperatingCounterRunWithRealTime)
{
    // 65535 is chosen so that three seconds carry into the third counter byte: 65538 is 0x010002,
    // read back as 02 00 01 00.
    change([](MeterState& s) { s.operatingSeconds = 65535; });
    time.advanceSeconds(3);
    // 23:59:58 plus three seconds is 00:00:01 on Friday 01.01.2010, so day, month and year all
    // roll over at once.
    EXPECT_EQ(hexText(ask(FnReadClock)), hexText(reply(FnReadClock, "01 00 00 05 01 01 10 00")));
    EXPECT_EQ(hexText(ask(FnReadCounters)), hexText(reply(FnReadCounters, "02 00 01 00 00")));
    // The counter in the model's state has advanced too, not just the value in the polled reply.
    EXPECT_EQ(model.state().operatingSeconds, 65538u);
}

// The password travels XOR-ed with the meter's number and the counter it last reported;
// these payloads are worked out by hand from that rule.
struct PasswordCase {
    const char* name;
    std::uint32_t number;
    std::uint32_t operatingSeconds;
    // Padded to six bytes with zero bytes before it is stored; payload is the scrambled form that
    // must be accepted.
    QByteArray password;
    const char* payload;
};

TEST_F(MeterModelTest, AccessPasswordIsAcceptedOnlyWhenScrambledWithNumberAndLastCounter)
{
    // Number bytes are taken low first and repeat every three bytes; the counter's low two bytes
    // repeat every two. So "123456" with 01 02 03 gives 31^01=30 … 34^01=35, and number with
    // counter gives 01 02 03 01 02 03 XOR 02 01 02 01 02 01 = 03 03 01 00 00 02. Only the low 16
    // bits of the counter count, so 0x00010102 acts as 0x0102.
    const PasswordCase cases[] = {
        {"nothing to scramble with", 0, 0, "ab", "61 62 00 00 00 00"},
        {"number bytes 01 02 03", 0x030201, 0, "123456", "30 30 30 35 37 35"},
        {"counter low bytes 02 01", 0, 0x00010102, QByteArray(6, '\0'), "02 01 02 01 02 01"},
        {"number and counter", 0x030201, 0x0102, QByteArray(6, '\0'), "03 03 01 00 00 02"},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole state is reset inside the edit, so each case starts from the default meter
        // with only number, counter and password set.
        change([&](MeterState& s) {
            s = defaultMeterState();
            s.factoryNumber = c.number;
            s.operatingSeconds = c.operatingSeconds;
            s.password = c.password.leftJustified(6, '\0');
        });
        // This poll fixes the counter value the next password is checked against.
        ask(FnReadCounters);
        time.advanceSeconds(5);  // the meter checks against the counter it reported, not the current one
        EXPECT_EQ(hexText(ask(FnAccessPassword, c.payload)), hexText(reply(FnAccessPassword, "")));
        EXPECT_TRUE(model.accessGranted());
        // A mismatching payload must be refused: six zero bytes are accepted only when they equal
        // the case's own payload, and no case here has that payload.
        EXPECT_EQ(hexText(ask(FnAccessPassword, "00 00 00 00 00 00")) == hexText(reply(FnAccessPassword, "")),
                  QByteArray(c.payload) == "00 00 00 00 00 00");
    }
}

TEST_F(MeterModelTest, WritesNeedTheAccessPasswordEarlierInTheSameSequence)
{
    // Never opened.
    EXPECT_EQ(hexText(ask(FnWriteDisplay, "01")), "8E 03 06 91 19");
    // A wrong password refuses and leaves writes shut.
    change([](MeterState& s) { s.password = QByteArray("secret"); });
    // Zero bytes scrambled do not match "secret", so the reply carries the access-denied error in
    // its third byte.
    EXPECT_EQ(byteAt(openWriteSequence(model, QByteArray(6, '\0')), 2), ErrAccessDenied);
    // A refused password leaves no sequence open, so the write is refused as well.
    EXPECT_EQ(byteAt(ask(FnWriteDisplay, "01"), 2), ErrAccessDenied);
    // The right one opens a sequence that stays open across writes...
    EXPECT_EQ(hexText(openWriteSequence(model, "secret")), hexText(reply(FnAccessPassword, "")));
    // The display write and then the correction write (25 is +5) both succeed within one sequence.
    EXPECT_EQ(hexText(ask(FnWriteDisplay, "01")), hexText(reply(FnWriteDisplay, "")));
    EXPECT_EQ(hexText(ask(FnWriteCorrection, "25")), hexText(reply(FnWriteCorrection, "")));
    // ...until any other request closes it.
    ask(FnReadClock);
    // The clock poll ended the sequence, so this write is refused and the display keeps the 0x01
    // written before.
    EXPECT_EQ(byteAt(ask(FnWriteDisplay, "02"), 2), ErrAccessDenied);
    EXPECT_EQ(model.state().display, 0x01);
    EXPECT_EQ(model.state().correction, 5);
}

// One write: function code, payload and the change it must make to the state.
struct WriteCase {
    const char* name;
    std::uint8_t code;
    const char* payload;
    std::function<void(MeterState&)> expected;  // applied to the state before the write
};

TEST_F(MeterModelTest, EachWriteIsAcknowledgedAndApplied)
{
    // An empty schedule payload means one tariff, and a route write carrying only the index
    // deletes that route.
    const WriteCase cases[] = {
        {"factory number 123456", FnWriteNumber, "40 E2 01", [](MeterState& s) { s.factoryNumber = 123456; }},
        {"clock", FnWriteClock, "00 00 00 05 01 01 10 80",
         [](MeterState& s) {
             // 00:00:00 on Friday 01.01.2010 is two seconds past the fake clock's 23:59:58, hence
             // 2000 ms. The status byte is taken as written and one correction is counted.
             s.clockOffsetMs = 2000;
             s.status = 0x80;
             s.corrections = 1;
         }},
        {"correction -5", FnWriteCorrection, "05", [](MeterState& s) { s.correction = -5; }},
        {"correction +31", FnWriteCorrection, "3F", [](MeterState& s) { s.correction = 31; }},
        {"one tariff", FnWriteSchedule, "", [](MeterState& s) { s.oneTariff = true; }},
        {"six zones", FnWriteSchedule, "01 00 00 02 07 00 03 09 00 01 12 00 02 18 00 03 23 59",
         [](MeterState& s) {
             // Zones go as tariff, hour and minute triplets in BCD, so 23 59 is 23:59.
             s.zones = {{{1, 0, 0}, {2, 7, 0}, {3, 9, 0}, {1, 12, 0}, {2, 18, 0}, {3, 23, 59}}};
         }},
        {"PLC group and address", FnWritePlcAddress, "0C 22",
         [](MeterState& s) {
             // Group and address are plain bytes: 0C 22 is 12 and 34.
             s.plcGroup = 12;
             s.plcAddress = 34;
         }},
        {"display", FnWriteDisplay, "0C", [](MeterState& s) { s.display = 0x0C; }},
        {"new password", FnNewPassword, "41 42 43 44 45 46", [](MeterState& s) { s.password = "ABCDEF"; }},
        {"route 2", FnWriteRoute, "02 07 70 11 01", [](MeterState& s) { s.routes[2] = PlcRoute{7, 70000}; }},
        {"route 3 deleted", FnWriteRoute, "03", [](MeterState& s) { s.routes[3].reset(); }},
        {"billing hour and day", FnWriteBilling, "23 31",
         [](MeterState& s) {
             s.billingHour = 23;
             s.billingDay = 31;
         }},
        {"billing-day readings reset", FnResetBilling, "", [](MeterState& s) { s.billingReadings.reset(); }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeterState start = defaultMeterState();
        // Route 3 is set beforehand so the deleting case has something to remove.
        start.routes[3] = PlcRoute{1, 2};
        start.operatingSeconds = 0;  // number and counter 0: the password goes unscrambled
        model.setState(start);
        ASSERT_EQ(hexText(openWriteSequence(model, QByteArray(6, '\0'))), hexText(reply(FnAccessPassword, "")));
        // The expected state is taken after the password exchange, so the comparison covers only
        // what the write itself changes.
        MeterState expected = model.state();
        c.expected(expected);
        EXPECT_EQ(hexText(ask(c.code, c.payload)), hexText(reply(c.code, "")));
        EXPECT_TRUE(model.state() == expected);
    }
}

TEST_F(MeterModelTest, WrittenClockKeepsRunningAndPollsBackAsWritten)
{
    openWriteSequence(model, QByteArray(6, '\0'));
    // A length byte of 2 marks an empty acknowledgement; an error reply carries one more byte.
    ASSERT_EQ(byteAt(ask(FnWriteClock, "30 15 10 03 07 05 25 00"), 1), 2);  // Wed 07.05.2025 10:15:30
    time.advanceSeconds(61);
    // 61 seconds after 10:15:30 reads back as 10:16:31, so the written clock keeps running from
    // the moment it was written.
    EXPECT_EQ(hexText(ask(FnReadClock)), hexText(reply(FnReadClock, "31 16 10 03 07 05 25 00")));
}

TEST_F(MeterModelTest, EachClockWriteIsKeptWithTheMomentItArrived)
{
    change([](MeterState& s) { s.factoryNumber = 4711; });
    // The arrival is set 20 ms before the written second, so offsetMs, written minus arrived,
    // comes out as 20.
    time.local = QDateTime(QDate(2025, 5, 7), QTime(10, 15, 29, 980));
    openWriteSequence(model, QByteArray(6, '\0'));
    ask(FnWriteClock, "30 15 10 03 07 05 25 00");  // Wed 07.05.2025 10:15:30
    const QList<ClockWriteArrival> writes = model.clockWrites();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].arrived, QDateTime(QDate(2025, 5, 7), QTime(10, 15, 29, 980)));
    EXPECT_EQ(writes[0].written, QDateTime(QDate(2025, 5, 7), QTime(10, 15, 30)));
    EXPECT_EQ(writes[0].offsetMs(), 20);
    // The record also keeps the meter number in force at the time of the write.
    EXPECT_EQ(writes[0].number, 4711u);
    const QJsonObject dumped = clockWritesJson(writes)[0].toObject();
    // Here the arrival keeps its .980 milliseconds while the whole written second has no fraction.
    EXPECT_EQ(dumped.value("arrived").toString(), "2025-05-07T10:15:29.980");
    EXPECT_EQ(dumped.value("written").toString(), "2025-05-07T10:15:30");
    EXPECT_EQ(dumped.value("offsetMs").toInt(), 20);
}

TEST_F(MeterModelTest, NewPasswordIsDescrambledAndGuardsTheNextSequence)
{
    // Number 01 02 03 and counter 02 01 make the scrambling visible, so reading back "qwerty"
    // shows the new password was unscrambled by the same rule as the access password.
    change([](MeterState& s) {
        s.factoryNumber = 0x030201;
        s.operatingSeconds = 0x0102;
    });
    openWriteSequence(model, QByteArray(6, '\0'));
    ask(FnNewPassword, "72 74 64 72 74 7B");  // "qwerty" scrambled with 01 02 03 and 02 01
    EXPECT_EQ(model.state().password, QByteArray("qwerty"));
    // The old password no longer opens a sequence; only the new one does.
    EXPECT_EQ(byteAt(openWriteSequence(model, QByteArray(6, '\0')), 2), ErrAccessDenied);
    EXPECT_EQ(hexText(openWriteSequence(model, "qwerty")), hexText(reply(FnAccessPassword, "")));
}

TEST_F(MeterModelTest, AStoreFaultAcknowledgesTheWriteAndStoresSomethingElse)
{
    // Going by these cases, fault {true, -1, 0} stores nothing at all, and {false, b, k} stores
    // the payload with bit k of byte b flipped.
    struct Case {
        const char* name;
        std::uint8_t code;
        const char* payload;
        StoreFault fault;
        std::function<void(MeterState&)> expected;  // from the state before the write
    } cases[] = {
        {"billing day kept", FnWriteBilling, "00 15", {true, -1, 0}, [](MeterState&) {}},
        {"schedule kept", FnWriteSchedule, "", {true, -1, 0}, [](MeterState&) {}},
        {"clock kept: no correction counted", FnWriteClock, "00 00 00 05 01 01 10 80", {true, -1, 0},
         [](MeterState&) {}},
        {"display stored with bit 2 changed", FnWriteDisplay, "01", {false, 0, 2},
         [](MeterState& s) { s.display = 0x05; }},
        {"billing day 15 stored as 14", FnWriteBilling, "00 15", {false, 1, 0},
         [](MeterState& s) {
             // Billing 00 15 with bit 0 of byte 1 flipped becomes 00 14. Display 01 with bit 2
             // flipped is 05, and 'A' (0x41) with bit 0 flipped is '@'. Display 08 with bit 4
             // flipped is 18, a bit-4 value a plain write would refuse, so the old display stays.
             s.billingHour = 0;
             s.billingDay = 14;
         }},
        {"new password stored with its first bit changed", FnNewPassword, "41 42 43 44 45 46", {false, 0, 0},
         [](MeterState& s) { s.password = "@BCDEF"; }},
        {"a change the meter would refuse keeps the old value", FnWriteDisplay, "08", {false, 0, 4},
         [](MeterState&) {}},
        {"a byte the request lacks: stored as sent", FnResetBilling, "", {false, 0, 0},
         [](MeterState& s) { s.billingReadings.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeterState start = defaultMeterState();
        start.operatingSeconds = 0;  // number and counter 0: the password goes unscrambled
        model.setState(start);
        ASSERT_EQ(hexText(openWriteSequence(model, QByteArray(6, '\0'))), hexText(reply(FnAccessPassword, "")));
        MeterState expected = model.state();
        c.expected(expected);
        // Every faulty write is still acknowledged as if it had been stored.
        EXPECT_EQ(hexText(model.respond(buildRequest(c.code, hexBytes(c.payload)), c.fault)),
                  hexText(reply(c.code, "")));
        EXPECT_TRUE(model.state() == expected);
        EXPECT_TRUE(model.accessGranted());  // the sequence goes on as after any acknowledged write
    }
    // A write refused anyway is refused as ever.
    EXPECT_EQ(byteAt(model.respond(buildRequest(FnWriteDisplay, hexBytes("10")), {true, -1, 0}), 2), ErrBadData);
}

// The raw request frame, whether a correct access password is sent first, and the error byte
// expected.
struct ErrorCase {
    const char* name;
    QByteArray request;
    bool inSequence;  // sent after a correct access password
    std::uint8_t error;
};

TEST_F(MeterModelTest, RefusalsCarryTheProtocolErrorCodes)
{
    auto badCrc = buildRequest(FnReadClock);
    // Flipping the low bit of byte 3 spoils the frame's checksum while code and length stay valid.
    badCrc[3] = static_cast<char>(badCrc[3] ^ 1);
    // Two bytes whose length byte is 0, below the minimum of 2.
    auto shortFrame = hexBytes("0F 00");
    // Minute 0x1A is no BCD pair; 29.02.2009 does not exist, since 2009 is no leap year;
    // 01.01.2010 was a Friday, not weekday 01. Zone starts must rise, so 23:58, 23:59 and then
    // 08:30 fails. Route indices run from 0 to 3, months from 0 to 11 and pages from 0 to 68.
    const ErrorCase cases[] = {
        {"code 3 is not a function", buildRequest(3), false, ErrUnknownFunction},
        {"code 0x30 is not a function", buildRequest(0x30, hexBytes("01")), false, ErrUnknownFunction},
        {"identification with a payload", buildRequest(FnIdentification, hexBytes("00")), false, ErrBadLength},
        {"length byte below 2", shortFrame, false, ErrBadLength},
        {"route read without index", buildRequest(FnReadRoute), false, ErrBadLength},
        {"checksum", badCrc, false, ErrBadChecksum},
        {"route index 4", buildRequest(FnReadRoute, hexBytes("04")), false, ErrBadData},
        {"journal month 12", buildRequest(FnReadAnnualJournal, hexBytes("0C")), false, ErrBadData},
        {"journal page 69", buildRequest(FnReadConsumptionJournal, hexBytes("45")), false, ErrBadData},
        {"route write index 4", buildRequest(FnWriteRoute, hexBytes("04 01 01 00 00")), true, ErrBadData},
        {"clock minute 0x1A", buildRequest(FnWriteClock, hexBytes("00 1A 00 05 01 01 10 00")), true, ErrBadData},
        {"clock on 29.02 of 2009", buildRequest(FnWriteClock, hexBytes("00 00 00 07 29 02 09 00")), true, ErrBadData},
        {"clock weekday not the date's", buildRequest(FnWriteClock, hexBytes("00 00 00 01 01 01 10 00")), true,
         ErrBadData},
        {"correction bit 6", buildRequest(FnWriteCorrection, hexBytes("45")), true, ErrBadData},
        {"schedule tariff 4",
         buildRequest(FnWriteSchedule, hexBytes("04 00 00 02 06 30 03 08 30 02 11 30 03 17 30 02 20 30")), true,
         ErrBadData},
        {"schedule times not rising",
         buildRequest(FnWriteSchedule, hexBytes("01 23 58 02 23 59 03 08 30 02 11 30 03 17 30 02 20 30")), true,
         ErrBadData},
        {"schedule hour 24",
         buildRequest(FnWriteSchedule, hexBytes("01 00 00 02 06 30 03 08 30 02 11 30 03 17 30 02 24 00")), true,
         ErrBadData},
        {"display bit 4", buildRequest(FnWriteDisplay, hexBytes("10")), true, ErrBadData},
        {"billing day 0", buildRequest(FnWriteBilling, hexBytes("00 00")), true, ErrBadData},
        {"renumbering a numbered meter", buildRequest(FnWriteNumber, hexBytes("01 00 00")), true,
         ErrProtectedMemory},
        {"write outside a sequence", buildRequest(FnWriteDisplay, hexBytes("01")), false, ErrAccessDenied},
        {"wrong access password", buildRequest(FnAccessPassword, hexBytes("01 00 00 00 00 00")), false,
         ErrAccessDenied},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeterState start = defaultMeterState();
        // Number 5 makes this a numbered meter, so writing a different number hits protected
        // memory.
        start.factoryNumber = 5;
        model.setState(start);
        if (c.inSequence) {
            // A length byte of 2 means the password was acknowledged.
            ASSERT_EQ(byteAt(openWriteSequence(model, QByteArray(6, '\0')), 1), 2);
        }
        const QByteArray answer = model.respond(c.request);
        // An error reply carries the request code plus 128, wrapped to one byte (0x30 becomes
        // 0xB0), with the error as its single payload byte.
        const auto code = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c.request[0]) + 128);
        EXPECT_EQ(hexText(answer), hexText(buildRequest(code, QByteArray(1, static_cast<char>(c.error)))));
        MeterState after = model.state();
        // Since the comparison is with the start state, the password exchange must leave the state
        // as it was too.
        EXPECT_TRUE(after == start) << "a refused request changed the meter";
    }
}

TEST_F(MeterModelTest, ANumberedMeterAcceptsItsOwnNumberAgain)
{
    // Writing the number the meter already has is acknowledged; 40 E2 01 is 123456.
    change([](MeterState& s) { s.factoryNumber = 123456; });
    openWriteSequence(model, QByteArray(6, '\0'));
    EXPECT_EQ(hexText(ask(FnWriteNumber, "40 E2 01")), hexText(reply(FnWriteNumber, "")));
}

}  // namespace
