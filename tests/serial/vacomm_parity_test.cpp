// Mark and space parity per byte, as the other side of the line sees it.
#include "watched_writes.h"
#include "pty_fixture.h"
#include "serial/vacomm_termios.h"
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace {

// The meter's side: reads each byte as it arrives, and tells the parity each byte was
// written with (the port's device must be open).
class ParityReader {
public:
    // Returns once the reader runs.
    ParityReader(int master, const QString& slavePath) : master_(master), written_(slavePath)
    {
        EXPECT_TRUE(written_.armed());
        thread_ = std::thread([this] {
            sched_param p{};
            p.sched_priority = 1;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);  // best effort
            running_ = true;
            run();
        });
        while (!running_)
            std::this_thread::yield();
    }
    ~ParityReader()
    {
        stop_ = true;
        thread_.join();
    }
    // One letter a byte: M mark, S space, N neither.
    QByteArray parities() const { return written_.letters(); }
    // The bytes read.
    int count()
    {
        std::lock_guard lock(mutex_);
        return int(arrivals_.size());
    }
    // When each byte was read.
    std::vector<std::chrono::steady_clock::time_point> arrivals()
    {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

private:
    void run()
    {
        while (!stop_) {
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            char buf[64];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            const auto now = std::chrono::steady_clock::now();
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i)
                arrivals_.push_back(now);
        }
    }

    int master_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    WrittenParities written_;
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
    std::thread thread_;
};

// The meter link's send step: function code with mark parity, 10 ms, the rest with space.
void sendRequest(TVaComm& comm, const QByteArray& frame)
{
    comm.SetParity(paMark);
    ASSERT_TRUE(comm.WriteText(frame.left(1)));
    QThread::msleep(10);
    comm.SetParity(paSpace);
    ASSERT_TRUE(comm.WriteText(frame.mid(1)));
}

}  // namespace

TEST(VaCommParity, EachRequestLeavesMarkThenSpace)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    comm.SetParity(paMark);
    comm.FlowControl().SetControlRts(rtsEnabled);
    comm.SetMonitorEvents({ceBreak, ceRxChar});
    comm.Open();
    ParityReader reader(pty.master, pty.slavePath);

    const QList<QByteArray> frames = {
        hexBytes("00 02 80 71"), hexBytes("03 08 01 02 03 04 05 06 a1 b2"), hexBytes("05 02 c1 f3"),
        hexBytes("14 08 11 22 33 44 55 66 77 88"), hexBytes("00 02 80 71"), hexBytes("03 08 01 02 03 04 05 06 a1 b2")};
    QByteArray expected;
    for (const QByteArray& frame : frames) {
        sendRequest(comm, frame);
        expected += 'M' + QByteArray(frame.size() - 1, 'S');
        // The next request follows the reply, i.e. after the meter has read this one.
        ASSERT_TRUE(waitFor([&] { return reader.count() == expected.size(); })) << reader.parities().constData();
    }
    EXPECT_EQ(reader.parities(), expected);
}

namespace {

// Waits for the reader without running the event loop: the later bytes need no GUI thread.
bool readerGets(ParityReader& reader, int count, int ms = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (reader.count() < count && clock.elapsed() < ms)
        QThread::msleep(1);
    return reader.count() >= count;
}

}  // namespace

// The rest of a request goes out from the port's own thread after the pause: space
// parity, never early, with no event loop running meanwhile; anything written before
// its time waits for it, and closing the port drops it.
TEST(VaCommParity, LaterBytesGoAfterTheirTimeWithTheirParity)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    comm.SetParity(paMark);
    comm.SetMonitorEvents({ceBreak, ceRxChar});
    comm.SetDirectWrite(true);
    comm.Open();
    ParityReader reader(pty.master, pty.slavePath);

    QByteArray expected;
    for (const QByteArray& frame : {hexBytes("00 02 80 71"), hexBytes("14 08 11 22 33 44 55 66 77 88")}) {
        comm.SetParity(paMark);
        ASSERT_TRUE(comm.WriteText(frame.left(1)));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(comm.WriteLater(frame.mid(1), paSpace, 10));
        EXPECT_TRUE(comm.WritePending());
        EXPECT_EQ(comm.Parity(), paSpace);
        expected += 'M' + QByteArray(frame.size() - 1, 'S');
        ASSERT_TRUE(readerGets(reader, int(expected.size()))) << reader.parities().constData();
        EXPECT_GE(clock.elapsed(), 10);
        EXPECT_FALSE(comm.WritePending());
    }
    EXPECT_EQ(reader.parities(), expected);

    // A write before the time goes after the later bytes, with their parity.
    comm.SetParity(paMark);
    ASSERT_TRUE(comm.WriteText("\x05"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(comm.WriteLater("\x02\xc1\xf3", paSpace, 30));
    ASSERT_TRUE(comm.WriteText("\x55"));
    EXPECT_GE(clock.elapsed(), 30);
    expected += "MSSSS";
    ASSERT_TRUE(readerGets(reader, int(expected.size())));
    EXPECT_EQ(reader.parities(), expected);

    // Closed before the time: the later bytes never go.
    comm.SetParity(paMark);
    ASSERT_TRUE(comm.WriteText("\x05"));
    ASSERT_TRUE(comm.WriteLater("\x02\xc1\xf3", paSpace, 30));
    comm.Close();
    expected += 'M';
    QThread::msleep(80);
    EXPECT_EQ(reader.parities(), expected);
    EXPECT_FALSE(comm.WriteLater("\x02", paSpace, 10));  // closed: the caller waits itself
}

// A whole request handed over at once: its code byte with mark parity at its time, the
// rest with space parity its pause after that byte, with no event loop running. Taken
// back before its time nothing of it goes; once its code byte has gone, the rest goes.
TEST(VaCommParity, AWholeRequestGoesAtItsTimeInTwoPieces)
{
    using namespace std::chrono_literals;
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    comm.SetParity(paSpace);
    comm.SetMonitorEvents({ceBreak, ceRxChar});
    comm.SetDirectWrite(true);
    comm.Open();
    ParityReader reader(pty.master, pty.slavePath);
    const QByteArray frame = hexBytes("00 02 80 71");

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(comm.WriteLater(frame.left(1), paMark, 30));
    ASSERT_TRUE(comm.WriteLater(frame.mid(1), paSpace, 10));
    ASSERT_TRUE(readerGets(reader, 4)) << reader.parities().constData();
    EXPECT_EQ(reader.parities(), "MSSS");
    const auto at = reader.arrivals();
    EXPECT_GE(at[0] - start, 30ms);
    EXPECT_GE(at[1] - start, 40ms);
    EXPECT_FALSE(comm.WritePending());

    ASSERT_TRUE(comm.WriteLater(frame.left(1), paMark, 30));
    ASSERT_TRUE(comm.WriteLater(frame.mid(1), paSpace, 10));
    EXPECT_TRUE(comm.TakeBackLaterWrite(2));
    EXPECT_FALSE(comm.WritePending());
    QThread::msleep(60);
    EXPECT_EQ(reader.count(), 4);

    ASSERT_TRUE(comm.WriteLater(frame.left(1), paMark, 0));
    ASSERT_TRUE(comm.WriteLater(frame.mid(1), paSpace, 30));
    ASSERT_TRUE(readerGets(reader, 5));
    EXPECT_FALSE(comm.TakeBackLaterWrite(2));
    ASSERT_TRUE(readerGets(reader, 8));
    EXPECT_EQ(reader.parities(), "MSSSMSSS");
    EXPECT_FALSE(comm.WritePending());
}

// The port says its later bytes are gone by the time the other end can have the last of
// them, even when its thread is held right after writing it: an answer read at once
// then counts as coming after them.
TEST(VaCommParity, LaterBytesAreNotPendingOnceTheOtherEndHasThem)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    comm.SetMonitorEvents({ceRxChar});
    comm.SetDirectWrite(true);
    comm.Open();
    HeldWrites held(pty.slavePath, 50);
    ASSERT_TRUE(held.armed());

    const QByteArray frame = hexBytes("00 02 80 71");
    ASSERT_TRUE(comm.WriteLater(frame.left(1), paMark, 0));
    ASSERT_TRUE(comm.WriteLater(frame.mid(1), paSpace, 2));
    ASSERT_EQ(pty.receive(2000, 4), frame);
    EXPECT_FALSE(comm.WritePending());
}

// The code byte goes, and the rest is queued while its write still holds the thread; the
// thread then reads its timer late. The rest's own expiry, armed meanwhile, is not
// taken for the code byte's: the rest goes out at its time.
TEST(VaCommParity, ARestQueuedDuringTheCodeBytesWriteGoesEvenWhenTheTimerIsReadLate)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    comm.SetMonitorEvents({ceRxChar});
    comm.SetDirectWrite(true);
    comm.Open();
    HeldWrites held(pty.slavePath, 20);
    ASSERT_TRUE(held.armed());
    HeldTimerReads late(10);

    const QByteArray frame = hexBytes("00 02 80 71");
    ASSERT_TRUE(comm.WriteLater(frame.left(1), paMark, 0));
    QThread::msleep(5);  // the code byte's write is under way
    ASSERT_TRUE(comm.WriteLater(frame.mid(1), paSpace, 2));
    EXPECT_EQ(pty.receive(1000, 4), frame);
    EXPECT_FALSE(comm.WritePending());
}

// A parity change waits for the writer to hand over what is queued; the writer must
// never be waiting for the GUI thread meanwhile (its transmit-empty report included).
TEST(VaCommParity, ChangeRightAfterWritesDoesNotStall)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    int empties = 0;
    comm.OnTxEmpty = [&](TVaCustomComm*) { ++empties; };
    comm.Open();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(comm.WriteText("a"));
        QThread::msleep(10);  // the writer drains and reports transmit-empty
        ASSERT_TRUE(comm.WriteText("b"));
        comm.SetParity(i % 2 ? paSpace : paMark);
    }
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(pty.receive(2000, 10), QByteArray("ababababab"));
    EXPECT_TRUE(waitFor([&] { return empties >= 1; }));
}

TEST(VaCommParity, SameValueDoesNotTouchTheDevice)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetParity(paMark);
    comm.Open();
    termios t = pty.slaveSettings();
    EXPECT_TRUE((t.c_cflag & CMSPAR) && (t.c_cflag & PARODD));

    // Someone else clears CMSPAR; setting the parity the component already has must
    // not re-apply the settings, a new value must.
    t.c_cflag &= ~CMSPAR;
    ASSERT_EQ(tcsetattr(pty.master, TCSANOW, &t), 0);
    comm.SetParity(paMark);
    EXPECT_FALSE(pty.slaveSettings().c_cflag & CMSPAR);
    comm.SetParity(paSpace);
    t = pty.slaveSettings();
    EXPECT_TRUE((t.c_cflag & CMSPAR) && !(t.c_cflag & PARODD));
    // A speed without a Bxxx constant reaches the driver too.
    comm.SetBaudrate(br14400);
    EXPECT_EQ(comm.UserBaudrate(), 0);
    comm.SetUserBaudrate(0);  // unchanged: nothing happens
    EXPECT_EQ(comm.Baudrate(), br14400);
    comm.SetUserBaudrate(7);  // switches to the user speed, applied at once
    EXPECT_EQ(comm.Baudrate(), brUser);
    // 4 data bits cannot be had on a tty; the value stays stored, the device unchanged.
    EXPECT_EQ(errorOf([&] { comm.SetDatabits(db4); }), QStringLiteral("Error writing dcb (22), Invalid argument"));
    EXPECT_EQ(comm.Databits(), db4);
    EXPECT_EQ(pty.slaveSettings().c_cflag & CSIZE, tcflag_t(CS8));
}

// The termios block for each parity and the other line settings.
TEST(VaCommParity, TermiosPlanOfTheLineSettings)
{
    struct Case {
        TVaParity parity;
        tcflag_t bits;  // of PARENB | PARODD | CMSPAR
    } cases[] = {
        {paNone, 0},
        {paOdd, PARENB | PARODD},
        {paEven, PARENB},
        {paMark, PARENB | CMSPAR | PARODD},
        {paSpace, PARENB | CMSPAR},
    };
    for (const Case& c : cases) {
        TVaLineSettings s;
        s.parity = c.parity;
        TVaTermiosPlan plan;
        ASSERT_TRUE(buildTermiosPlan(s, plan));
        EXPECT_EQ(plan.tio.c_cflag & (PARENB | PARODD | CMSPAR), c.bits) << c.parity;
        EXPECT_FALSE(plan.tio.c_iflag & INPCK) << "receiver parity check off by default";
        EXPECT_FALSE(plan.tio.c_lflag & (ICANON | ECHO | ISIG));
        // A break is counted by the driver and reported as a break, never as a 0x00 byte.
        EXPECT_TRUE(plan.tio.c_iflag & IGNBRK) << "a break puts no byte into the reply";
        EXPECT_FALSE(plan.tio.c_iflag & BRKINT) << "a break raises no signal";
    }

    TVaLineSettings s;
    s.speed = 4800;
    s.databits = db7;
    s.stopbits = sb2;
    s.options = {coParityCheck};
    s.flow.SetXonXoffOut(true);
    s.flow.SetControlRts(rtsHandshake);
    s.flow.SetControlDtr(dtrDisabled);
    TVaTermiosPlan plan;
    ASSERT_TRUE(buildTermiosPlan(s, plan));
    EXPECT_EQ(plan.tio.c_cflag & CSIZE, tcflag_t(CS7));
    EXPECT_TRUE(plan.tio.c_cflag & CSTOPB);
    EXPECT_TRUE(plan.tio.c_cflag & CRTSCTS);
    EXPECT_TRUE(plan.tio.c_iflag & IXON);
    EXPECT_TRUE(plan.tio.c_iflag & INPCK);
    EXPECT_EQ(cfgetospeed(&plan.tio), speed_t(B4800));
    EXPECT_FALSE(plan.customSpeed);
    EXPECT_EQ(plan.dropLines, TIOCM_DTR);
    EXPECT_EQ(plan.raiseLines, TIOCM_RTS);

    s.speed = 56000;
    ASSERT_TRUE(buildTermiosPlan(s, plan));
    EXPECT_TRUE(plan.customSpeed);
    s.speed = 0;  // a user speed never set: refused rather than hanging up the line
    EXPECT_FALSE(buildTermiosPlan(s, plan));
}

// A pseudo-terminal keeps mark or space parity across a close; opening it again with
// the same parity must still work (the meter link reconnects this way).
TEST(VaCommParity, ReopenWithTheSameMarkOrSpaceParity)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    for (TVaParity parity : {paMark, paSpace}) {
        comm.SetParity(parity);
        for (int round = 0; round < 3; ++round) {
            EXPECT_NO_THROW(comm.Open()) << "parity " << parity << " round " << round;
            comm.Close();
        }
    }
}
