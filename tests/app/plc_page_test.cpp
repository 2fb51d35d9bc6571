// The "Plc-модем" page in the window: the three write commands queue the preamble and
// their request, EditNumb takes whole numbers 0..16777215 only, and route replies fill
// the rows of ListRoute.
#include "page_drivers.h"
#include "link/frame.h"
#include "test_support.h"
#include "window_fixture.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include "window_driver.h"

namespace {

// Connected as far as the engine is concerned, with no port: the queue stays as built.
struct PlcWindow : WindowFixture {
    // Members are built in declaration order, so w is started before d wraps it; each PlcWindow
    // gets a window of its own.
    std::unique_ptr<TFormMain> w = start();
    const WindowDriver d{*w};

    PlcWindow()
    {
        // Disconnect enabled, the session marked connected and Connect disabled make the window
        // look connected. WritesWhileDisconnectedQueueNothing checks that without this state the
        // three buttons queue nothing.
        d.action("ActionDisconnect")->setEnabled(true);
        w->session().setConnected(true);
        d.action("ActionConnect")->setEnabled(false);
    }
    // The tests index the result: 0 to 2 are the preamble, 3 is the command's own request.
    QList<QByteArray> queued() const { return w->session().engine().commands().frames(); }
    std::string row(int r) const
    {
        // Joins the three cells of row r with '|', so a cell with no text shows as nothing between
        // bars, as in "0||". Every cell of ListRoute must already hold an item for item() to be
        // dereferenced.
        return (plcPage(*w).ListRoute->item(r, 0)->text() + u'|' + plcPage(*w).ListRoute->item(r, 1)->text() + u'|' +
                plcPage(*w).ListRoute->item(r, 2)->text())
            .toStdString();
    }
    // buildRequest wraps the hex bytes in an FnReadRoute frame, and the engine's dispatcher hands
    // it to the page's reply handler as if it had arrived from the modem.
    void routeReply(const char* payload) { w->session().engine().dispatch.dispatch(FnReadRoute, buildRequest(FnReadRoute, hexBytes(payload))); }
};

// The preamble every write opens with: number, counters, access password as zeros.
void expectPreamble(const QList<QByteArray>& frames)
{
    // Three preamble frames plus the request of the button that was clicked.
    ASSERT_EQ(frames.size(), 4);
    // Only the leading bytes of each preamble frame are compared; the loop below checks that each
    // whole frame, including its tail, passes CheckCrc.
    EXPECT_EQ(hexText(frames[0].left(2)).toStdString(), "01 02");
    EXPECT_EQ(hexText(frames[1].left(2)).toStdString(), "11 02");
    EXPECT_EQ(hexText(frames[2].left(8)).toStdString(), "14 08 00 00 00 00 00 00");
    for (const QByteArray& frame : frames)
        EXPECT_TRUE(CheckCrc(frame)) << hexText(frame).toStdString();
}

} // namespace

TEST(PlcPage, WriteAddressQueuesPreambleThenGroupAndAddress)
{
    PlcWindow p;
    plcPage(*p.w).SpinGroup->setValue(12);
    plcPage(*p.w).SpinAddress->setValue(34);
    plcPage(*p.w).BtnWriteAddress->click();
    const auto frames = p.queued();
    expectPreamble(frames);
    // chopped(2) drops the two CRC bytes at the end. The group 12 and address 34 appear as 0C and
    // 22.
    EXPECT_EQ(hexText(frames[3].chopped(2)).toStdString(), "0B 04 0C 22");
    // Outside the settings write: nothing to log, no write in progress.
    EXPECT_FALSE(p.w->session().engine().writeInProgress());
}

TEST(PlcPage, WriteAndDeleteRoute)
{
    const struct {
        const char* name;
        int route, repeater;
        const char* number;
        bool remove;
        const char* request;
    } cases[] = {
        {"write", 2, 7, "70000", false, "21 07 02 07 70 11 01"},
        {"largest number", 0, 255, "16777215", false, "21 07 00 FF FF FF FF"},
        {"not a number writes 0", 2, 7, "abc", false, "21 07 02 07 00 00 00"},
        {"empty writes 0", 1, 9, "", false, "21 07 01 09 00 00 00"},
        {"delete", 3, 7, "70000", true, "21 03 03"},
    };
    // A fresh window for each case, so frames from an earlier case cannot push the count past
    // four.
    for (const auto& c : cases) {
        PlcWindow p;
        plcPage(*p.w).SpinRoute->setValue(c.route);
        plcPage(*p.w).SpinAddr->setValue(c.repeater);
        plcPage(*p.w).EditNumb->setText(QString::fromLatin1(c.number));  // set by code: no validator
        (c.remove ? plcPage(*p.w).ButtonDelRoute : plcPage(*p.w).BtnWriteRoute)->click();
        const auto frames = p.queued();
        SCOPED_TRACE(c.name);
        expectPreamble(frames);
        // value(3) gives an empty array instead of failing when fewer frames were queued. The
        // failed ASSERT ends only expectPreamble, not this loop. 70000 is 0x011170 and is sent low
        // byte first as "70 11 01"; the delete request carries only the route.
        EXPECT_EQ(hexText(frames.value(3).chopped(2)).toStdString(), c.request);
    }
}

TEST(PlcPage, WritesWhileDisconnectedQueueNothing)
{
    // A plain fixture, so the session is never marked connected.
    WindowFixture f;
    auto w = f.start();
    ASSERT_FALSE(WindowDriver(*w).action("ActionDisconnect")->isEnabled());
    plcPage(*w).BtnWriteAddress->click();
    plcPage(*w).BtnWriteRoute->click();
    plcPage(*w).ButtonDelRoute->click();
    EXPECT_TRUE(w->session().engine().commands().isEmpty());
}

TEST(PlcPage, EditNumbTakesWholeNumbersUpTo24Bits)
{
    PlcWindow p;
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"70000", "70000"},       {"-5", "5"},           {"16777215", "16777215"}, {"16777216", "1677721"},
        {"123456789", "12345678"}, {"1a2 3", "123"},     {"+7", "7"},              {"1.5e3", "153"},
    };
    for (const auto& c : cases) {
        // The same window serves every case, so the field is emptied first.
        plcPage(*p.w).EditNumb->clear();
        // keyClicks types one key at a time through the field's validator, so each rejected key is
        // dropped. The '-' of "-5" goes, the last 6 of "16777216" goes because 16777216 exceeds
        // 16777215, and "1.5e3" keeps only "153".
        QTest::keyClicks(plcPage(*p.w).EditNumb, QString::fromUtf8(c.typed));
        EXPECT_EQ(plcPage(*p.w).EditNumb->text().toStdString(), c.shown) << c.typed;
    }
}

TEST(PlcPage, RouteRepliesFillTheirRow)
{
    PlcWindow p;
    // The route index 1 comes first, then repeater 7, then the number 70000, low byte first.
    p.routeReply("01 07 70 11 01");
    EXPECT_EQ(p.row(1), "1|7|70000");
    p.routeReply("03 FF FF FF FF");
    EXPECT_EQ(p.row(3), "3|255|16777215");
    // Row 0 got no reply: its index cell is filled, the other two are empty.
    EXPECT_EQ(p.row(0), "0||");

    // L = 3: the route is not set and its cells are emptied.
    p.routeReply("01");
    EXPECT_EQ(p.row(1), "1||");
    // The short reply for route 1 leaves row 3 as it was.
    EXPECT_EQ(p.row(3), "3|255|16777215");
}

TEST(PlcPage, RouteReplyWithAnIndexOutsideTheListChangesNoRow)
{
    PlcWindow p;
    for (int r = 0; r < 4; ++r)
        p.routeReply(QByteArray::number(r).prepend("0").append(" 05 01 00 00").constData());
    logPage(*p.w).CheckBox_Terminal->setChecked(true);
    logPage(*p.w).Memo_Terminal->clear();

    // Index 4 is one past the four rows, and "FF" is far past them. Each reply logs one warning
    // line, which gives the two lines checked below.
    p.routeReply("04 07 70 11 01");
    p.routeReply("FF");
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(p.row(r), std::to_string(r) + "|5|1");
    EXPECT_EQ(logPage(*p.w).Memo_Terminal->toPlainText(),
              QStringLiteral("Некорректный номер маршрута\nНекорректный номер маршрута"));

    // With the log switched off the warning goes nowhere.
    logPage(*p.w).CheckBox_Terminal->setChecked(false);
    logPage(*p.w).Memo_Terminal->clear();
    p.routeReply("04 07 70 11 01");
    EXPECT_TRUE(logPage(*p.w).Memo_Terminal->toPlainText().isEmpty());
}
