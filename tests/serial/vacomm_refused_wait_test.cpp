// The port under a system that refuses its waits, as sandboxes and container profiles
// refuse system calls they do not know (EPERM). Each case runs in a process of its own
// (a death test's child): the refusal cannot be taken back.
#include "pty_fixture.h"
#include "refused_calls.h"
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// A frame of the meter's shape: code, length byte, then that many bytes.
int bytesBeforeWholeFrame(const QByteArray& frame)
{
    if (frame.size() < 2)
        return int(2 - frame.size());
    return static_cast<std::uint8_t>(frame[1]) + 2 - int(frame.size());
}

bool failed(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return false;
}

// The waits to the microsecond refused: the port waits in milliseconds. A request's
// pieces go out at their time, and a reply paced at the line's speed (the thread rests
// meanwhile) is handed over whole.
bool aRequestAndItsPacedReplyWithoutTheFineWait()
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.SetBaudrate(br4800);
    comm.SetDirectWrite(true);
    QByteArray received;
    comm.OnRxChar = [&](TVaCustomComm* sender, int) { received += sender->ReadText(); };
    comm.Open();
    if (!comm.WriteLater("\x11", paMark, 5) || !comm.WriteLater(QByteArray::fromHex("0000"), paSpace, 10))
        return failed("the request was not taken");
    if (pty.receive(2000, 3) != QByteArray::fromHex("110000"))
        return failed("the request did not go out");
    comm.SetRxFrameRule(bytesBeforeWholeFrame);
    const QByteArray reply = QByteArray::fromHex("1107") + QByteArray(7, 'r');
    std::thread meter([&] {
        for (char byte : reply) {
            std::this_thread::sleep_for(std::chrono::microseconds(2292));
            pty.send(QByteArray(1, byte));
        }
    });
    const bool whole = waitFor([&] { return received.size() == reply.size(); });
    meter.join();
    if (!whole || received != reply)
        return failed("the reply was not handed over whole");
    // Several rests in a row.
    pty.send(reply.left(3));
    pty.send(reply.mid(3));
    return waitFor([&] { return received.size() == 2 * reply.size(); }) || failed("the second reply was lost");
}

// Every wait refused: the port can watch nothing, and says so as a device that went
// away does (an I/O error, the device lost), once.
bool everyWaitRefusedIsALostPort()
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    QList<int> errors;
    comm.OnError = [&](TVaCustomComm*, int e) { errors << e; };
    comm.Open();
    if (!waitFor([&] { return !errors.isEmpty(); }))
        return failed("no error reported");
    QTest::qWait(100);
    if (errors.size() != 1 || !(errors[0] & VaCe::IoError) || !comm.DeviceLost())
        return failed("not reported once as a lost device");
    comm.Close();
    return !comm.Active() || failed("the port did not close");
}

}  // namespace

TEST(VaCommRefusedWait, TheFineWaitRefusedTheRestsWaitInMilliseconds)
{
    if (!canRefuseSystemCalls())
        GTEST_SKIP() << "this kernel cannot refuse system calls";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(refuseSystemCalls({SYS_epoll_pwait2}, EPERM) && aRequestAndItsPacedReplyWithoutTheFineWait() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(VaCommRefusedWait, EveryWaitRefusedIsALostPort)
{
    if (!canRefuseSystemCalls())
        GTEST_SKIP() << "this kernel cannot refuse system calls";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(refuseSystemCalls({
#ifdef SYS_epoll_wait
                                                 SYS_epoll_wait,
#endif
                                                 SYS_epoll_pwait, SYS_epoll_pwait2},
                                             EPERM)
                                   && everyWaitRefusedIsALostPort()
                               ? 0
                               : 1),
                ::testing::ExitedWithCode(0), "");
}
