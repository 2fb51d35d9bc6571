// The virtual meter on a real pseudo-terminal, driven by a client that switches parity
// the way the workstation does.
#include "pty_client.h"
#include "sim_test_helpers.h"
#include "state_file.h"
#include "test_support.h"
#include "virtual_meter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;

class MeterLineTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are set up in declaration order, so dir exists before link is built from it. The
    // meter is destroyed first, before the directory is removed.
    QString link = dir.filePath(QStringLiteral("meter"));
    VirtualMeter meter;

    void SetUp() override
    {
        QString error;
        // An ASSERT in SetUp stops the test body from running if the meter cannot start.
        ASSERT_TRUE(meter.start(link, &error)) << error.toStdString();
    }
};

bool isValidReplyTo(const QByteArray& request, const QByteArray& reply)
{
    return validateReply(request, reply).outcome == ReplyOutcome::Valid;
}

TEST_F(MeterLineTest, PublishesTheSlaveAndAnswersAPollCycle)
{
    EXPECT_EQ(QFile::symLinkTarget(link), meter.slavePath());
    PtyClient client(link);
    ASSERT_TRUE(client.isOpen());
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnIdentification))), "00 07 05 01 12 80 04 17 4D");
    // Together with identification, that makes ten requests of 4 bytes; the route request adds one
    // data byte, for 5.
    for (const std::uint8_t code : {FnReadNumber, FnReadClock, FnReadCorrection, FnReadSchedule, FnReadPlcAddress,
                                    FnReadDisplay, FnReadReadings, FnReadCounters, FnReadBilling}) {
        const QByteArray request = buildRequest(code);
        const QByteArray reply = client.exchange(request);
        EXPECT_TRUE(isValidReplyTo(request, reply)) << int(code) << ": " << hexText(reply).toStdString();
    }
    const QByteArray route = buildRequest(FnReadRoute, hexBytes("00"));
    EXPECT_EQ(hexText(client.exchange(route)), "20 03 00 70 FA");

    // The meter saw the code with the address bit and the rest without.
    const QList<ReceivedByte> bytes = meter.receivedBytes();
    // 4*10 + 5 = 45 bytes received.
    ASSERT_EQ(bytes.size(), 4 * 10 + 5);
    for (int i = 0; i < bytes.size(); ++i) {
        // Within the first 40 bytes every fourth is a code byte; in the route request only byte 40
        // is.
        const bool first = i < 40 ? i % 4 == 0 : i == 40;
        EXPECT_EQ(bytes[i].mark, first) << "byte " << i;
    }
    EXPECT_EQ(meter.receivedFrames().size(), 11);
}

TEST_F(MeterLineTest, BytesWithoutTheAddressBitAreIgnored)
{
    PtyClient client(link);
    client.setMark(false);
    // These are valid request bytes, but sent in space parity, so the meter never starts a frame.
    client.write(hexBytes("00 02 80 71 FF 13 37"));  // a poll request, but in space parity
    EXPECT_TRUE(client.readFor(150).isEmpty());
    client.setMark(true);
    // In mark parity every byte starts a new frame, so none ever reaches its length.
    client.write(buildRequest(FnReadNumber));  // every byte a frame start: never complete
    EXPECT_TRUE(client.readFor(150).isEmpty());
    EXPECT_TRUE(meter.receivedFrames().isEmpty());

    // A normal exchange still works afterwards. The default factory number is 0.
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnReadNumber))), hexText(buildRequest(FnReadNumber, hexBytes("00 00 00"))));
}

TEST_F(MeterLineTest, AClientThatLeavesMidFrameOrUnreadIsFollowedByACleanLine)
{
    {
        PtyClient first(link);
        first.setMark(true);
        first.write(hexBytes("0F"));
        first.setMark(false);
        // This client leaves with the frame 0F 02 unfinished.
        first.write(hexBytes("02"));
    }
    std::this_thread::sleep_for(100ms);
    {
        PtyClient second(link);
        second.sendRequest(buildRequest(FnReadClock));  // answered, never read
        ASSERT_TRUE(meter.waitForFrames(1, 2000));
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(100ms);
    PtyClient third(link);
    ASSERT_TRUE(third.isOpen());
    // Neither the half frame nor the unread answer may reach the next client.
    EXPECT_TRUE(third.readFor(100).isEmpty()) << "bytes meant for an earlier client";
    const QByteArray request = buildRequest(FnReadPlcAddress);
    EXPECT_EQ(hexText(third.exchange(request)), hexText(buildRequest(FnReadPlcAddress, hexBytes("64 64"))));
    // The unfinished frame was never recorded; only the two complete requests were.
    EXPECT_EQ(meter.receivedFrames(), (QList<QByteArray>{buildRequest(FnReadClock), request}));
}

TEST_F(MeterLineTest, AnExclusiveOpenDoesNotOutliveItsClient)
{
    {
        PtyClient client(link);
        // This client sets the exclusive flag and then closes without clearing it.
        ASSERT_EQ(::ioctl(client.fd(), TIOCEXCL), 0);
    }
    std::this_thread::sleep_for(100ms);
    PtyClient next(link);
    ASSERT_TRUE(next.isOpen());
    int exclusive = -1;
    ASSERT_EQ(::ioctl(next.fd(), TIOCGEXCL, &exclusive), 0);
    // The next opener finds the flag cleared, so the flag does not survive its client.
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(next.exchange(buildRequest(FnReadDisplay)).size(), 5);
}

TEST_F(MeterLineTest, AnotherOpenerComingAndGoingLeavesTheClientAlone)
{
    PtyClient client(link);
    ASSERT_EQ(::ioctl(client.fd(), TIOCEXCL), 0);
    client.sendRequest(buildRequest(FnReadClock));
    ASSERT_TRUE(meter.waitForFrames(1, 2000));
    std::this_thread::sleep_for(50ms);
    {
        // A second opener gets past the flag only when running as root. Otherwise the test is
        // skipped.
        PtyClient scan(link);  // as root the exclusive flag does not keep it out
        if (!scan.isOpen())
            GTEST_SKIP() << "needs an opener allowed past the exclusive flag";
    }
    std::this_thread::sleep_for(50ms);
    int exclusive = -1;
    ASSERT_EQ(::ioctl(client.fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    // The pending 12-byte clock answer must survive the other opener closing.
    EXPECT_EQ(client.readReply().size(), 12) << "the answer waiting for the client was thrown away";
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User plus system CPU time in milliseconds. RUSAGE_SELF covers every thread of this process,
    // including those of the in-process meter.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

TEST_F(MeterLineTest, AnIdleMeterWithNobodyOnTheLineDoesNotSpin)
{
    {
        PtyClient client(link);
        client.exchange(buildRequest(FnIdentification));
    }
    std::this_thread::sleep_for(50ms);
    const double before = processCpuMs();
    std::this_thread::sleep_for(500ms);
    // Half a second of idling with no client must cost under 50 ms of CPU.
    EXPECT_LT(processCpuMs() - before, 50.0);
    PtyClient again(link);
    // The meter still answers a new client after idling.
    EXPECT_EQ(again.exchange(buildRequest(FnIdentification)).size(), 9);
}

TEST_F(MeterLineTest, InjectedFaultsReachTheLine)
{
    PtyClient client(link);
    MeterFault silence = faultOf(FaultKind::Silence);
    silence.count = 1;
    meter.injectFault(silence);
    EXPECT_TRUE(client.exchange(buildRequest(FnIdentification), 300).isEmpty());
    EXPECT_EQ(client.exchange(buildRequest(FnIdentification)).size(), 9);

    MeterFault refuse = faultOf(FaultKind::ErrorReply);
    refuse.functionCode = FnReadClock;
    refuse.errorCode = 5;
    meter.injectFault(refuse);
    // 0x84 is 0x80 OR the clock read's code, with error 5.
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnReadClock))), hexText(buildRequest(0x84, hexBytes("05"))));
    EXPECT_EQ(client.exchange(buildRequest(FnReadDisplay)).size(), 5);
    // The error fault has no count, so it stays until cleared.
    meter.clearFaults();

    MeterFault late = faultOf(FaultKind::LateReply);
    late.count = 1;
    late.delayMs = 300;
    meter.injectFault(late);
    const QByteArray request = buildRequest(FnReadBilling);
    client.sendRequest(request);
    // Nothing arrives within 200 ms, then a valid answer arrives within 500 ms more.
    EXPECT_TRUE(client.readFor(200).isEmpty()) << "answered before the program gives up";
    EXPECT_TRUE(isValidReplyTo(request, client.readReply(500)));

    MeterFault split = faultOf(FaultKind::SplitReply);
    split.count = 1;
    split.chunkSize = 4;
    split.gapMs = 100;
    meter.injectFault(split);
    client.sendRequest(buildRequest(FnReadReadings));
    EXPECT_EQ(client.readBatch(500).size(), 4);
    // The 28-byte answer arrives as seven chunks of 4; after the first, six more come 100 ms
    // apart.
    EXPECT_EQ(client.readFor(900).size(), 28 - 4);  // six more chunks, 100 ms apart
}

TEST_F(MeterLineTest, PacedAnswersTakeTheirTimeAtTheLineSpeed)
{
    meter.setPacing(true);
    PtyClient client(link, B1200);
    client.sendRequest(buildRequest(FnReadReadings));
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = client.readReply(2000);
    EXPECT_EQ(reply.size(), 28);
    // The first byte may go at once, so 27 byte times of 11 bits are counted: 297 000 / 1200 = 247
    // ms, less 20 ms of slack.
    EXPECT_GE(clock.elapsed(), 27 * 11 * 1000 / 1200 - 20);  // 28 bytes of 11 bits at 1200 baud
}

TEST_F(MeterLineTest, DumpHoldsWhatWasWrittenOverTheLine)
{
    MeterState start = defaultMeterState();
    start.factoryNumber = 0x030201;
    start.password = "pass12";
    meter.setState(start);

    PtyClient client(link);
    const QByteArray counters = client.exchange(buildRequest(FnReadCounters));
    const auto low = static_cast<std::uint16_t>(byteAt(counters, 2) | byteAt(counters, 3) << 8);
    // The meter's real password "pass12" is scrambled with its number and the counters' low word.
    const QByteArray password = scramblePassword("pass12", 0x030201, low);
    EXPECT_EQ(client.exchange(buildRequest(FnAccessPassword, password)).size(), 4);
    EXPECT_EQ(client.exchange(buildRequest(FnWriteDisplay, hexBytes("0C"))).size(), 4);
    EXPECT_EQ(client.exchange(buildRequest(FnWriteRoute, hexBytes("02 07 70 11 01"))).size(), 4);
    EXPECT_EQ(client.exchange(buildRequest(FnResetBilling)).size(), 4);

    const QString path = dir.filePath(QStringLiteral("dump.json"));
    ASSERT_TRUE(meter.dumpState(path));
    MeterState dumped;
    ASSERT_TRUE(loadMeterStateFile(path, dumped, QDateTime::currentDateTime()));
    EXPECT_EQ(dumped.display, 0x0C);
    // Data 02 07 70 11 01 writes route 2 as group 7 and the three bytes 0x011170 = 70000, low
    // first.
    EXPECT_EQ(dumped.routes[2], std::optional<PlcRoute>(PlcRoute{7, 70000}));
    // The billing reset must leave no billing readings in the dump.
    EXPECT_FALSE(dumped.billingReadings);
    EXPECT_EQ(dumped.factoryNumber, 0x030201u);
}

TEST(MeterLink, AnotherFileInTheWayIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("precious"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    VirtualMeter meter;
    QString error;
    // A regular file at the link path is refused, left as it was, and named in the error.
    EXPECT_FALSE(meter.start(path, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(QFileInfo(path).isSymLink());

    // An old link from an earlier run is taken over, and removed at stop.
    const QString link = dir.filePath(QStringLiteral("meter"));
    // A stale symlink is replaced with one to the slave, and removed again at stop.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    ASSERT_TRUE(meter.start(link, &error)) << error.toStdString();
    EXPECT_EQ(QFile::symLinkTarget(link), meter.slavePath());
    meter.stop();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

}  // namespace
