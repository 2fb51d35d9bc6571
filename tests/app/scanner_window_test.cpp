// The scanner port in the window, on pseudo-terminals standing for the scanner.
#include "page_drivers.h"
#include "../serial/pty_fixture.h"
#include "app/scan_text.h"
#include "app/scanner_port.h"
#include "serial/vacomm.h"
#include "window_fixture.h"
#include <termios.h>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// The scanner port's component, found by its name.
TVaComm& scannerComm(const TFormMain& w)
{
    return dynamic_cast<TVaComm&>(*w.findChild<QObject*>(QStringLiteral("VaComm2")));
}

// A window in production-database mode whose scanner (COM2) is a pseudo-terminal, with
// COM3 named in the configuration but without a device behind it.
struct ScannerWindow {
    Pty scanner;
    WindowFixture f;
    std::unique_ptr<TFormMain> w;

    explicit ScannerWindow(const QByteArray& extraConfig = "Scaner=2\n")
    {
        f.writeConfig("Sql=\n" + extraConfig + "[Ports]\nCOM2=" + scanner.slavePath.toUtf8() +
                      "\nCOM3=" + f.dir.filePath("no-such-adapter").toUtf8() + "\n" +
                      f.emptyProductionDatabase());
        w = f.start();
    }

    // Sends `bytes` as the scanner and waits until the window has taken them in.
    void scan(const QByteArray& bytes)
    {
        scanner.send(bytes);
        QTest::qWait(30);
        waitFor([&] { return scannerComm(*w).ReadCount() == 0; });
        QCoreApplication::processEvents();
    }
    // Puts a number in the field as the meter would, without an edit mark.
    void showNumber(int n)
    {
        setupPage(*w).SpinEdit_Number->setValue(n);
        setupPage(*w).marks().setMark(setupPage(*w).SpinEdit_Number, 0);
    }
    int mark() const { return setupPage(*w).marks().mark(setupPage(*w).SpinEdit_Number); }
};

} // namespace

TEST(ScannerWindow, OpensAtStartWithItsByteAndLineSettings)
{
    ScannerWindow s;
    EXPECT_FALSE(WindowDriver(*s.w).widget("Panel5")->isHidden());
    EXPECT_TRUE(scannerComm(*s.w).Active());
    EXPECT_EQ(s.scanner.receive(1000, 1), QByteArray(1, '\0'));
    const termios t = s.scanner.slaveSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

TEST(ScannerWindow, NoScanerKeepsThePortClosed)
{
    ScannerWindow s("Scaner=2\nNoScaner=\n");
    EXPECT_TRUE(WindowDriver(*s.w).widget("Panel5")->isHidden());
    EXPECT_FALSE(scannerComm(*s.w).Active());
    EXPECT_TRUE(s.scanner.receive(200).isEmpty());
}

TEST(ScannerWindow, CodesBecomeTheFactoryNumberWithItsEditMark)
{
    ScannerWindow s;
    ASSERT_TRUE(setupPage(*s.w).SpinEdit_Number->isReadOnly());  // the operator's view: scans still go in

    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        int number;
    };
    const Case cases[] = {
        {"CR", {"12345\r"}, 12345},
        {"pieces", {"54", "3", "21\r"}, 54321},
        {"LF", {"777\n"}, 777},
        {"CR LF together", {"4242\r\n"}, 4242},
        {"CR LF apart", {"2424\r", "\n"}, 2424},
        {"LF of the pair before the next code", {"\n131071\r"}, 131071},
    };
    for (const Case& c : cases) {
        s.showNumber(1);
        for (const QByteArray& piece : c.pieces)
            s.scan(piece);
        EXPECT_EQ(setupPage(*s.w).SpinEdit_Number->value(), c.number) << c.name;
        EXPECT_EQ(s.mark(), 1) << c.name;
        EXPECT_TRUE(s.w->findChild<ScannerPort*>()->pendingText().isEmpty()) << c.name;
    }
    EXPECT_TRUE(WindowDriver(*s.w).statusPanel("ScanStatus")->text().isEmpty());
    EXPECT_TRUE(s.f.presenter.boxes.isEmpty());
}

TEST(ScannerWindow, ABadCodeLeavesTheNumberAndIsReported)
{
    ScannerWindow s;
    for (const char* code : {"12a45", "200000", "0"}) {
        s.showNumber(321);
        s.scan(QByteArray(code) + "\r");
        EXPECT_EQ(setupPage(*s.w).SpinEdit_Number->value(), 321) << code;
        EXPECT_EQ(s.mark(), 0) << code;
        EXPECT_TRUE(WindowDriver(*s.w).statusPanel("ScanStatus")->text().contains(QLatin1String(code))) << WindowDriver(*s.w).statusPanel("ScanStatus")->text().toStdString();
        EXPECT_EQ(WindowDriver(*s.w).statusPanel("ScanStatus")->text(), scanRejectText(code, readScanNumber(code))) << code;
        EXPECT_TRUE(logPage(*s.w).Memo_Terminal->toPlainText().contains(QLatin1String(code)));
    }
    EXPECT_GE(s.f.beeps, 2);  // outside master mode every log line beeps
    // A good code afterwards clears the report.
    s.scan("5\r");
    EXPECT_EQ(setupPage(*s.w).SpinEdit_Number->value(), 5);
    EXPECT_TRUE(WindowDriver(*s.w).statusPanel("ScanStatus")->text().isEmpty());
}

TEST(ScannerWindow, TheNumberFieldTakesTheFocusWhenTheMeterIsCleared)
{
    // When one meter's data is cleared for the next, the factory number field gets the
    // window's focus on "Установка", so that a number typed or entered by a keyboard
    // scanner goes there; on another page the focus stays where the operator put it.
    ScannerWindow s;
    QWidget* number = setupPage(*s.w).SpinEdit_Number;
    const auto numberHasFocus = [&] {
        QWidget* focus = s.w->focusWidget();
        return focus == number || number->isAncestorOf(focus);
    };
    setupPage(*s.w).LabeledPass1->setFocus();
    ASSERT_FALSE(numberHasFocus());
    s.w->session().clearMeterData();
    EXPECT_TRUE(numberHasFocus());

    pages(*s.w).PageControl1->setCurrentWidget(pages(*s.w).TabSheet4);
    QWidget* elsewhere = s.w->focusWidget();
    s.w->session().clearMeterData();
    EXPECT_EQ(s.w->focusWidget(), elsewhere);
    EXPECT_FALSE(numberHasFocus());
}

TEST(ScannerWindow, TheShownNumberAgainChangesNothing)
{
    ScannerWindow s;
    s.showNumber(4321);
    s.scan("4321\r");
    EXPECT_EQ(setupPage(*s.w).SpinEdit_Number->value(), 4321);
    EXPECT_EQ(s.mark(), 0);
}

TEST(ScannerWindow, OnSwitchesThePortOffAndOn)
{
    ScannerWindow s;
    WindowDriver(*s.w).get<QCheckBox>("CheckBox5")->click();
    EXPECT_FALSE(scannerComm(*s.w).Active());
    s.scanner.send("999\r");
    QTest::qWait(100);
    EXPECT_NE(setupPage(*s.w).SpinEdit_Number->value(), 999);
    WindowDriver(*s.w).get<QCheckBox>("CheckBox5")->click();
    EXPECT_TRUE(scannerComm(*s.w).Active());
    EXPECT_TRUE(s.f.presenter.boxes.isEmpty());
}

TEST(ScannerWindow, ChangingPortsReopensAndTellsWhyAMissingOneFails)
{
    // Started on the missing COM3: nothing is said, no scans arrive.
    ScannerWindow s("Scaner=3\n");
    EXPECT_EQ(WindowDriver(*s.w).combo("ComboScaner")->currentText(), "COM3");
    EXPECT_FALSE(scannerComm(*s.w).Active());
    EXPECT_TRUE(s.f.presenter.boxes.isEmpty());

    WindowDriver(*s.w).choose(QStringLiteral("ComboScaner"), QStringLiteral("COM2"));
    EXPECT_TRUE(scannerComm(*s.w).Active());
    s.scan("100\r");
    EXPECT_EQ(setupPage(*s.w).SpinEdit_Number->value(), 100);

    WindowDriver(*s.w).choose(QStringLiteral("ComboScaner"), QStringLiteral("COM3"));
    EXPECT_FALSE(scannerComm(*s.w).Active());
    ASSERT_EQ(s.f.presenter.boxes.size(), 1);
    const QString text = s.f.presenter.boxes[0].text;
    EXPECT_EQ(s.f.presenter.boxes[0].caption, "Ошибка");
    EXPECT_EQ(text.section(u'\n', 0, 0), "Specified device not found (COM3).");
    EXPECT_TRUE(text.contains(s.f.dir.filePath("no-such-adapter"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Проверьте, что адаптер порта подключен")) << text.toStdString();

    s.w->close();
    EXPECT_EQ(s.f.configValue("Scaner").toInt(), 3);
}
