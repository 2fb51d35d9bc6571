// Line events, the output queue and a device that goes away.
#include "pty_fixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <QElapsedTimer>
#include <pthread.h>
#include <thread>

namespace {

// CPU time of the whole process so far, in ms.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// CPU time the process uses while the event loop idles for `ms`.
double idleCpuMs(int ms)
{
    const double before = cpuMs();
    QTest::qWait(ms);
    return cpuMs() - before;
}

// How often the process's threads other than the calling one have gone to sleep so
// far: each sleep is a wake-up to come.
long otherThreadsSleeps()
{
    const QString self = QString::number(::syscall(SYS_gettid));
    long sleeps = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sleeps += line.mid(24).trimmed().toLong();
    }
    return sleeps;
}

// A meter's thread keeps the pace of the line on a busy machine, where the system
// allows it: late bytes would cost the port wake-ups a meter does not cause.
void keepThePace()
{
    sched_param p{};
    p.sched_priority = 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);  // best effort
}

}  // namespace

TEST(VaCommEvents, RxCharCountsWaitingBytesOncePerArrival)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    QList<int> counts;
    comm.OnRxChar = [&](TVaCustomComm* sender, int count) {
        EXPECT_EQ(sender, &comm);
        counts << count;  // leaves the bytes waiting
    };
    comm.Open();

    pty.send("abc");
    ASSERT_TRUE(waitFor([&] { return !counts.isEmpty(); }));
    EXPECT_EQ(counts.last(), 3);
    // Unread bytes raise no further events by themselves, and cost no CPU.
    EXPECT_LT(idleCpuMs(300), 60.0);
    EXPECT_EQ(counts.size(), 1);
    // A new arrival does, with everything now waiting.
    pty.send("de");
    ASSERT_TRUE(waitFor([&] { return counts.size() == 2 && counts.last() == 5; })) << counts.size();
    EXPECT_EQ(comm.ReadText(), QByteArray("abcde"));
    EXPECT_EQ(comm.ReadCount(), 0);
    EXPECT_TRUE(comm.ReadText().isEmpty());
}

TEST(VaCommEvents, HandlerReadsWhatArrived)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetMonitorEvents({ceBreak, ceRxChar});
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int) { received += sender->ReadText(); };
    comm.Open();
    const QByteArray reply = hexBytes("00 06 08 01 00 00 aa 55");
    pty.send(reply.left(3));
    pty.send(reply.mid(3));
    ASSERT_TRUE(waitFor([&] { return received.size() == reply.size(); }));
    EXPECT_EQ(hexText(received), hexText(reply));
}

TEST(VaCommEvents, ArrivalsDuringAHandlerComeAfterItAsOneEvent)
{
    // A handler that runs an event loop of its own (a message box) while more bytes
    // arrive is not entered again: the next event follows when it returns, with
    // everything then waiting.
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    QList<int> counts;
    int depth = 0;
    int deepest = 0;
    comm.OnRxChar = [&](TVaCustomComm*, int count) {
        counts << count;
        deepest = qMax(deepest, ++depth);
        if (counts.size() == 1) {
            pty.send("more");
            QTest::qWait(150);
        }
        --depth;
    };
    comm.Open();
    pty.send("x");
    ASSERT_TRUE(waitFor([&] { return counts.size() >= 2; }));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(counts, (QList<int>{1, 5}));
    QTest::qWait(150);
    EXPECT_EQ(counts.size(), 2);
}

TEST(VaCommEvents, AnArrivalWakesThePortOnce)
{
    // A meter's answer comes a byte at a time (4800 baud through a USB adapter): each
    // byte wakes the port's event thread once, and the hand-over to the GUI thread
    // adds no second wake-up for the GUI thread's answer.
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int) { received += sender->ReadText(); };
    comm.Open();
    QTest::qWait(50);
    const long before = otherThreadsSleeps();
    constexpr int arrivals = 40;
    for (int i = 0; i < arrivals; ++i) {
        pty.send("a");
        ASSERT_TRUE(waitFor([&] { return received.size() == i + 1; }));
    }
    const double perArrival = double(otherThreadsSleeps() - before) / arrivals;
    EXPECT_LE(perArrival, 1.25);
    EXPECT_EQ(received, QByteArray(arrivals, 'a'));
}

TEST(VaCommEvents, AHandlerThatClosesThePort)
{
    // The operator can disconnect from a message box that a handler shows: the port
    // closes (its threads end) while the handler runs, and opens again afterwards.
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    int events = 0;
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int) {
        ++events;
        received += sender->ReadText();
        if (events == 1)
            sender->Close();
    };
    comm.Open();
    pty.send("x");
    ASSERT_TRUE(waitFor([&] { return events == 1; }));
    QTest::qWait(50);
    EXPECT_FALSE(comm.Active());
    comm.Open();
    pty.send("y");
    ASSERT_TRUE(waitFor([&] { return events == 2; }));
    EXPECT_EQ(received, QByteArray("xy"));
}

TEST(VaCommEvents, RxThresholdHoldsTheEventUntilEnoughBytesWait)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    QList<int> counts;
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int count) {
        counts << count;
        received += sender->ReadText();
    };
    // A line fast enough that the rest for missing bytes is over long before the waits
    // below end, even on a busy machine: a new count ends a rest and looks again.
    comm.SetBaudrate(br115200);
    comm.SetRxThreshold(3);
    comm.Open();
    pty.send("a");
    QTest::qWait(60);
    pty.send("b");
    QTest::qWait(60);
    EXPECT_TRUE(counts.isEmpty());
    pty.send("c");
    ASSERT_TRUE(waitFor([&] { return !counts.isEmpty(); }));
    EXPECT_EQ(counts, QList<int>{3});

    // Lowered while bytes wait: they raise nothing by themselves, the next arrival does.
    comm.SetRxThreshold(5);
    pty.send("de");
    QTest::qWait(60);
    comm.SetRxThreshold(1);
    QTest::qWait(60);
    EXPECT_EQ(counts.size(), 1);
    pty.send("f");
    ASSERT_TRUE(waitFor([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts.last(), 3);
    EXPECT_EQ(received, QByteArray("abcdef"));
}

TEST(VaCommEvents, AReplyPacedAtTheLineSpeedWakesThePortAtItsStartAndWhenWhole)
{
    // A meter answers a byte at a time at the line's speed. While the reader waits for
    // more bytes than have come, the event thread rests for the missing bytes' line
    // time instead of waking at each of them, and still hands the reply over as soon
    // as it is whole. The hand-over time also holds the pseudo-terminal's delivery of
    // the last byte, which a busy machine can hold up: a slow hand-over is tried again,
    // and a port that waits too long by itself is slow every time.
    constexpr int replyBytes = 24;
    struct Attempt {
        bool whole = false;
        long sleeps = 0;
        qint64 handedOverAfterMs = -1;
    };
    const auto attempt = [] {
        Pty pty;
        TVaComm comm;
        attach(comm, pty);
        comm.SetBaudrate(br4800);  // 11 bits a byte: 2.29 ms
        QByteArray received;
        QElapsedTimer sinceLastByte;
        Attempt outcome;
        comm.OnRxChar = [&](TVaCustomComm* sender, int) {
            received += sender->ReadText();
            outcome.handedOverAfterMs = sinceLastByte.elapsed();
        };
        comm.SetRxThreshold(replyBytes);
        comm.Open();
        QTest::qWait(50);
        const long before = otherThreadsSleeps();
        std::thread meter([&] {
            keepThePace();
            for (int i = 0; i < replyBytes; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(2292));
                if (i == replyBytes - 1)
                    sinceLastByte.start();
                pty.send("r");
            }
        });
        outcome.whole = waitFor([&] { return received.size() == replyBytes; });
        meter.join();
        outcome.sleeps = otherThreadsSleeps() - before;
        return outcome;
    };
    Attempt outcome = attempt();
    for (int again = 0; again < 2 && outcome.whole && outcome.handedOverAfterMs > 20; ++again)
        outcome = attempt();
    ASSERT_TRUE(outcome.whole);
    EXPECT_LE(outcome.sleeps, replyBytes / 3);
    EXPECT_LE(outcome.handedOverAfterMs, 20);
}

TEST(VaCommEvents, BytesThatCameDuringARestAreFollowedByAnotherRest)
{
    // Bytes slower than the line (one every 25 ms at 1200 baud): a rest in which some
    // came is followed by a rest for the remaining ones, not by a wake-up at the next
    // byte and another rest after it.
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br1200);  // 9.2 ms a byte
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int) { received += sender->ReadText(); };
    constexpr int later = 60;
    constexpr int replyBytes = 1 + later;
    comm.SetRxThreshold(replyBytes);
    comm.Open();
    QTest::qWait(50);
    const long before = otherThreadsSleeps();
    std::thread meter([&] {
        keepThePace();
        pty.send("r");
        for (int i = 0; i < later; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            pty.send("r");
        }
    });
    const bool whole = waitFor([&] { return received.size() == replyBytes; });
    meter.join();
    ASSERT_TRUE(whole);
    // About 13 wake-ups; 19 when every rest is followed by a wait for the next byte.
    EXPECT_LE(otherThreadsSleeps() - before, 16);
}

TEST(VaCommEvents, ANewThresholdEndsARestAtOnce)
{
    // At 1200 baud one byte of a 20-byte reply rests the thread for 19 bytes' line time
    // (175 ms). The reader then gives up waiting for the rest (a timed-out exchange
    // lowers the threshold to one byte): the byte that came is handed over at once.
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br1200);
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int) { received += sender->ReadText(); };
    comm.SetRxThreshold(20);
    comm.Open();
    pty.send("s");
    QTest::qWait(20);
    QElapsedTimer lowered;
    lowered.start();
    comm.SetRxThreshold(1);
    ASSERT_TRUE(waitFor([&] { return received == "s"; }));
    EXPECT_LT(lowered.elapsed(), 100);
}

// A frame of the meter's shape: code, length byte, then that many bytes.
int bytesBeforeWholeFrame(const QByteArray& frame)
{
    if (frame.size() < 2)
        return int(2 - frame.size());
    return static_cast<std::uint8_t>(frame[1]) + 2 - int(frame.size());
}

TEST(VaCommEvents, AFrameRuleRaisesOneEventWhenTheFrameIsWhole)
{
    // The port keeps the bytes of a reply paced at the line's speed and wakes its
    // reader once, with the whole reply, not at its length byte and again at its end.
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    QList<int> counts;
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int count) {
        counts << count;
        received += sender->ReadText();
    };
    comm.SetRxFrameRule(bytesBeforeWholeFrame);
    comm.Open();
    const QByteArray reply = QByteArray::fromHex("1107") + QByteArray(7, 'r');
    std::thread meter([&] {
        for (char byte : reply) {
            std::this_thread::sleep_for(std::chrono::microseconds(2292));
            pty.send(QByteArray(1, byte));
        }
    });
    const bool whole = waitFor([&] { return received.size() == reply.size(); });
    meter.join();
    ASSERT_TRUE(whole);
    EXPECT_EQ(counts, QList<int>{int(reply.size())});
    EXPECT_EQ(received, reply);

    // A reader that gives up on a frame gets the bytes kept so far at once, and the
    // bytes after them in order.
    comm.SetRxFrameRule(bytesBeforeWholeFrame);
    pty.send(QByteArray::fromHex("2209") + "ab");
    QTest::qWait(30);
    EXPECT_EQ(counts.size(), 1);
    comm.SetRxFrameRule(nullptr);
    comm.SetRxThreshold(1);
    ASSERT_TRUE(waitFor([&] { return counts.size() == 2; }));
    pty.send("c");
    ASSERT_TRUE(waitFor([&] { return received.endsWith("c"); }));
    EXPECT_EQ(received, reply + QByteArray::fromHex("2209") + "abc");
}

TEST(VaCommEvents, BatchDispatchOrder)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetMonitorEvents({});  // no event thread: only the dispatch below runs
    QStringList log;
    comm.OnRxChar = [&](TVaCustomComm*, int n) { log << QStringLiteral("rx%1").arg(n); };
    comm.OnBreak = [&](TVaCustomComm*) { log << "break"; };
    comm.OnCts = [&](TVaCustomComm*) { log << "cts"; };
    comm.OnDsr = [&](TVaCustomComm*) { log << "dsr"; };
    comm.OnRlsd = [&](TVaCustomComm*) { log << "rlsd"; };
    comm.OnRing = [&](TVaCustomComm*) { log << "ring"; };
    comm.OnTxEmpty = [&](TVaCustomComm*) { log << "txempty"; };
    comm.OnEvent2 = [&](TVaCustomComm*) { log << "event2"; };
    comm.Open();
    pty.send(QByteArray(1, '\0'));  // a break arrives as a zero byte
    ASSERT_TRUE(waitFor([&] { return comm.ReadCount() == 1; }));

    struct Case {
        std::uint32_t events;
        QStringList expected;
    } cases[] = {
        {VaEv::Break | VaEv::RxChar, {"rx1", "break"}},
        {VaEv::Event2 | VaEv::Break | VaEv::TxEmpty | VaEv::Rlsd | VaEv::Ring | VaEv::Dsr | VaEv::Cts,
         {"cts", "dsr", "ring", "rlsd", "txempty", "break", "event2"}},
        {VaEv::Break, {"break"}},
    };
    for (const Case& c : cases) {
        log.clear();
        comm.DispatchEvents(c.events);
        EXPECT_EQ(log, c.expected);
    }

    // A handler that throws is reported; the dispatch does not pass it on.
    QStringList reported;
    comm.ReportException = [&](const QString& text) { reported << text; };
    comm.OnRxChar = [](TVaCustomComm*, int) { throw EVaCommError(QStringLiteral("handler failed")); };
    log.clear();
    comm.DispatchEvents(VaEv::RxChar | VaEv::Break);
    EXPECT_EQ(reported, QStringList{"handler failed"});
    EXPECT_TRUE(log.isEmpty());
}

TEST(VaCommEvents, NoMonitoredEventsNoRxChar)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetMonitorEvents({});
    int events = 0;
    comm.OnRxChar = [&](TVaCustomComm*, int) { ++events; };
    comm.Open();
    pty.send("xyz");
    QTest::qWait(200);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(comm.ReadText(), QByteArray("xyz"));  // the bytes are there to be read
}

TEST(VaCommEvents, TxEmptyAfterTheQueueDrains)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    int empties = 0;
    comm.OnTxEmpty = [&](TVaCustomComm*) { ++empties; };
    comm.Open();
    ASSERT_TRUE(comm.WriteText(QByteArray(300, 'q')));
    EXPECT_EQ(pty.receive(2000, 300), QByteArray(300, 'q'));
    EXPECT_TRUE(waitFor([&] { return empties >= 1; }));
}

TEST(VaCommEvents, OutputQueueBoundsAndClosingDropsQueuedBytes)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.Buffers().SetWriteSize(64);
    comm.Buffers().SetWriteTimeout(100);
    comm.FlowControl().SetXonXoffOut(true);
    int empties = 0;
    QByteArray received;
    comm.OnTxEmpty = [&](TVaCustomComm*) { ++empties; };
    comm.OnRxChar = [&](TVaCustomComm* s, int) { received += s->ReadText(); };
    comm.Open();

    // XOFF from the other side holds our output; the marker after it tells when it
    // has been taken.
    pty.send("\x13M");
    ASSERT_TRUE(waitFor([&] { return received == "M"; }));
    ASSERT_TRUE(comm.WriteText(QByteArray(40, 'a')));
    ASSERT_TRUE(comm.WriteText(QByteArray(24, 'b')));  // exactly full
    EXPECT_EQ(errorOf([&] { comm.WriteChar('c'); }),
              QStringLiteral("Output buffer is full. Please check comm status."));
    EXPECT_EQ(errorOf([&] { comm.WriteText(QByteArray(65, 'd')); }),
              QStringLiteral("Output buffer is full. Please check comm status."));
    EXPECT_TRUE(pty.receive(150).isEmpty());

    comm.Close();
    pty.send("\x11");  // XON: nothing is left to go out
    EXPECT_TRUE(pty.receive(200).isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(empties, 0);
}

TEST(VaCommEvents, VanishedDevice)
{
    auto pty = std::make_unique<Pty>();
    const QString path = pty->slavePath;
    TVaComm comm;
    attach(comm, *pty);
    int rx = 0;
    QList<int> errors;
    comm.OnRxChar = [&](TVaCustomComm*, int) { ++rx; };
    comm.OnError = [&](TVaCustomComm*, int e) { errors << e; };
    comm.Open();
    EXPECT_LT(idleCpuMs(300), 60.0) << "an idle open port";

    pty->closeMaster();  // the other side goes away
    ASSERT_TRUE(waitFor([&] { return comm.DeviceLost(); }));
    EXPECT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.last() & VaCe::IoError);
    EXPECT_LT(idleCpuMs(300), 60.0) << "a hung-up port must not spin";
    EXPECT_EQ(rx, 0);
    EXPECT_TRUE(comm.ReadText().isEmpty());
    EXPECT_EQ(comm.ReadCount(), 0);
    EXPECT_FALSE(comm.WriteText("lost"));
    EXPECT_TRUE(comm.Active());

    comm.Close();
    EXPECT_FALSE(comm.Active());
    // The pty is gone with both its sides; another program may since have been given
    // the same number, in which case the open legitimately succeeds.
    if (!QFileInfo::exists(path)) {
        EXPECT_EQ(errorOf([&] { comm.Open(); }), QStringLiteral("Specified device not found (COM5)."));
    }

    // A new device under the same name opens again.
    pty = std::make_unique<Pty>();
    attach(comm, *pty);
    if (comm.Active())
        comm.Close();
    comm.Open();
    ASSERT_TRUE(comm.WriteText("back"));
    EXPECT_EQ(pty->receive(2000, 4), QByteArray("back"));
}

TEST(VaCommEvents, WriterFailureOnVanishedDeviceWithoutEventThread)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetMonitorEvents({});
    comm.Open();
    pty.closeMaster();
    // The first write may still be queued before the writer finds the device gone;
    // from then on writes are refused, and nothing hangs or spins.
    comm.WriteText("one");
    EXPECT_TRUE(waitFor([&] { return !comm.WriteText("two"); }));
    EXPECT_TRUE(comm.DeviceLost());
    EXPECT_LT(idleCpuMs(200), 60.0);
    EXPECT_EQ(errorOf([&] { comm.SetParity(paSpace); }).left(17), QStringLiteral("Error writing dcb"));
    comm.Close();
}
