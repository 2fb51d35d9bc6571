// Opening, closing and the refusals of the serial component on a real pty.
#include "pty_fixture.h"
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

namespace {

// "Can't open specified device COM5 (Error N, text)" with text the system's text for N.
void expectHeldText(const QString& text)
{
    static const QRegularExpression held(QStringLiteral("^Can't open specified device COM5 \\(Error (\\d+), (.+)\\)$"));
    const auto m = held.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_EQ(m.captured(2), QString::fromLocal8Bit(strerror(m.captured(1).toInt())));
}

}  // namespace

TEST(VaCommOpen, DefaultsOfTheComponent)
{
    TVaComm comm;
    EXPECT_FALSE(comm.Active());
    EXPECT_EQ(comm.Baudrate(), br1200);
    EXPECT_EQ(comm.Parity(), paNone);
    EXPECT_EQ(comm.Databits(), db8);
    EXPECT_EQ(comm.Stopbits(), sb1);
    EXPECT_EQ(comm.PortNum(), 0);
    EXPECT_EQ(comm.DeviceName(), QStringLiteral("COM%d"));
    EXPECT_TRUE(comm.MonitorEvents() == (TVaCommEvents{ceError, ceRxChar, ceTxEmpty}));
    EXPECT_EQ(comm.Buffers().ReadSize(), 4096);
    EXPECT_EQ(comm.Buffers().WriteSize(), 2048);
    EXPECT_EQ(comm.Buffers().ReadTimeout(), 1000);
    EXPECT_EQ(comm.Buffers().WriteTimeout(), 1000);
    EXPECT_EQ(comm.EventChars().XonChar(), 17);
    EXPECT_EQ(comm.EventChars().XoffChar(), 19);
    EXPECT_EQ(comm.FlowControl().ControlDtr(), dtrDisabled);
    EXPECT_EQ(comm.EventPriority(), tpNormal);
    EXPECT_EQ(comm.WritePriority(), tpHighest);
    EXPECT_TRUE(comm.UpdateDCB());
    EXPECT_FALSE(comm.DirectWrite());
    EXPECT_EQ(eventMaskOf({ceBreak, ceRxChar}, false), 0x41u);
    EXPECT_EQ(eventMaskOf(comm.MonitorEvents(), false), 0x81u);
    EXPECT_EQ(eventMaskOf(comm.MonitorEvents(), true), 0x85u);
}

TEST(VaCommOpen, NamesFromDeviceNameAndPortNum)
{
    EXPECT_EQ(formatPortName(QStringLiteral("COM%d"), 3), QStringLiteral("COM3"));
    EXPECT_EQ(formatPortName(QStringLiteral("Com%d"), 12), QStringLiteral("Com12"));
    // A device name is not a printf format: other conversions stay as written.
    EXPECT_EQ(formatPortName(QStringLiteral("%s%d%d%%"), 7), QStringLiteral("%s7%d%"));
}

TEST(VaCommOpen, OpenCloseReopenWithEvents)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    QStringList log;
    comm.OnOpen = [&](TVaCustomComm* s) { log << (s == &comm ? "open" : "?"); };
    comm.OnClose = [&](TVaCustomComm*) { log << "close"; };

    comm.Close();  // closed: nothing, no OnClose
    for (int round = 0; round < 3; ++round) {
        comm.Open();
        ASSERT_TRUE(comm.Active());
        EXPECT_EQ(comm.DevicePath(), pty.slavePath);
        ASSERT_TRUE(comm.WriteText("ping"));
        EXPECT_EQ(pty.receive(2000, 4), QByteArray("ping"));
        comm.Close();
        EXPECT_FALSE(comm.Active());
    }
    comm.Close();
    EXPECT_EQ(log, QStringList({"open", "close", "open", "close", "open", "close"}));
}

TEST(VaCommOpen, RefusalsAndErrorTexts)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);

    // No device behind the name: the name is in the text, the error number is not.
    comm.SetPortNum(6);
    EXPECT_EQ(errorOf([&] { comm.Open(); }), QStringLiteral("Specified device not found (COM6)."));
    EXPECT_FALSE(comm.Active());
    comm.SetDeviceName(QStringLiteral("/nonexistent/tty%d"));
    EXPECT_EQ(errorOf([&] { comm.Open(); }), QStringLiteral("Specified device not found (/nonexistent/tty6)."));
    comm.SetDeviceName(QStringLiteral("COM%d"));

    comm.SetPortNum(5);
    comm.Open();
    const QString refused = QStringLiteral("Can't perform this operation while port is open");
    EXPECT_EQ(errorOf([&] { comm.Open(); }), refused);
    EXPECT_EQ(errorOf([&] { comm.SetPortNum(7); }), refused);
    EXPECT_EQ(comm.PortNum(), 5);
    EXPECT_EQ(errorOf([&] { comm.SetDeviceName("Com%d"); }), refused);
    EXPECT_EQ(errorOf([&] { comm.SetMonitorEvents({}); }), refused);
    EXPECT_EQ(errorOf([&] { comm.SetDirectWrite(true); }), refused);
    EXPECT_EQ(errorOf([&] { comm.Buffers().SetWriteSize(10); }), refused);
    // Time-outs are read at each use and may change while open.
    EXPECT_EQ(errorOf([&] { comm.Buffers().SetReadTimeout(50); }), QString());

    // The open port is untouched by the refused calls.
    ASSERT_TRUE(comm.Active());
    ASSERT_TRUE(comm.WriteText("ok"));
    EXPECT_EQ(pty.receive(2000, 2), QByteArray("ok"));

    // A second opener in this process is kept out.
    TVaComm second;
    attach(second, pty);
    expectHeldText(errorOf([&] { second.Open(); }));
    EXPECT_FALSE(second.Active());
    comm.Close();
    second.Open();
    EXPECT_TRUE(second.Active());
}

TEST(VaCommOpen, ClosedPortWritesAndReadsNothing)
{
    TVaComm comm;
    EXPECT_FALSE(comm.WriteText("abc"));
    EXPECT_FALSE(comm.WriteChar('\0'));
    EXPECT_EQ(comm.WriteBuf("abc", 3), 0);
    EXPECT_TRUE(comm.ReadText().isEmpty());
    EXPECT_EQ(comm.ReadCount(), 0);
    EXPECT_FALSE(comm.GetModemState(2));
    comm.SetParity(paMark);  // stored, applied at the next open
    EXPECT_EQ(comm.Parity(), paMark);
}

TEST(VaCommOpen, ExclusiveAgainstAnotherProcess)
{
    Pty pty;
    const QByteArray path = pty.slavePath.toLocal8Bit();
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);

    // The other process holds the device: our open is refused.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t w = ::write(toParent[1], &held, 1);
        char go;
        [[maybe_unused]] ssize_t r = ::read(toChild[0], &go, 1);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    TVaComm comm;
    attach(comm, pty);
    expectHeldText(errorOf([&] { comm.Open(); }));
    EXPECT_FALSE(comm.Active());
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);

    // We hold it: the other process cannot take it.
    comm.Open();
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
    }
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process got the device";
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST(VaCommOpen, ModemStateOfAPtyIsOff)
{
    Pty pty;
    TVaComm comm;
    attach(comm, pty);
    comm.FlowControl().SetControlRts(rtsEnabled);  // a pty has no lines: not a failure
    comm.Open();
    for (int line = 1; line <= 4; ++line)
        EXPECT_FALSE(comm.GetModemState(line)) << line;
}

// The exclusive flag belongs to the terminal: left set at close, it keeps every
// program not running as root out of the port, the next open of this one included.
// Root gets past the flag, so the flag is asked for, and the port opened as nobody.
TEST(VaCommOpen, AClosedPortOpensAgainForAnUnprivilegedUser)
{
    for (const bool scanner : {false, true}) {
        Pty pty;
        TVaComm comm;
        attach(comm, pty);
        if (scanner) {  // the scanner port's line settings
            comm.SetBaudrate(br9600);
            comm.SetParity(paNone);
        }
        comm.Open();
        comm.Close();
        const QByteArray path = pty.slavePath.toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        int exclusive = -1;
        ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
        ::close(fd);
        EXPECT_EQ(exclusive, 0) << (scanner ? "scanner" : "meter");

        constexpr uid_t Nobody = 65534;
        const bool root = ::geteuid() == 0;
        if (root)
            ASSERT_EQ(::chown(path.constData(), Nobody, gid_t(-1)), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                _exit(100);
            const int again = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            _exit(again >= 0 ? 0 : errno);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << (scanner ? "scanner" : "meter") << ": "
                                          << strerror(WEXITSTATUS(status));
    }
}
