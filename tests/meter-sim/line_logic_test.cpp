// The pure parts of the line side: the 9th-bit framing, fault parsing and combination,
// and the timing of answers.
#include "address_bit.h"
#include "meter_faults.h"
#include "reply_schedule.h"
#include "request_framer.h"
#include "sim_test_helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Feeds "M:xx" (mark) and "xx" (space) tokens; returns every completed frame.
QStringList frames(RequestFramer& framer, const QString& tokens)
{
    QStringList out;
    for (const QString& t : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool mark = t.startsWith(QLatin1String("M:"));
        // A token that is not hex parses as 0, since toUInt returns 0 on failure.
        const auto byte = static_cast<std::uint8_t>((mark ? t.mid(2) : t).toUInt(nullptr, 16));
        // feed returns a frame only when one completes.
        if (const auto f = framer.feed(byte, mark))
            out << hexText(*f);
    }
    return out;
}

TEST(RequestFramer, OnlyAMarkByteStartsAFrameAndTheLengthByteEndsIt)
{
    // A frame is the mark code byte, a length byte, and then that many data bytes: "00 02 80 71"
    // has length 2. A new mark byte mid-frame restarts the frame, and space bytes outside a frame
    // are dropped.
    struct Case {
        const char* name;
        const char* bytes;
        QStringList expected;
    } cases[] = {
        {"poll request", "M:00 02 80 71", {"00 02 80 71"}},
        {"space bytes before it are noise", "00 02 80 71 FF M:00 02 80 71", {"00 02 80 71"}},
        {"all bytes in mark never complete", "M:00 M:02 M:80 M:71", {}},
        {"mark mid-frame restarts", "M:0F 02 M:00 02 80 71", {"00 02 80 71"}},
        {"bytes after a complete frame are noise", "M:00 02 80 71 00 02 80 71", {"00 02 80 71"}},
        {"length 0 is complete at two bytes", "M:05 00 33", {"05 00"}},
        {"two frames back to back", "M:00 02 80 71 M:22 02 98 D1", {"00 02 80 71", "22 02 98 D1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh framer for each case, so no partial frame carries over.
        RequestFramer framer;
        EXPECT_EQ(frames(framer, QLatin1String(c.bytes)), c.expected);
    }
}

TEST(RequestFramer, ResetDropsAFrameInProgress)
{
    RequestFramer framer;
    // Only the code and length are fed, which leaves the frame open.
    frames(framer, QStringLiteral("M:00 02"));
    EXPECT_TRUE(framer.inFrame());
    framer.reset();
    // After reset, 80 71 are space bytes with no frame open, so they are noise. Only the following
    // mark frame completes.
    EXPECT_EQ(frames(framer, QStringLiteral("80 71 M:01 02 81 E1")), QStringList{"01 02 81 E1"});
}

TEST(FaultSpec, ParsesKindsValuesAndTargets)
{
    const auto silence = parseFault(QStringLiteral("silence,count=3"));
    ASSERT_TRUE(silence);
    EXPECT_EQ(silence->kind, FaultKind::Silence);
    EXPECT_EQ(silence->count, 3);
    // Without code= the fault matches every function code.
    EXPECT_FALSE(silence->functionCode);

    // The code value may be given in hex. count defaults to -1, which FaultPlan keeps without ever
    // running out, as the late fault in the next test shows.
    const auto error = parseFault(QStringLiteral("error=6,code=0x14"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FaultKind::ErrorReply);
    EXPECT_EQ(error->errorCode, 6);
    EXPECT_EQ(error->functionCode, std::optional<std::uint8_t>(0x14));
    EXPECT_EQ(error->count, -1);

    // split takes chunk size and gap in milliseconds; stray takes hex bytes and a gap.
    const auto split = parseFault(QStringLiteral("split=2:50"));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->chunkSize, 2);
    EXPECT_EQ(split->gapMs, 50);

    const auto stray = parseFault(QStringLiteral("stray=00AA:30,code=4"));
    ASSERT_TRUE(stray);
    EXPECT_EQ(hexText(stray->strayBytes), "00 AA");
    EXPECT_EQ(stray->strayGapMs, 30);

    const auto late = parseFault(QStringLiteral("late=450"));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->delayMs, 450);
    EXPECT_TRUE(parseFault(QStringLiteral("checksum")));

    const auto keep = parseFault(QStringLiteral("keep,code=35"));
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->kind, FaultKind::KeepOld);
    const auto flip = parseFault(QStringLiteral("flip=1:3,code=21"));
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->kind, FaultKind::FlipBit);
    EXPECT_EQ(flip->flipByte, 1);
    EXPECT_EQ(flip->flipBit, 3);
    // A bare flip defaults to bit 0 of byte 0.
    const auto flipFirst = parseFault(QStringLiteral("flip"));
    ASSERT_TRUE(flipFirst);
    EXPECT_EQ(flipFirst->flipByte, 0);
    EXPECT_EQ(flipFirst->flipBit, 0);

    // Each bad spec must both fail and set a message. The list covers unknown kinds and keys,
    // missing or extra values, zero counts, a code or error above one byte, and bit 8.
    for (const char* bad : {"", "loud", "error", "error=300", "split=0", "stray=XYZ", "late=-1", "silence=1",
                            "silence,count=0", "silence,code=256", "silence,when=1", "keep=1", "flip=1:8", "flip=x"}) {
        QString message;
        EXPECT_FALSE(parseFault(QLatin1String(bad), &message)) << bad;
        EXPECT_FALSE(message.isEmpty()) << bad;
    }
}

TEST(FaultPlan, CountedFaultsRunOutAndCodeFaultsHitOnlyTheirCode)
{
    FaultPlan plan;
    MeterFault silence = faultOf(FaultKind::Silence);
    silence.count = 2;
    plan.add(silence);
    MeterFault late = faultOf(FaultKind::LateReply);
    late.functionCode = FnReadClock;
    late.delayMs = 250;
    // The silence is counted and applies to any code. The late fault applies only to FnReadClock
    // and has no count.
    plan.add(late);

    // One request can take the effects of several faults at once.
    FaultEffect e = plan.take(FnReadClock);
    EXPECT_TRUE(e.silence);
    EXPECT_EQ(e.extraDelayMs, 250);
    e = plan.take(FnIdentification);
    EXPECT_TRUE(e.silence);
    EXPECT_EQ(e.extraDelayMs, 0);
    // The silence is used up after two matching requests.
    e = plan.take(FnIdentification);
    EXPECT_FALSE(e.silence);
    e = plan.take(FnReadClock);
    EXPECT_FALSE(e.silence);
    EXPECT_EQ(e.extraDelayMs, 250);
    // Only the uncounted late fault is left; faults that run out are removed.
    EXPECT_EQ(plan.faults().size(), 1);
}

TEST(FaultPlan, AfterLetsTheFirstMatchingRequestsThrough)
{
    const auto parsed = parseFault(QStringLiteral("silence,code=18,after=2,count=1"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->after, 2);
    FaultPlan plan;
    plan.add(*parsed);
    EXPECT_FALSE(plan.take(FnReadAnnualJournal).silence);
    // A request with another code neither triggers the fault nor counts toward after.
    EXPECT_FALSE(plan.take(FnReadClock).silence);  // another code does not count
    EXPECT_FALSE(plan.take(FnReadAnnualJournal).silence);
    // The third matching request is silenced, which spends the count of 1 and removes the fault.
    EXPECT_TRUE(plan.take(FnReadAnnualJournal).silence);
    EXPECT_FALSE(plan.take(FnReadAnnualJournal).silence);
    EXPECT_TRUE(plan.faults().isEmpty());
}

TEST(FaultPlan, StoreFaultsMatchWritesOnlyAndReachTheMeterModel)
{
    FaultPlan plan;
    MeterFault keep = faultOf(FaultKind::KeepOld);
    keep.count = 1;
    plan.add(keep);
    // A keep fault ignores reads, so its count is spent only by the write.
    EXPECT_FALSE(plan.take(FnReadBilling).keepOld);  // a read neither meets nor uses it
    EXPECT_TRUE(plan.take(FnWriteBilling).keepOld);
    EXPECT_TRUE(plan.faults().isEmpty());

    FakeTime time;
    MeterModel model(defaultMeterState(), time.clock());
    // The model needs an open write sequence before it will take the billing write.
    openWriteSequence(model, QByteArray(6, '\0'));
    FaultEffect flip;
    flip.flipByte = 1;
    flip.flipBit = 1;
    // Flipping bit 1 of byte 1 turns 0x15 into 0x17 before the model stores it. The answer is
    // still the plain acknowledgement, but the stored billing day reads 17.
    EXPECT_EQ(hexText(shapeAnswer(model, buildRequest(FnWriteBilling, hexBytes("00 15")), flip)),
              hexText(buildRequest(FnWriteBilling)));
    EXPECT_EQ(model.state().billingDay, 17);
}

TEST(ReplySchedule, FaultsShapeTheAnswerAndItsTiming)
{
    FakeTime time;
    MeterModel model(defaultMeterState(), time.clock());
    const QByteArray request = buildRequest(FnIdentification);
    const QByteArray normal = model.respond(request);

    FaultEffect error;
    error.errorCode = 5;
    // An error answer carries 0x80 OR the request code and then the error byte: identification is
    // code 00, so 0x80 05.
    EXPECT_EQ(hexText(shapeAnswer(model, request, error)), hexText(buildRequest(0x80, hexBytes("05"))));
    FaultEffect silence;
    silence.silence = true;
    EXPECT_TRUE(shapeAnswer(model, request, silence).isEmpty());
    FaultEffect checksum;
    checksum.badChecksum = true;
    const QByteArray spoiled = shapeAnswer(model, request, checksum);
    // The spoiled checksum keeps the answer's length, so only the CRC check catches it.
    EXPECT_EQ(spoiled.size(), normal.size());
    EXPECT_FALSE(CheckCrc(spoiled));

    struct Case {
        const char* name;
        FaultEffect effect;
        LineTiming timing;
        QList<TimedChunk> expected;
    };
    // This is the default identification answer, the same bytes the line test expects on the
    // pseudo-terminal.
    const QByteArray a = hexBytes("00 07 05 01 12 80 04 17 4D");
    FaultEffect split;
    split.chunkSize = 4;
    split.chunkGapMs = 30;
    FaultEffect stray;
    stray.stray = hexBytes("FF");
    FaultEffect strayLater = stray;
    strayLater.strayGapMs = 10;
    FaultEffect late;
    late.extraDelayMs = 300;
    // Times are in microseconds. The 20 ms reply delay in the timing plus the 300 ms late fault
    // give 320'000. Nine bytes split by 4 go out as 4, 4 and 1 bytes at 0, 30 and 60 ms. A stray
    // with no gap joins the answer's chunk; with a gap it becomes its own chunk.
    const Case cases[] = {
        {"plain", {}, {}, {{0, a}}},
        {"reply delay and late answer add up", late, {false, 4800, 20}, {{320'000, a}}},
        {"split in chunks with gaps", split, {}, {{0, a.left(4)}, {30'000, a.mid(4, 4)}, {60'000, a.mid(8)}}},
        {"stray right behind", stray, {}, {{0, a + hexBytes("FF")}}},
        {"stray after a gap", strayLater, {}, {{0, a}, {10'000, hexBytes("FF")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scheduleReply(a, c.effect, c.timing), c.expected);
    }
}

TEST(ReplySchedule, PacedBytesLeaveOneByteTimeApartAndChunksDoNotOverlap)
{
    FaultEffect split;
    split.chunkSize = 2;
    // A 1 ms chunk gap is shorter than the 9166 µs one byte takes, so pacing must override it.
    split.chunkGapMs = 1;  // shorter than two bytes at 1200 baud
    // Paced output gives one entry per byte, not per chunk.
    const auto paced = scheduleReply(hexBytes("01 02 03"), split, {true, 1200, 0});
    ASSERT_EQ(paced.size(), 3);
    // 11 bits at 1200 baud is 11 000 000 / 1200 = 9166.67 µs, truncated to 9166.
    EXPECT_EQ(byteTimeUs(1200), 9166);
    EXPECT_EQ(paced[0].atUs, 0);
    EXPECT_EQ(paced[1].atUs, 9166);
    EXPECT_EQ(paced[2].atUs, 2 * 9166);
}

}  // namespace

namespace {

// Which bytes carry the address bit when the parity is taken both at each write and
// as each byte is read: "W" a write seen in mark parity, "m"/"s" a byte read while mark
// or space is in force, "+N" N milliseconds pass. Returns the address bit of each byte.
QString addressBits(const char* script)
{
    AddressBitTracker tracker;
    // A fixed starting time keeps the script independent of the real clock.
    auto t = AddressBitTracker::Clock::time_point{} + std::chrono::hours(1);
    QString bits;
    for (const QString& step : QString::fromLatin1(script).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "W" reports a mark-parity write at the current time, "+N" advances time, and any other
        // step reads a byte, in mark only for "m".
        if (step == QLatin1String("W"))
            tracker.markWrite(t);
        else if (step.startsWith(QLatin1Char('+')))
            t += std::chrono::milliseconds(step.mid(1).toInt());
        else
            bits += tracker.byteRead(step == QLatin1String("m"), t) ? QLatin1Char('M') : QLatin1Char('.');
    }
    return bits;
}

TEST(AddressBitTracker, AWriteInMarkParityMarksTheFirstByteThatFollowsIt)
{
    // "m +1 W" shows that a byte read just before its write is reported still belongs to that
    // write, so the space bytes after it are not addressed. In "m +100 W", the mark byte is too
    // old to match the write, so the write marks the next space byte.
    const struct {
        const char* name;
        const char* script;
        const char* bits;
    } cases[] = {
        {"bytes read at once", "W m +10 s s s", "M..."},
        {"code byte handed over after the sender switched to space", "W +40 s s s s", "M..."},
        {"code byte read before its write was reported", "m +1 W +10 s s s", "M..."},
        {"write reported late but before the parity changed", "m +8 W +3 s s s", "M..."},
        {"a whole request written in mark parity", "W m m m m", "MMMM"},
        {"space bytes with no mark write are not addressed", "s s s", "..."},
        {"two requests, the second handed over late", "W m +10 s s s +30 W +40 s s s s", "M...M..."},
        {"a mark byte long before does not swallow a later write", "m +100 W +40 s s", "MM."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addressBits(c.script), QLatin1String(c.bits));
    }
}

TEST(AddressBitTracker, ResetForgetsAnOutstandingWrite)
{
    AddressBitTracker tracker;
    const auto t = AddressBitTracker::Clock::now();
    tracker.markWrite(t);
    tracker.reset();
    // After reset, the pending write no longer marks the next space byte.
    EXPECT_FALSE(tracker.byteRead(false, t));
}

}  // namespace
