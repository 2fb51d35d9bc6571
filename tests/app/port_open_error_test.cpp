// What the operator is told when the meter port cannot be opened, for each reason.
#include "../serial/pty_fixture.h"
#include "serial/port_open_error.h"
#include "serial/vacomm.h"
#include "window_fixture.h"
#include <cerrno>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include "window_driver.h"

namespace {

struct AdviceCase {
    const char* name;
    const char* path;
    int err;
    DeviceNode node;
    QStringList expected;  // each must be in the text
};

class PortOpenAdvice : public testing::TestWithParam<AdviceCase> {};

TEST_P(PortOpenAdvice, NamesTheDeviceTheReasonAndTheRemedy)
{
    const AdviceCase& c = GetParam();
    const QString text = portOpenAdvice(QString::fromUtf8(c.path), c.err, "system text", c.node);
    for (const QString& part : c.expected)
        EXPECT_TRUE(text.contains(part)) << text.toStdString() << "\nmissing: " << part.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, PortOpenAdvice,
    testing::Values(
        AdviceCase{"GroupMember", "/dev/ttyUSB0", EACCES, {true, "dialout", true, "root"},
                   {"Устройство: /dev/ttyUSB0", "Причина: system text (ошибка 13)", "группу «dialout»",
                    "usermod -aG dialout", "войдите заново"}},
        AdviceCase{"OwnerOnly", "/dev/ttyS0", EACCES, {true, "root", false, "root"},
                   {"только владельцу «root»", "группы dialout", "войдите заново"}},
        AdviceCase{"Missing", "/dev/ttyUSB3", ENOENT, {}, {"Устройство: /dev/ttyUSB3", "адаптер"}},
        AdviceCase{"NoDeviceForTheName", "", ENOENT, {}, {"ни одно устройство", "адаптер"}},
        AdviceCase{"BusyExclusive", "/dev/ttyUSB0", EBUSY, {}, {"занят другой программой", "второй копией"}},
        AdviceCase{"BusyLocked", "/dev/ttyUSB0", EWOULDBLOCK, {}, {"занят другой программой"}},
        AdviceCase{"Other", "/dev/ttyUSB0", EIO, {}, {"Причина: system text (ошибка 5)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The main window with COM1 at `path`, connected once (through `around`, which runs
// the connect); the text of its box.
QString connectFailure(WindowFixture& f, const QString& path,
                       const std::function<void(const std::function<void()>&)>& around = {})
{
    f.writeConfig("Port=1\n[Ports]\nCOM1=" + path.toUtf8() + "\n");
    auto w = f.start();
    const WindowDriver d{*w};
    const auto connect = [&] { d.action("ActionConnect")->trigger(); };
    if (around)
        around(connect);
    else
        connect();
    EXPECT_TRUE(d.action("ActionConnect")->isEnabled());
    if (f.presenter.boxes.size() != 1)
        return QStringLiteral("boxes: %1").arg(f.presenter.boxes.size());
    EXPECT_EQ(f.presenter.boxes[0].caption, "Ошибка");
    const QString text = f.presenter.boxes[0].text;
    EXPECT_EQ(text.section(u'\n', 0, 0), "Ошибка открытия порта COM1");
    EXPECT_TRUE(text.contains(QStringLiteral("Устройство: ") + path)) << text.toStdString();
    return text;
}

// Runs file access on this thread as an unprivileged user (root's access override
// goes with it), so a permission failure can be seen when the tests run as root.
struct UnprivilegedFiles {
    uid_t before = ::geteuid();
    UnprivilegedFiles()
    {
        if (before == 0)
            ::setfsuid(65534);
    }
    ~UnprivilegedFiles()
    {
        if (before == 0)
            ::setfsuid(0);
    }
};

} // namespace

TEST(PortOpenWindow, MissingDeviceSaysCheckTheAdapter)
{
    WindowFixture f;
    const QString text = connectFailure(f, f.dir.filePath("ttyUSB9"));
    EXPECT_TRUE(text.contains("Проверьте, что адаптер порта подключен")) << text.toStdString();
}

TEST(PortOpenWindow, BusyPortSaysAnotherProgramHoldsIt)
{
    Pty pty;
    TVaComm other;  // the other program (or a second copy of this one)
    other.SetDeviceName(pty.slavePath);
    other.Open();
    WindowFixture f;
    const QString text = connectFailure(f, pty.slavePath);
    EXPECT_TRUE(text.contains("занят другой программой")) << text.toStdString();
}

TEST(PortOpenWindow, NoPermissionNamesTheDevicesGroup)
{
    WindowFixture f;
    const QString path = f.dir.filePath("ttyUSB0");
    {
        QFile node(path);
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    }
    // A node the group may use, as udev makes them: root's, or ours without our own rights.
    gid_t gid = ::getegid();
    if (::geteuid() == 0) {
        const group* dialout = ::getgrnam("dialout");
        gid = dialout ? dialout->gr_gid : 20;
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0660), 0);
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0060), 0);
    }
    const group* g = ::getgrgid(gid);
    const QString groupName = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);

    ASSERT_EQ(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755), 0);
    const QString text = connectFailure(f, path, [](const std::function<void()>& connect) {
        UnprivilegedFiles unprivileged;
        connect();
    });
    EXPECT_TRUE(text.contains(QStringLiteral("группу «%1»").arg(groupName))) << text.toStdString();
    EXPECT_TRUE(text.contains("войдите заново")) << text.toStdString();
}
