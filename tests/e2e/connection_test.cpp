/*
 * End-to-end tests that start the real main window, connect it to the virtual meter and check what
 * the user sees and what reaches the meter. The tests cover locking the port controls while
 * connected, the order of poll requests for three-tariff and one-tariff meters, and unlocking and
 * clearing on disconnect. They also cover the error shown when the port is missing, and recovery
 * from silence and stray bytes. Each test builds its own E2eFixture, so every test gets a fresh
 * meter, configuration and window.
 */
#include "e2e_fixture.h"
#include "link/exchange_engine.h"
#include "link/frame.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QLabel>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Reads the function code, which is the first byte of a request. It assumes the frame is not
// empty.
std::uint8_t code(const QByteArray& frame) { return static_cast<std::uint8_t>(frame[0]); }

} // namespace

TEST(Connection, PortListNamesTheConfiguredLinkAndLocksWhileConnected)
{
    E2eFixture f;
    TFormMain& w = f.start();
    const WindowDriver d{w};
    EXPECT_EQ(d.combo("ComboPort")->currentText(), "COM1");
    // The fixture's configuration maps COM1 to the link path, so the combo shows the name and
    // keeps the path as the tooltip.
    EXPECT_EQ(d.combo("ComboPort")->itemData(d.combo("ComboPort")->currentIndex(), Qt::ToolTipRole).toString(), f.linkPath());
    d.action("ActionConnect")->trigger();
    // A pseudo-terminal has no DSR line; the first reply clears the warning.
    EXPECT_EQ(d.statusPanel("StatusBar1Panel1")->text(), "DSR не установлен");
    EXPECT_FALSE(d.action("ActionConnect")->isEnabled());
    // Both the port and the baud selectors must refuse changes while the link is open.
    for (QWidget* control : {static_cast<QWidget*>(d.combo("ComboPort")), static_cast<QWidget*>(d.combo("ComboBaud"))})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_FALSE(d.menu("NPort")->isEnabled());
    EXPECT_FALSE(d.menu("NBaud")->isEnabled());
    // This waits on the engine's own sent-frame counter, so the check follows the window's side of
    // the link rather than the meter's.
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return w.session().engine().framesSent() > 2; }));
    EXPECT_TRUE(d.statusPanel("StatusBar1Panel1")->text().isEmpty());
}

TEST(Connection, ThreeTariffMeterIsPolledInTheFourteenStepOrder)
{
    E2eFixture f;
    f.start();
    ASSERT_TRUE(f.connect());
    // connect() has already cleared and waited for one frame, so at least 18 requests are present
    // after this.
    ASSERT_TRUE(f.pollFrames(17));
    const QList<QByteArray> frames = f.meter.receivedFrames();
    EXPECT_EQ(frames[0], buildRequest(FnIdentification));
    EXPECT_EQ(frames[1], buildRequest(FnIdentification));
    // The poll cycle has 14 steps, so it wraps. For example, i = 14 expects frames[15] to be step
    // 0 again. Because frames[1] is checked both here and above, step 0 must be the identification
    // request.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(frames[1 + i], pollRequest(i % 14)) << "request " << 1 + i;
    // Every function code left with mark parity, every other byte with space parity.
    const QList<ReceivedByte> bytes = f.meter.receivedBytes();
    int frameStarts = 0;
    for (const ReceivedByte& b : bytes)
        frameStarts += b.mark;
    // Each received frame contributes one mark-parity byte, so 17 is a lower bound and not an
    // exact count.
    EXPECT_GE(frameStarts, 17);
    // connect() cleared the received bytes first, so the first byte is the start of a frame.
    EXPECT_TRUE(bytes.first().mark);
}

TEST(Connection, OneTariffMeterIsOnlyAskedForItsIdentification)
{
    E2eFixture f(oneTariffMeterState());
    f.start();
    ASSERT_TRUE(f.connect());
    // Six frames give the poll cycle enough turns to show that no other request is sent.
    ASSERT_TRUE(f.pollFrames(6));
    for (const QByteArray& frame : f.meter.receivedFrames())
        EXPECT_EQ(code(frame), FnIdentification);
}

TEST(Connection, DisconnectUnlocksClearsAndConnectWorksAgain)
{
    E2eFixture f;
    TFormMain& w = f.start();
    const WindowDriver d{w};
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(f.pollFrames(10));
    // Letting the counter pass five before disconnecting makes the restart check at the end
    // meaningful.
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return w.session().engine().framesSent() > 5; }));
    d.action("ActionDisconnect")->trigger();
    EXPECT_TRUE(d.action("ActionConnect")->isEnabled());
    EXPECT_FALSE(d.action("ActionDisconnect")->isEnabled());
    EXPECT_FALSE(d.action("ActionSetting")->isEnabled());
    EXPECT_TRUE(d.combo("ComboPort")->isEnabled());
    EXPECT_TRUE(d.menu("NBaud")->isEnabled());
    // Disconnecting also drops any queued commands and clears what the setup page showed.
    EXPECT_TRUE(w.session().engine().commands().isEmpty());
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 0);
    EXPECT_TRUE(setupPage(w).LabeledVersion->text().isEmpty());
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    const auto before = f.meter.receivedFrames().size();
    // The predicate never holds, so this just runs the event loop for 300 ms.
    E2eFixture::waitUntil([] { return false; }, 300);
    EXPECT_EQ(f.meter.receivedFrames().size(), before);  // nothing is sent while disconnected

    ASSERT_TRUE(f.connect());
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    ASSERT_TRUE(f.pollFrames(3));
    const QList<QByteArray> frames = f.meter.receivedFrames();
    EXPECT_EQ(frames[0], buildRequest(FnIdentification));
    EXPECT_EQ(frames[1], buildRequest(FnIdentification));
    // A tolerance of one frame allows for the two counters being read at slightly different
    // moments.
    EXPECT_NEAR(w.session().engine().framesSent(), frames.size(), 1);  // the counter restarted at the connect
}

TEST(Connection, OpeningAMissingPortSaysSo)
{
    E2eFixture f;
    TFormMain& w = f.start();
    const WindowDriver d{w};
    // Stopping the meter before connecting leaves COM1 configured without a live port behind it.
    f.meter.stop();
    d.action("ActionConnect")->trigger();
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, "Ошибка");
    const QString text = f.presenter.boxes[0].text;
    // The first line of the message names the port. Later lines carry the path and the advice.
    EXPECT_EQ(text.section(u'\n', 0, 0), "Ошибка открытия порта COM1");
    EXPECT_TRUE(text.contains(f.linkPath())) << text.toStdString();
    EXPECT_TRUE(text.contains("Проверьте, что адаптер порта подключен")) << text.toStdString();
    // A failed open leaves the window ready to try again.
    EXPECT_TRUE(d.action("ActionConnect")->isEnabled());
}

TEST(Connection, ProgramSurvivesSilenceGarbageAndAVanishingMeter)
{
    E2eFixture f;
    TFormMain& w = f.start();
    const WindowDriver d{w};
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(f.pollFrames(3));

    MeterFault silence = faultOf(FaultKind::Silence);
    silence.count = 7;
    f.meter.injectFault(silence);
    // Seven unanswered requests push the timeout count past five. While that happens, the settings
    // write stays disabled.
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return w.session().engine().timeoutCount() > 5; }));
    EXPECT_FALSE(d.action("ActionSetting")->isEnabled());
    // After the meter answers again, the count returns to zero and the settings write is
    // re-enabled.
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return w.session().engine().timeoutCount() == 0; }));
    EXPECT_TRUE(d.action("ActionSetting")->isEnabled());

    MeterFault garbage = faultOf(FaultKind::StrayBytes);
    garbage.count = 3;
    garbage.strayBytes = QByteArray("\x55\xAA\x00\x13", 4);
    f.meter.injectFault(garbage);
    // Polling goes on past the three bursts of stray bytes without dropping the connection.
    ASSERT_TRUE(f.pollFrames(8));
    EXPECT_TRUE(d.action("ActionDisconnect")->isEnabled());

    // Neither silence nor garbage raises a message box.
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    f.meter.stop();  // the meter's side of the line vanishes: the port is lost
    // The loss is detected without user action, within three seconds.
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return d.action("ActionConnect")->isEnabled(); }, 3000));
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_TRUE(f.presenter.boxes[0].text.startsWith("Связь со счетчиком потеряна"));
    // Disconnecting after the loss adds no second box.
    d.action("ActionDisconnect")->trigger();  // nothing left to close
    EXPECT_TRUE(d.action("ActionConnect")->isEnabled());
    EXPECT_EQ(f.presenter.boxes.size(), 1);
}
