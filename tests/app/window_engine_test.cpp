// The window's side of the exchange engine: ClearMeterData, the terminal log, the
// indicator and the failure box, and the pickers that follow the clock.
#include "page_drivers.h"
#include "app/indicator_shape.h"
#include "link/frame.h"
#include "window_fixture.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTimeEdit>
#include <QTimer>
#include <vector>
#include "setup_page_driver.h"
#include "app/throttled_label_text.h"
#include "window_driver.h"

namespace {

// A port that takes every byte and answers nothing unless told.
struct LinePort : MeterPort {
    // readText hands out the bytes once and empties the buffer, so each answer is read a single
    // time.
    QByteArray incoming;
    // Each write is kept as its own entry, in the order the engine sent them.
    std::vector<QByteArray> written;
    bool isActive() const override { return true; }
    void setMarkParity(bool) override {}
    bool writeText(const QByteArray& bytes) override
    {
        written.push_back(bytes);
        return true;
    }
    QByteArray readText() override { return std::exchange(incoming, {}); }
};

// Members start in declaration order: the window first, then the driver over it, then the port set
// in the constructor.
struct EngineWindow : WindowFixture {
    std::unique_ptr<TFormMain> w = start();
    const WindowDriver d{*w};
    LinePort* port = nullptr;

    EngineWindow()
    {
        // The session takes ownership of the port; the raw pointer stays in the test, to feed
        // answers and to read what was written.
        auto p = std::make_unique<LinePort>();
        port = p.get();
        w->session().setPort(std::move(p));
        // With no parity pause the engine does not wait between the parity switch and the send.
        w->session().engine().setParityPauseMs(0);
        // The session's connected flag, not the action, lets the engine queue and send; the
        // actions are only put in their connected state to match.
        d.action("ActionDisconnect")->setEnabled(true);  // connected, as far as the engine is concerned
        w->session().setConnected(true);
        d.action("ActionConnect")->setEnabled(false);
    }
    // Sends the head of the queue and answers it with an empty valid reply.
    void exchange()
    {
        // Timer1Timer sends the head of the queue. The answer is built from the request's first
        // byte, and VaComm1RxChar then takes it from the port as the reply.
        w->session().engine().Timer1Timer();
        port->incoming = buildRequest(static_cast<std::uint8_t>(w->session().engine().request()[0]));
        w->session().engine().VaComm1RxChar();
    }
};

} // namespace

TEST(WindowMeterData, ActionResetClearsTheMeterDataAndTheMarksOfTheSetupPage)
{
    WindowFixture f;
    auto w = f.start();
    // Disabling the number and its button copies the state after a read, which the reset must
    // undo.
    setupPage(*w).SpinEdit_Number->setValue(4711);
    setupPage(*w).SpinEdit_Number->setEnabled(false);
    setupPage(*w).BitBtn1->setEnabled(false);
    for (QLineEdit* e : {setupPage(*w).LabeledCurTime, setupPage(*w).LabeledNCorrect, setupPage(*w).LabeledOff, setupPage(*w).LabeledVersion, setupPage(*w).LabeledDelta,
                         setupPage(*w).EditType})
        e->setText(QStringLiteral("x"));
    setupPage(*w).EditTariff1->setText(QStringLiteral("12,5"));
    setupPage(*w).CheckSummer->setChecked(true);
    setupPage(*w).Memo1->setPlainText(QStringLiteral("Неисправность таймера календаря."));
    w->session().data().LastSettingTime = QDateTime::currentDateTime();
    w->session().data().StatusByte = 0x60;
    w->session().data().ReadNumber = 200000;
    w->session().data().OperatingSeconds = 3725;
    w->session().data().DriftSum = 4.5;
    w->session().data().DriftCount = 3;
    // SpinClock and one zone picker get marks by hand; the mark on the database page shows that
    // the reset keeps to its own page.
    setupPage(*w).marks().setMark(setupPage(*w).SpinClock, 1);
    setupPage(*w).marks().setMark(setupPage(*w).Picker_Zone3, 9);
    setupPage(*w).marks().setMark(databasePage(*w).SpinFilter, 1);  // not on the setup page

    WindowDriver(*w).action("ActionReset")->trigger();

    // The reset zeros the number, empties the read values and the memo, and re-enables the number
    // and its button, but keeps the tariff readings and the operating seconds.
    EXPECT_EQ(setupPage(*w).SpinEdit_Number->value(), 0);
    for (QLineEdit* e : {setupPage(*w).LabeledCurTime, setupPage(*w).LabeledNCorrect, setupPage(*w).LabeledOff, setupPage(*w).LabeledVersion, setupPage(*w).LabeledDelta,
                         setupPage(*w).EditType})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(setupPage(*w).EditTariff1->text(), QStringLiteral("12,5"));  // readings stay
    EXPECT_FALSE(w->session().data().LastSettingTime.isValid());
    EXPECT_FALSE(setupPage(*w).CheckSummer->isChecked());
    EXPECT_TRUE(setupPage(*w).SpinEdit_Number->isEnabled());
    EXPECT_TRUE(setupPage(*w).BitBtn1->isEnabled());
    EXPECT_EQ(w->session().data().StatusByte, 0);
    EXPECT_EQ(w->session().data().ReadNumber, 0u);
    EXPECT_EQ(w->session().data().DriftSum, 0.0);
    EXPECT_EQ(w->session().data().DriftCount, 0);
    EXPECT_EQ(w->session().data().OperatingSeconds, 3725u);  // not part of the reset
    EXPECT_TRUE(setupPage(*w).Memo1->toPlainText().isEmpty());
    // The setting of the values above marked their controls; the reset cleared them.
    for (QWidget* c : std::initializer_list<QWidget*>{setupPage(*w).SpinEdit_Number, setupPage(*w).LabeledDelta, setupPage(*w).CheckSummer, setupPage(*w).SpinClock})
        EXPECT_EQ(setupPage(*w).marks().mark(c), 0) << c->objectName().toStdString();
    // The zone pickers return to their own index rather than 0: Picker_Zone3, marked 9 above,
    // reads 3 again.
    for (int zone = 0; zone < 6; ++zone)
        EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).Picker_Zone[zone]), zone);
    // The database page's mark stays 1.
    EXPECT_EQ(setupPage(*w).marks().mark(databasePage(*w).SpinFilter), 1);
}

TEST(WindowTerminal, LogKeepsAtMost1500LinesAndBeepsOutsideMasterMode)
{
    for (const bool master : {false, true}) {
        SCOPED_TRACE(master ? "master" : "operator");
        WindowFixture f;
        if (master)
            f.writeConfig("Master=\n");
        auto w = f.start();
        for (int i = 0; i < 1600; ++i)
            logPage(*w).page->appendLine(QStringLiteral("line %1").arg(i));
        EXPECT_EQ(logPage(*w).Memo_Terminal->blockCount(), 1500);
        EXPECT_EQ(logPage(*w).Memo_Terminal->document()->firstBlock().text(), QStringLiteral("line 100"));
        EXPECT_EQ(logPage(*w).Memo_Terminal->document()->lastBlock().text(), QStringLiteral("line 1599"));
        // Each appended line beeps once outside master mode; master mode appends silently.
        EXPECT_EQ(f.beeps, master ? 0 : 1600);
    }
}

TEST(WindowTerminal, DecoderWarningsOnlyWhileTheLogIsOn)
{
    WindowFixture f;
    auto w = f.start();
    logPage(*w).CheckBox_Terminal->setChecked(true);
    // A warning goes into the log only while the log box is checked, and beeps once.
    logPage(*w).page->warn(QStringLiteral("Получено ошибочное время"));
    logPage(*w).CheckBox_Terminal->setChecked(false);
    logPage(*w).page->warn(QStringLiteral("Получена ошибочная дата"));
    // (a fresh working directory: the start-up line about the new Setting.DBF comes first)
    EXPECT_TRUE(logPage(*w).Memo_Terminal->toPlainText().endsWith(QStringLiteral("\nПолучено ошибочное время")));
    EXPECT_FALSE(logPage(*w).Memo_Terminal->toPlainText().contains(QStringLiteral("Получена ошибочная дата")));
    EXPECT_EQ(f.beeps, 1);
}

TEST(WindowExchange, TimeOutDuringAWriteShowsRedAndTheErrorBox)
{
    EngineWindow e;
    auto& w = *e.w;
    const WindowDriver d{w};
    // Before the write flag is set, startAfterConnect fills the queue with a request.
    w.session().engine().startAfterConnect();
    w.session().engine().setWriteInProgress(true);
    w.session().engine().Timer1Timer();
    // One request was sent; text() gives the counter's latest value even before the label
    // repaints.
    EXPECT_EQ(d.statusPanel("StatusBar1Panel0")->findChild<ThrottledLabelText*>()->text(), QStringLiteral("1"));
    // Timer2Timer fires with no answer in the port, which is the time-out.
    w.session().engine().Timer2Timer();

    EXPECT_FALSE(d.indicator()->isHidden());
    EXPECT_EQ(d.indicator()->fill(), QColor(255, 0, 0));
    ASSERT_EQ(e.presenter.boxes.size(), 1);
    EXPECT_EQ(e.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
    EXPECT_EQ(e.presenter.boxes[0].caption, QStringLiteral("Ошибка"));
    // The box names the request that got no answer and that nothing had yet been written to the
    // meter.
    EXPECT_EQ(e.presenter.boxes[0].text,
              QStringLiteral("Во время записи установок произошла ошибка. Возможно, пароль для доступа некорректен. "
                             "Время в расписании должно нарастать. Проверьте это.\n\n"
                             "Причина: счетчик не ответил на запрос «идентификация счетчика».\n"
                             "До ошибки в счетчик ничего не записано."));
    // The log is on outside master mode: the time-out line went in, with its beep.
    EXPECT_TRUE(logPage(w).Memo_Terminal->toPlainText().endsWith(QStringLiteral(" Timeout.")));
    EXPECT_EQ(e.beeps, 1);

    // The shape timer hides the indicator again.
    w.session().engine().TimerShapeTimer();
    EXPECT_TRUE(d.indicator()->isHidden());
}

TEST(WindowExchange, FinishedWriteShowsGreenAndClearsTheMeterData)
{
    EngineWindow e;
    auto& w = *e.w;
    const WindowDriver d{w};
    w.session().engine().startAfterConnect();
    // The change of the number marks it, and the finished write must clear that mark.
    setupPage(w).SpinEdit_Number->setValue(77);  // marked by the change
    for (QLineEdit* reading : {setupPage(w).EditTariff1, setupPage(w).EditTariff2, setupPage(w).EditTariff3})
        reading->setText(QStringLiteral("0"));  // the local log records the readings
    w.session().engine().setWriteInProgress(true);
    // After the empty reply the queue has nothing left, and that ends the write.
    e.exchange();  // the queue runs dry: the write is over

    EXPECT_FALSE(w.session().engine().writeInProgress());
    EXPECT_FALSE(d.indicator()->isHidden());
    EXPECT_EQ(d.indicator()->fill(), QColor(0, 255, 0));
    // The shape timer is running, so the green indicator will be hidden later, as the red one was.
    EXPECT_TRUE(w.session().engine().timerShape().isActive());
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 0);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 0);
    EXPECT_TRUE(e.presenter.boxes.isEmpty());
    EXPECT_TRUE(d.action("ActionSetting")->isEnabled());  // a byte came in
}

TEST(WindowExchange, ConnectedStateIsTheSessionsNotAnActionsState)
{
    WindowFixture f;
    auto w = f.start();
    EXPECT_FALSE(w->session().connected());
    // Without the session's connected flag the request is dropped, so the queue stays empty.
    w->session().engine().queue(buildRequest(FnIdentification));
    EXPECT_TRUE(w->session().engine().commands().isEmpty());  // not connected: dropped at once
    // Enabling the disconnect action leaves the session's flag as it was; only setConnected
    // changes it.
    WindowDriver(*w).action("ActionDisconnect")->setEnabled(true);
    EXPECT_FALSE(w->session().connected());
    w->session().setConnected(true);
    EXPECT_TRUE(w->session().connected());
}

TEST(WindowClock, PickersFollowTheClockUntilEditedAndAgainAfterReset)
{
    WindowFixture f;
    // Two seconds before midnight on the leap day; a later tick crosses into March.
    QDateTime clock(QDate(2024, 2, 29), QTime(23, 59, 58));
    f.env.now = [&clock] { return clock; };
    auto w = f.start();
    const WindowDriver d{*w};
    EXPECT_TRUE(w->findChild<QTimer*>(QStringLiteral("Timer3"))->isActive());
    EXPECT_EQ(w->findChild<QTimer*>(QStringLiteral("Timer3"))->interval(), 500);

    // A tick copies the clock into both pickers and leaves them unmarked, so they go on following.
    d.tick("Timer3");
    EXPECT_EQ(setupPage(*w).DatePicker->date(), clock.date());
    EXPECT_EQ(setupPage(*w).TimePicker->time(), clock.time());
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).DatePicker), 0);
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).TimePicker), 0);

    // The operator sets a time: it stays; the date keeps following.
    setupPage(*w).TimePicker->setTime(QTime(10, 0, 0));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).TimePicker), 1);
    clock = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 3));
    d.tick("Timer3");
    EXPECT_EQ(setupPage(*w).TimePicker->time(), QTime(10, 0, 0));
    // The unmarked date follows from 29 February 2024 to 1 March.
    EXPECT_EQ(setupPage(*w).DatePicker->date(), QDate(2024, 3, 1));

    // After a reset both follow again.
    d.action("ActionReset")->trigger();
    clock = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 4));
    d.tick("Timer3");
    EXPECT_EQ(setupPage(*w).TimePicker->time(), QTime(0, 0, 4));
    EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).TimePicker), 0);

    // An edited date stops the date, not the time.
    setupPage(*w).DatePicker->setDate(QDate(2025, 1, 1));
    clock = QDateTime(QDate(2024, 3, 2), QTime(1, 2, 3));
    d.tick("Timer3");
    EXPECT_EQ(setupPage(*w).DatePicker->date(), QDate(2025, 1, 1));
    EXPECT_EQ(setupPage(*w).TimePicker->time(), QTime(1, 2, 3));
}
