#include "engine_fixture.h"
#include "test_support.h"
#include "wait_until.h"
#include "engine_probe.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

std::uint8_t code(const QByteArray& frame) { return static_cast<std::uint8_t>(frame[0]); }

} // namespace

TEST(ExchangeEngine, FirstTwoRequestsAfterConnectAreIdentification)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    EXPECT_EQ(hexText(f.send()), "00 02 80 71");
    f.answer(hexBytes("05 01 12 80 04"));
    EXPECT_EQ(hexText(f.send()), "00 02 80 71");
}

TEST(ExchangeEngine, FunctionCodeGoesWithMarkParityAndTheRestWithSpace)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    f.send();
    ASSERT_EQ(f.port.line.size(), 4u);
    EXPECT_TRUE(f.port.line[0].second);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(f.port.line[i].second);
    EXPECT_EQ(f.host.panels[0], "1");
    EXPECT_TRUE(f.engine.timer2().isActive());
}

// The pause between the code byte and the rest leaves the thread to the others (the
// ports of a bench, the windows): the rest follows it, with space parity, by a timer.
TEST(ExchangeEngine, TheParityPauseHoldsNoThreadAndTheRestFollowsIt)
{
    EngineFixture f;
    f.engine.setParityPauseMs(ExchangeEngine::ParityPauseMs);
    f.engine.startAfterConnect();
    QElapsedTimer clock;
    clock.start();
    f.engine.Timer1Timer();
    ASSERT_EQ(f.port.line.size(), 1u);  // back before the pause is over: only the code byte is out
    EXPECT_TRUE(f.port.line[0].second);
    EXPECT_FALSE(f.engine.timer2().isActive());
    f.engine.queue(buildRequest(FnReadNumber));  // starts the send timer again
    f.engine.Timer1Timer();  // its tick during the pause sends nothing
    EXPECT_EQ(f.port.line.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return f.port.line.size() == 4; }, 1000));
    EXPECT_GE(clock.elapsed(), ExchangeEngine::ParityPauseMs);
    EXPECT_EQ(hexText(f.port.frames().value(0)), "00 02 80 71");
    for (size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(f.port.line[i].second);
    EXPECT_EQ(f.engine.framesSent(), 1);
    EXPECT_TRUE(f.engine.timer2().isActive());

    // Disconnected during the pause: the rest is never sent and no reply is awaited.
    EngineFixture g;
    g.engine.setParityPauseMs(ExchangeEngine::ParityPauseMs);
    g.engine.startAfterConnect();
    g.engine.Timer1Timer();
    g.engine.stopForDisconnect();
    waitUntil([] { return false; }, 3 * ExchangeEngine::ParityPauseMs);
    EXPECT_EQ(g.port.line.size(), 1u);
    EXPECT_FALSE(g.engine.timer2().isActive());
    EXPECT_EQ(g.engine.framesSent(), 0);
}

TEST(ExchangeEngine, PollCycleOfAThreeTariffMeterRepeats)
{
    EngineFixture f;
    f.engine.setMeterTypeId(8);
    f.engine.startAfterConnect();
    f.send();
    f.answer();
    QList<QByteArray> sent;
    for (int i = 0; i < 15; ++i) {
        sent << f.send();
        f.answer(QByteArray(4, '\0'));
    }
    const char* expected[] = {"00 02", "01 02", "04 02", "06 02", "08 02", "0A 02", "0D 02", "0F 02",
                              "11 02", "20 03 00", "20 03 01", "20 03 02", "20 03 03", "22 02", "00 02"};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(hexText(sent[i]).left(static_cast<int>(strlen(expected[i]))), QString(expected[i])) << i;
}

TEST(ExchangeEngine, UnknownMeterTypePollsOnlyIdentification)
{
    EngineFixture f;
    f.engine.setMeterTypeId(0);
    f.engine.startAfterConnect();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(code(f.send()), FnIdentification);
        f.answer();
    }
}

TEST(ExchangeEngine, ValidReplyRunsItsHandlerThenTheNextRequestGoes)
{
    EngineFixture f;
    QByteArray seen;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray& r) { seen = r; });
    f.engine.startAfterConnect();
    f.send();
    const QByteArray reply = buildRequest(0, hexBytes("05 01 12 80 04"));
    f.receive(reply.left(3));
    EXPECT_TRUE(seen.isEmpty());
    f.receive(reply.mid(3));
    EXPECT_EQ(seen, reply);
    EXPECT_FALSE(f.engine.timer2().isActive());
    EXPECT_TRUE(f.engine.timer1().isActive());
}

TEST(ExchangeEngine, ThePortLearnsHowManyBytesTheReplyStillNeeds)
{
    // A reply coming byte by byte needs handling only where it can be judged: at its
    // length byte and when whole. Between replies every byte counts again.
    EngineFixture f;
    f.engine.startAfterConnect();
    f.send();
    EXPECT_EQ(f.port.expected.last(), 2);
    const QByteArray reply = buildRequest(0, hexBytes("05 01 12 80 04"));  // 9 bytes
    f.receive(reply.left(2));
    EXPECT_EQ(f.port.expected.last(), 7);
    f.receive(reply.mid(2, 3));
    EXPECT_EQ(f.port.expected.last(), 4);
    f.receive(reply.mid(5));
    EXPECT_EQ(f.port.expected.last(), 1);

    f.send();
    EXPECT_EQ(f.port.expected.last(), 2);
    f.receive(hexBytes("01"));
    EXPECT_EQ(f.port.expected.last(), 1);
    f.engine.Timer2Timer();
    EXPECT_EQ(f.port.expected.last(), 1);
    EXPECT_EQ(f.host.failures.size(), 1);
}

// On a busy machine the time-out can be handled before the port's event for a reply
// that is already there: a whole reply waiting at the port is no time-out, part of one
// still is.
TEST(ExchangeEngine, AReplyWaitingAtThePortWhenTheTimeOutComesIsTaken)
{
    EngineFixture f;
    QByteArray seen;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray& r) { seen = r; });
    f.engine.startAfterConnect();
    f.send();
    const QByteArray reply = buildRequest(0, hexBytes("05 01 12 80 04"));
    f.port.incoming = reply;  // arrived; its event not handled yet
    f.engine.Timer2Timer();
    EXPECT_EQ(seen, reply);
    EXPECT_TRUE(f.host.failures.isEmpty());
    EXPECT_EQ(f.engine.timeoutCount(), 0);
    EXPECT_FALSE(f.host.log.join(u'\n').contains(QStringLiteral("Timeout.")));
    EXPECT_TRUE(f.engine.timer1().isActive());

    f.send();
    f.port.incoming = reply.left(3);
    f.engine.Timer2Timer();
    ASSERT_EQ(f.host.failures.size(), 1);
    EXPECT_EQ(f.host.failures[0].kind, ExchangeFailure::Kind::TimedOut);
    EXPECT_EQ(f.engine.timeoutCount(), 1);
}

// With a port that sends whole requests itself, taking the waiting reply at the
// time-out hands the next request over at once: the time-out is over then, and the
// next request goes on. A reply that fails there fails once, for its own reason.
TEST(ExchangeEngine, AReplyTakenAtTheTimeOutLetsTheNextRequestGoOn)
{
    const auto handedRequestGoesOut = [](EngineFixture& f) {
        f.port.codeByteGoesOut();
        f.port.restGoesOut();
    };
    const auto writeQueuedBehindAPoll = [&](EngineFixture& f) {
        f.engine.setParityPauseMs(ExchangeEngine::ParityPauseMs);
        f.engine.setLogsTraffic(false);
        f.port.sendsItself = true;
        f.port.writesRestItself = true;
        f.engine.startAfterConnect();
        handedRequestGoesOut(f);
        f.answer(hexBytes("05 01 12 80 04"));
        f.engine.setWriteInProgress(true);
        f.engine.queue(buildRequest(FnWriteCorrection, hexBytes("05")));
        f.engine.queue(buildRequest(FnWriteDisplay, hexBytes("0F")));
        handedRequestGoesOut(f);  // the poll request before the write
    };
    {
        SCOPED_TRACE("answered in time, its event late");
        EngineFixture f;
        writeQueuedBehindAPoll(f);
        f.port.incoming = buildRequest(FnIdentification, hexBytes("05 01 12 80 04"));
        f.engine.Timer2Timer();
        EXPECT_TRUE(f.host.failures.isEmpty());
        ASSERT_EQ(hexText(f.port.laterRequest), hexText(buildRequest(FnWriteCorrection, hexBytes("05"))));
        EXPECT_TRUE(f.engine.timer2().isActive());
        handedRequestGoesOut(f);
        f.answer();
        handedRequestGoesOut(f);
        f.answer();
        EXPECT_EQ(f.host.events, (QStringList{"green", "logged", "clear"}));
        EXPECT_TRUE(f.host.failures.isEmpty());
        EXPECT_EQ(f.engine.timeoutCount(), 0);
    }
    {
        SCOPED_TRACE("a bad checksum");
        EngineFixture f;
        writeQueuedBehindAPoll(f);
        QByteArray reply = buildRequest(FnIdentification, hexBytes("05 01 12 80 04"));
        reply[reply.size() - 1] = char(reply.back() ^ 0x5A);
        f.port.incoming = reply;
        f.engine.Timer2Timer();
        ASSERT_EQ(f.host.failures.size(), 1);
        EXPECT_EQ(f.host.failures[0].kind, ExchangeFailure::Kind::Faulty);
        EXPECT_EQ(f.host.events, (QStringList{"failed", "red", "failure box"}));
        EXPECT_EQ(f.engine.timeoutCount(), 0);
    }
}

TEST(ExchangeEngine, TrafficAndFailureLines)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    f.send();
    f.receive(hexBytes("80 03 01 B1 18"));
    ASSERT_EQ(f.host.log.size(), 3);
    EXPECT_TRUE(f.host.log[0].endsWith(" Send 00 02 80 71 "));
    EXPECT_TRUE(f.host.log[1].endsWith(" Received: 80 03 01 B1 18 "));
    EXPECT_EQ(f.host.log[2], "Ошибка: Неизвестная функция");
    EXPECT_FALSE(f.engine.timer2().isActive());

    // Outside master mode only the failure text appears.
    EngineFixture g;
    g.engine.setLogsTraffic(false);
    g.engine.startAfterConnect();
    g.send();
    g.receive(hexBytes("80 03 01 B1 18"));
    EXPECT_EQ(g.host.log, QStringList{"Ошибка: Неизвестная функция"});
}

TEST(ExchangeEngine, SettingsWriteCompletesWhenTheQueueDrains)
{
    EngineFixture f;
    f.queueWriteAfterAPoll({buildRequest(FnReadNumber), buildRequest(FnAccessPassword, QByteArray(6, '\0'))});
    f.send();
    f.answer(hexBytes("01 00 00"));
    // The password request leaves with the payload filled in at send time.
    EXPECT_EQ(hexText(f.send()).left(23), "14 08 01 02 03 04 05 06");
    EXPECT_EQ(f.engine.commands().head().mid(2, 6), QByteArray(6, '\0'));
    EXPECT_TRUE(f.host.events.isEmpty());
    f.answer();
    EXPECT_EQ(f.host.events, (QStringList{"green", "logged", "clear"}));
    EXPECT_FALSE(f.engine.writeInProgress());
    EXPECT_TRUE(f.engine.timerShape().isActive());
    EXPECT_EQ(code(f.send()), FnReadNumber);  // polling resumes where it left off
    f.engine.TimerShapeTimer();
    EXPECT_EQ(f.host.events.mid(3), (QStringList{"hide", "clear"}));
}

TEST(ExchangeEngine, TheIndicatorsClearWaitsForAWriteUnderWayToEnd)
{
    EngineFixture f;
    f.queueWriteAfterAPoll({buildRequest(FnReadNumber)});
    f.send();
    f.answer(hexBytes("01 00 00"));
    ASSERT_EQ(f.host.events, (QStringList{"green", "logged", "clear"}));
    // The next write starts before the indicator goes: its data are not cleared under it.
    f.engine.setWriteInProgress(true);
    f.engine.queue(buildRequest(FnReadNumber));
    f.engine.TimerShapeTimer();
    EXPECT_EQ(f.host.events.mid(3), QStringList{"hide"});
    // It fails: the clear runs once it has ended, after its failure is told.
    f.send();
    f.engine.Timer2Timer();
    EXPECT_EQ(f.host.events.mid(3), (QStringList{"hide", "failed", "red", "failure box", "clear"}));
}

TEST(ExchangeEngine, APasswordThatCannotBeBuiltStopsTheWriteBeforeItGoesOut)
{
    EngineFixture f;
    f.host.passwordBuildable = false;
    f.queueWriteAfterAPoll({buildRequest(FnReadNumber), buildRequest(FnAccessPassword, QByteArray(6, '\0')),
                            buildRequest(FnWriteClock, QByteArray(8, '\0'))});
    f.send();
    f.answer(hexBytes("01 00 00"));
    ASSERT_EQ(f.host.failures.size(), 1);
    EXPECT_EQ(f.host.failures[0].kind, ExchangeFailure::Kind::NumberUnknown);
    EXPECT_EQ(f.host.failures[0].code, FnAccessPassword);
    EXPECT_EQ(f.host.events, (QStringList{"failed", "red", "failure box"}));
    EXPECT_FALSE(f.engine.writeInProgress());
    for (const QByteArray& frame : f.port.frames()) {
        EXPECT_NE(code(frame), FnAccessPassword);
        EXPECT_NE(code(frame), FnWriteClock);
    }
}

// A clock timed to its second: the wait is spent on the writes queued behind it, as long
// as each is answered before the clock must go; the clock is timed afresh each time it
// comes to the head again.
TEST(ExchangeEngine, WhileTheClockWaitsForItsSecondTheWritesBehindItThatFitGoFirst)
{
    const QByteArray clock = buildRequest(FnWriteClock, QByteArray(8, '\0'));
    const QByteArray correction = buildRequest(FnWriteCorrection, QByteArray(1, '\x05'));
    const QByteArray display = buildRequest(FnWriteDisplay, QByteArray(1, '\x0F'));
    EngineFixture f;
    // 400 ms: the correction fits (50 ms before it, its exchange, 50 ms before the
    // clock); 120 ms then: the display does not.
    f.host.clockWaits = {400, 120};
    f.queueWriteAfterAPoll({clock, correction, display});
    EXPECT_EQ(f.send(), correction);
    f.answer();
    EXPECT_EQ(f.engine.request(), clock);
    EXPECT_EQ(f.engine.timer1().interval(), 120);
    EXPECT_EQ(f.send(), clock);
    f.answer();
    EXPECT_EQ(f.send(), display);
    f.answer();
    EXPECT_EQ(f.host.events, (QStringList{"green", "logged", "clear"}));

    // A wait shorter than any exchange sends the clock first; the access password that
    // opens the writes never goes behind them.
    for (const QByteArray& behind : {correction, buildRequest(FnAccessPassword, QByteArray(6, '\0'))}) {
        EngineFixture g;
        g.host.clockWaits = {behind == correction ? 140 : 900};
        g.queueWriteAfterAPoll({clock, behind});
        EXPECT_EQ(g.send(), clock) << int(code(behind));
    }
}

TEST(ExchangeEngine, TimeoutInTheMiddleOfAWriteDropsTheRest)
{
    EngineFixture f;
    f.queueWriteAfterAPoll({buildRequest(FnReadNumber), buildRequest(FnReadCounters)});
    f.send();
    f.engine.Timer2Timer();
    EXPECT_TRUE(f.host.log.last().endsWith(" Timeout."));
    EXPECT_EQ(f.host.log.last().size(), QString("12:00:00:000 Timeout.").size());
    EXPECT_EQ(f.host.log.last()[8], ':');
    EXPECT_EQ(f.host.events, (QStringList{"failed", "red", "failure box"}));  // what failed comes first
    EXPECT_EQ(f.engine.commands().size(), 1);
    EXPECT_EQ(code(f.send()), FnReadNumber);  // poll step 1 follows the last poll before the write
}

TEST(ExchangeEngine, LateReplyWhileTheFailureBoxIsOpenSendsNothingOfTheWrite)
{
    EngineFixture f;
    f.queueWriteAfterAPoll({buildRequest(FnWriteCorrection, hexBytes("05")), buildRequest(FnWriteDisplay, hexBytes("0F"))});
    ASSERT_EQ(code(f.send()), FnWriteCorrection);
    // The box is open: the correction's acknowledgement comes late, and the send timer ticks.
    f.host.whileBoxIsOpen = [&f] {
        f.receive(buildRequest(FnWriteCorrection));
        f.send();
    };
    f.engine.Timer2Timer();
    for (const QByteArray& frame : f.port.frames())
        EXPECT_NE(code(frame), FnWriteDisplay);
    // One failure shown, nothing reported as written.
    EXPECT_EQ(f.host.events.count("red"), 1);
    EXPECT_EQ(f.host.events.count("failure box"), 1);
    EXPECT_FALSE(f.host.events.contains("green") || f.host.events.contains("logged"));
    EXPECT_FALSE(f.engine.writeInProgress());
    EXPECT_FALSE(f.engine.commands().isEmpty());
    EXPECT_NE(code(f.engine.commands().head()), FnWriteDisplay);
}

// A late answer to an earlier request must not pass for the answer to a request the
// meter never received: one whose send failed, or one still waiting for the send timer.
// A port that writes the rest after the pause itself spares this thread the pause's
// wake-up: the reply's time-out then counts from the rest, and bytes that come before
// the rest has gone out are no answer to it.
TEST(ExchangeEngine, APortThatWritesTheRestAfterThePauseItself)
{
    EngineFixture f;
    f.engine.setParityPauseMs(ExchangeEngine::ParityPauseMs);
    f.port.writesRestItself = true;
    int handled = 0;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray&) { ++handled; });
    f.engine.startAfterConnect();
    f.engine.Timer1Timer();
    ASSERT_EQ(f.port.line.size(), 1u);
    EXPECT_TRUE(f.port.line[0].second);
    EXPECT_EQ(hexText(f.port.laterRest), "02 80 71");
    EXPECT_EQ(f.port.laterPauseMs, ExchangeEngine::ParityPauseMs);
    EXPECT_EQ(f.engine.timer2().interval(), ExchangeEngine::ReplyTimeoutMs + ExchangeEngine::ParityPauseMs);
    EXPECT_EQ(f.engine.framesSent(), 1);

    f.answer(hexBytes("05 01 12 80 04"));  // a late answer to an earlier request
    EXPECT_EQ(handled, 0);
    f.port.restGoesOut();
    EXPECT_EQ(hexText(f.port.frames().value(0)), "00 02 80 71");
    f.answer(hexBytes("05 01 12 80 04"));
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(f.host.failures.isEmpty());

    // Disconnected during the pause: the rest stays unsent.
    f.engine.Timer1Timer();
    ASSERT_TRUE(f.port.restPending());
    f.engine.stopForDisconnect();
    EXPECT_FALSE(f.port.restPending());
}

// A port that sends whole requests itself at their time spares this thread the send
// timer's wake-up too: the head is handed over with the send interval and the pause,
// counted and awaited from then, and its time-out runs from the rest. A request added
// meanwhile waits behind it; a disconnect before its time takes it back uncounted. With
// the traffic log on (master mode), requests go at the timer's tick, stamped when they go.
TEST(ExchangeEngine, APortThatSendsTheWholeRequestAtItsTime)
{
    EngineFixture f;
    f.engine.setParityPauseMs(ExchangeEngine::ParityPauseMs);
    f.engine.setLogsTraffic(false);  // the operator's log: no traffic lines
    f.port.sendsItself = true;
    f.port.writesRestItself = true;
    int handled = 0;
    f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray&) { ++handled; });
    f.engine.startAfterConnect();
    EXPECT_EQ(hexText(f.port.laterRequest), "00 02 80 71");
    EXPECT_EQ(f.port.laterDelayMs, ExchangeEngine::SendIntervalMs);
    EXPECT_EQ(f.port.laterPauseMs, ExchangeEngine::ParityPauseMs);
    EXPECT_FALSE(f.engine.timer1().isActive());
    EXPECT_EQ(f.engine.timer2().interval(), ExchangeEngine::SendIntervalMs + ExchangeEngine::ParityPauseMs + ExchangeEngine::ReplyTimeoutMs);
    EXPECT_EQ(f.engine.framesSent(), 1);
    EXPECT_EQ(f.host.panels[0], "1");
    EXPECT_TRUE(f.port.line.empty());

    f.engine.queue(buildRequest(FnReadClock));  // waits behind the head
    EXPECT_FALSE(f.engine.timer1().isActive());
    EXPECT_EQ(hexText(f.port.laterRequest), "00 02 80 71");

    f.answer(hexBytes("05 01 12 80 04"));  // a late answer to an earlier request
    f.port.codeByteGoesOut();
    EXPECT_FALSE(f.port.takeBackSend());
    f.answer(hexBytes("05 01 12 80 04"));
    EXPECT_EQ(handled, 0);
    f.port.restGoesOut();
    EXPECT_EQ(hexText(f.port.frames().value(0)), "00 02 80 71");
    EXPECT_EQ(f.port.line[0].second, true);
    EXPECT_EQ(f.port.line[1].second, false);
    f.answer(hexBytes("05 01 12 80 04"));
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(f.host.failures.isEmpty());
    EXPECT_EQ(hexText(f.port.laterRequest).left(2), "04");  // the next, handed over in turn
    EXPECT_EQ(f.engine.framesSent(), 2);

    // Disconnected before its time: it never goes and is not counted.
    f.engine.stopForDisconnect();
    EXPECT_FALSE(f.port.restPending());
    EXPECT_EQ(f.engine.framesSent(), 1);
    EXPECT_EQ(f.host.panels[0], "1");
    EXPECT_EQ(f.port.frames().size(), 1);

    // The port closed before its time (a lost adapter): the close dropped it, uncounted too.
    f.engine.startAfterConnect();
    ASSERT_EQ(f.engine.framesSent(), 1);
    f.port.active = false;
    f.port.dropRest();
    f.engine.stopForDisconnect();
    EXPECT_EQ(f.engine.framesSent(), 0);
    EXPECT_EQ(f.host.panels[0], "0");
    f.port.active = true;

    // Bytes of an earlier request still waiting at the port: the send timer's send,
    // which writes them first, takes this one.
    f.port.laterRest = hexBytes("02 80 71");
    f.engine.startAfterConnect();
    EXPECT_TRUE(f.port.laterRequest.isEmpty());
    EXPECT_TRUE(f.engine.timer1().isActive());
    f.engine.stopForDisconnect();

    f.engine.setLogsTraffic(true);
    f.engine.startAfterConnect();
    EXPECT_TRUE(f.port.laterRequest.isEmpty());
    EXPECT_TRUE(f.engine.timer1().isActive());
}

TEST(ExchangeEngine, AnAnswerIsTakenOnlyForARequestThatWentOut)
{
    {
        SCOPED_TRACE("the send failed");
        EngineFixture f;
        int handled = 0;
        f.engine.dispatch.setHandler(FnIdentification, [&](const QByteArray&) { ++handled; });
        f.engine.startAfterConnect();
        f.port.failWrites = true;
        f.engine.Timer1Timer();
        f.answer(hexBytes("05 01 12 80 04"));
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(f.engine.timeoutCount(), 0);  // the meter is alive all the same
        f.engine.Timer2Timer();
        ASSERT_EQ(f.host.failures.size(), 1);
        EXPECT_EQ(f.host.failures[0].kind, ExchangeFailure::Kind::TimedOut);
    }
    {
        SCOPED_TRACE("the write's request is not sent yet");
        EngineFixture f;
        f.queueWriteAfterAPoll({buildRequest(FnWriteCorrection, hexBytes("05"))});
        f.receive(buildRequest(FnWriteCorrection));  // the acknowledgement of an earlier write
        EXPECT_TRUE(f.host.events.isEmpty());
        EXPECT_TRUE(f.host.failures.isEmpty());
        ASSERT_EQ(code(f.send()), FnWriteCorrection);
        f.answer();
        EXPECT_EQ(f.host.events, (QStringList{"green", "logged", "clear"}));
    }
}

TEST(ExchangeEngine, SlowLinesWaitForTheLongestReplyOnTheWire)
{
    struct Case {
        std::uint8_t code;
        int baud;
        int timeoutMs;
    } cases[] = {
        {FnReadReadings, 9600, 200},
        {FnReadReadings, 4800, 200},
        {FnReadReadings, 2400, 200 + 129},  // 28 bytes of 11 bits
        {FnReadReadings, 1200, 200 + 257},
        {FnReadConsumptionJournal, 1200, 200 + 239},  // 26 bytes
        {FnIdentification, 1200, 200 + 83},  // 9 bytes
        {FnWriteDisplay, 1200, 200 + 46},  // an error reply (5 bytes) is the longest
    };
    for (const Case& c : cases)
        EXPECT_EQ(replyTimeoutMs(c.code, c.baud), c.timeoutMs) << int(c.code) << " at " << c.baud;

    // The engine waits that long for the request it has just sent.
    EngineFixture f;
    f.port.baud = 1200;
    f.engine.startAfterConnect();
    ExchangeEngineProbe::setPollIndex(f.engine, 7);  // readings next
    f.send();
    f.answer();
    ASSERT_EQ(code(f.send()), FnReadReadings);
    EXPECT_EQ(f.engine.timer2().interval(), 457);
}

TEST(ExchangeEngine, SixTimeoutsInARowDisableWritingUntilAByteArrives)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    f.host.settingEnabled = true;
    for (int i = 1; i <= 6; ++i) {
        f.send();
        f.engine.Timer2Timer();
        EXPECT_EQ(f.host.settingEnabled, i < 6) << i;
        EXPECT_EQ(f.host.events.contains("clear"), i >= 6) << i;
    }
    EXPECT_EQ(f.host.answering, QList<bool>{false});  // silent from the sixth on
    f.send();
    f.engine.Timer2Timer();
    EXPECT_EQ(f.host.events.count("clear"), 2);
    f.send();
    f.receive(hexBytes("00"));
    EXPECT_TRUE(f.host.settingEnabled);
    EXPECT_EQ(f.engine.timeoutCount(), 0);
    EXPECT_EQ(f.host.answering, (QList<bool>{false, false, true}));
    f.receive(hexBytes("00"));
    EXPECT_EQ(f.host.answering.size(), 3);  // answering again is said once
}

TEST(ExchangeEngine, AFailureNamesItsRequestAndHowItFailedBeforeTheQueueIsDropped)
{
    const struct {
        const char* reply;  // empty: no reply at all
        ExchangeFailure::Kind kind;
        const char* text;
    } cases[] = {
        {"94 03 06", ExchangeFailure::Kind::Refused, "Ошибка: Доступ запрещен"},
        {"14 02 00 00", ExchangeFailure::Kind::Faulty, "Ошибка контрольной суммы"},
        {"", ExchangeFailure::Kind::TimedOut, ""},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.engine.startAfterConnect();
        f.send();
        f.answer();
        f.engine.queue(buildRequest(FnAccessPassword, QByteArray(6, '\0')));
        f.engine.queue(buildRequest(FnWriteClock, QByteArray(8, '\0')));
        f.send();
        f.answer();  // poll step 0
        ASSERT_EQ(code(f.send()), FnAccessPassword);
        if (*c.reply) {
            QByteArray reply = hexBytes(c.reply);
            if (c.kind == ExchangeFailure::Kind::Refused)
                AppendCrc(reply);
            f.receive(reply);
        } else {
            f.engine.Timer2Timer();
        }
        ASSERT_EQ(f.host.failures.size(), 1) << c.reply;
        EXPECT_EQ(f.host.failures[0].code, FnAccessPassword) << c.reply;
        EXPECT_EQ(f.host.failures[0].kind, c.kind) << c.reply;
        EXPECT_EQ(f.host.failures[0].text, QString::fromUtf8(c.text)) << c.reply;
        EXPECT_NE(code(f.send()), FnWriteClock) << c.reply;  // the rest was dropped
    }
}

TEST(ExchangeEngine, StrayByteAfterAValidReplyFailsTheNextExchange)
{
    EngineFixture f;
    f.engine.setMeterTypeId(8);
    f.engine.startAfterConnect();
    f.send();
    const QByteArray reply = buildRequest(0, hexBytes("05 01 12 80 04"));
    f.receive(reply);
    f.port.incoming = hexBytes("00");  // stray byte waits in the port
    ExchangeEngineProbe::addToReply(f.engine, f.port.readText());
    // The next request empties the buffer before sending; the stray byte arriving
    // after the send is judged with the reply to poll step 0.
    f.send();
    f.receive(hexBytes("00") + reply);
    EXPECT_EQ(f.host.log.last(), "Отклик длиннее требуемого");
}

TEST(ExchangeEngine, RequestsAppendedWhileNotConnectedVanish)
{
    EngineFixture f;
    f.host.connected = false;
    f.engine.queue(buildRequest(FnReadNumber));
    EXPECT_TRUE(f.engine.commands().isEmpty());
    EXPECT_FALSE(f.engine.timer1().isActive());
}

TEST(ExchangeEngine, SendIsSkippedWhileAReplyIsAwaitedOrThePortIsClosed)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    f.send();
    EXPECT_TRUE(f.send().isEmpty());
    EngineFixture g;
    g.port.active = false;
    g.engine.startAfterConnect();
    EXPECT_TRUE(g.send().isEmpty());
    EXPECT_TRUE(g.engine.timer1().isActive());
}

TEST(ExchangeEngine, FailedPortWriteSurfacesAsTimeout)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    f.port.failWrites = true;
    f.engine.Timer1Timer();
    EXPECT_EQ(f.engine.framesSent(), 0);
    EXPECT_EQ(f.host.panels[0], "0");
    EXPECT_TRUE(f.engine.timer2().isActive());
}

TEST(ExchangeEngine, DisconnectDuringAWriteCountsAsFailedAndQueuesNothing)
{
    EngineFixture f;
    f.engine.startAfterConnect();
    f.send();
    f.answer();
    f.engine.setWriteInProgress(true);
    f.engine.queue(buildRequest(FnReadNumber));
    f.send();
    f.engine.stopForDisconnect();
    f.host.connected = false;
    EXPECT_EQ(f.host.events, (QStringList{"red", "failure box"}));
    EXPECT_TRUE(f.engine.commands().isEmpty());
    EXPECT_FALSE(f.engine.timer1().isActive());
    EXPECT_FALSE(f.engine.timer2().isActive());
    // Reconnecting starts from a clean queue.
    f.host.connected = true;
    f.engine.startAfterConnect();
    EXPECT_EQ(f.engine.commands().size(), 1);
    EXPECT_EQ(f.engine.framesSent(), 0);
}

TEST(ExchangeEngine, BreakIsShownUntilTheNextChunk)
{
    EngineFixture f;
    f.engine.VaComm1Break();
    EXPECT_EQ(f.host.panels[1], "Break received");
    f.engine.startAfterConnect();
    f.send();
    f.receive(hexBytes("00"));
    EXPECT_TRUE(f.host.panels[1].isEmpty());
}
