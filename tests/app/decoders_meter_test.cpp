// Identification, number, clock and status replies applied to the main window.
#include "app/secondary_windows.h"
#include "decoders_fixture.h"
#include "app/form_status.h"
#include "engine_probe.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <stdexcept>
#include "setup_page_driver.h"
#include "window_driver.h"

TEST(DecodersIdentification, TypeDecidesBetweenKeepingAndClearingTheMeterData)
{
    // Type 12 80 with 04 is the known three-tariff meter: its data stays, version 1.5 shows and
    // the type id becomes 8. The listed one-tariff type 01 60 counts as another meter, and CD AB
    // 0A, unlisted, shows as 0AABCD, its three bytes in reverse order; for both, operating time,
    // number and status byte are cleared, the number field is enabled and the version stays empty.
    const struct {
        const char* payload;
        const char* type;
        const char* version;  // after the reply
        int typeId;
        bool cleared;
    } cases[] = {
        {"05 01 12 80 04", "ЛЕНТАР-3Д М (3т.)", "1.5", 8, false},
        {"05 01 01 60 04", "ЛЕНТАР-3Д М (1т.)", "", 0, true},
        {"05 01 CD AB 0A", "0AABCD", "", 0, true},  // unlisted: the six digits, upper case
    };
    for (const auto& c : cases) {
        DecoderWindow f;
        // Meter data that a type change clears: an operating time, number 4711 with the field
        // locked, and status byte 0x60.
        setupPage(*f.w).LabeledOff->setText(QStringLiteral("1:02:05"));
        setupPage(*f.w).SpinEdit_Number->setValue(4711);
        setupPage(*f.w).SpinEdit_Number->setEnabled(false);
        f.w->session().data().StatusByte = 0x60;
        f.reply(FnIdentification, c.payload);

        EXPECT_EQ(setupPage(*f.w).EditType->text(), QString::fromUtf8(c.type)) << c.payload;
        EXPECT_EQ(setupPage(*f.w).LabeledVersion->text(), QString::fromUtf8(c.version)) << c.payload;
        EXPECT_EQ(f.w->session().engine().meterTypeId(), c.typeId) << c.payload;
        EXPECT_EQ(setupPage(*f.w).LabeledOff->text().isEmpty(), c.cleared) << c.payload;
        EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->value(), c.cleared ? 0 : 4711) << c.payload;
        EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->isEnabled(), c.cleared) << c.payload;
        EXPECT_EQ(f.w->session().data().StatusByte, c.cleared ? 0 : 0x60) << c.payload;
    }
}

TEST(DecodersIdentification, AnotherMeterTypeLeavesOnlyTheIdentificationInThePollCycle)
{
    DecoderWindow f;
    // Connected on both the action and the session before the identification reply, so the engine
    // has a poll cycle to build.
    WindowDriver(*f.w).action("ActionDisconnect")->setEnabled(true);  // connected, as far as the engine is concerned
    f.w->session().setConnected(true);
    f.reply(FnIdentification, "05 01 01 60 04");
    f.w->session().engine().CommandsChange();  // the queue ran dry: the next poll request
    // With the one-tariff type, three answered heads in a row are each the identification request:
    // nothing else is left in the cycle.
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(hexText(f.w->session().engine().commands().head()), hexText(buildRequest(FnIdentification)));
        // Answering the head lets the next request of the cycle come up.
        ExchangeEngineProbe::answerHead(f.w->session().engine());
    }
}

TEST(DecodersNumber, ClampsToTheFieldAndEnablesNumberingOnlyForAnUnnumberedMeter)
{
    // Second argument true: master mode.
    DecoderWindow f(false, true);
    // The number is three bytes, low byte first: 40 0D 03 is 0x030D40 = 200000, which the field
    // caps at 131071; 67 12 00 is 4711 and FF FF 01 is 131071 itself. Only 0, an unnumbered meter,
    // enables the field and BitBtn1, and no reply leaves an edit mark.
    const struct {
        const char* payload;
        std::uint32_t read;
        int shown;
        bool enabled;
    } cases[] = {
        {"40 0D 03", 200000, 131071, false},
        {"00 00 00", 0, 0, true},
        {"67 12 00", 4711, 4711, false},
        {"FF FF 01", 131071, 131071, false},
    };
    for (const auto& c : cases) {
        f.reply(FnReadNumber, c.payload);
        // ReadNumber keeps the meter's own value even when the field shows the cap.
        EXPECT_EQ(f.w->session().data().ReadNumber, c.read) << c.payload;
        EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->value(), c.shown) << c.payload;
        EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->isEnabled(), c.enabled) << c.payload;
        EXPECT_EQ(setupPage(*f.w).BitBtn1->isEnabled(), c.enabled) << c.payload;
        EXPECT_EQ(f.mark(setupPage(*f.w).SpinEdit_Number), 0) << c.payload;
    }
}

TEST(DecodersNumber, AnOperatorNumberSurvivesTheNumberReply)
{
    DecoderWindow f;
    // Zero first, so the field is enabled for the operator to type into.
    f.reply(FnReadNumber, "00 00 00");
    setupPage(*f.w).SpinEdit_Number->setValue(12345);  // as typed: the field marks itself
    ASSERT_EQ(f.mark(setupPage(*f.w).SpinEdit_Number), 1);

    // The meter's 4711 goes to ReadNumber only; the marked field keeps 12345 and stays enabled
    // with BitBtn1.
    f.reply(FnReadNumber, "67 12 00");
    EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->value(), 12345);
    EXPECT_EQ(f.mark(setupPage(*f.w).SpinEdit_Number), 1);
    EXPECT_TRUE(setupPage(*f.w).SpinEdit_Number->isEnabled());
    EXPECT_TRUE(setupPage(*f.w).BitBtn1->isEnabled());
    EXPECT_EQ(f.w->session().data().ReadNumber, 4711u);
}

TEST(DecodersNumber, TheNumberOfEveryPollCycleRepaintsTheFieldOnlyWhenItChanges)
{
    // Paints of the number field while a reply is handled and the window catches up.
    struct PaintCount : QObject {
        int paints = 0;
        // Counts paint events and returns false, so every event still reaches the field.
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    };
    DecoderWindow f;
    f.w->show();
    const auto paintsOf = [&](const char* payload) {
        PaintCount count;
        setupPage(*f.w).SpinEdit_Number->installEventFilter(&count);
        f.reply(FnReadNumber, payload);
        // Several rounds let paints queued by the reply arrive while the filter is installed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        setupPage(*f.w).SpinEdit_Number->removeEventFilter(&count);
        return count.paints;
    };
    // Puts 4711 in the field, so the next identical reply finds it already shown.
    paintsOf("67 12 00");
    EXPECT_EQ(paintsOf("67 12 00"), 0) << "the same number again";
    EXPECT_GT(paintsOf("68 12 00"), 0) << "another number";
}

TEST(DecodersNumber, LastProgrammingIsQueriedInSqlModeWhenTheShownNumberChanges)
{
    QList<std::pair<int, int>> calls;
    const QDateTime programmed(QDate(2024, 3, 1), QTime(10, 0));
    // Records each call's number and type id and answers with a fixed date that the test expects
    // in LastSettingTime.
    const auto query = [&](WindowEnvironment& env) {
        env.lastProgrammingQuery = [&](int number, int typeId) {
            calls.append({number, typeId});
            return programmed;
        };
    };
    DecoderWindow f(false, false, query);
    // Type id 8 is set so that the query's second argument can be checked.
    f.w->session().engine().setMeterTypeId(8);

    f.reply(FnReadNumber, "67 12 00");
    // Without production-database mode no query is made at all.
    EXPECT_TRUE(calls.isEmpty()) << "not in SqlMode";

    // The same meter on a window in production-database mode, its number shown already.
    DecoderWindow g(true, false, query);
    g.w->session().engine().setMeterTypeId(8);
    g.reply(FnReadNumber, "67 12 00");
    // The first reply in this window shows 4711 and may query; clearing the list counts only the
    // following replies.
    calls.clear();
    g.reply(FnReadNumber, "67 12 00");
    EXPECT_TRUE(calls.isEmpty()) << "the shown number did not change";

    // 200000 shows as 131071, a change of the shown number, so one query runs with the reported
    // 200000 and type 8, and its date is stored.
    g.reply(FnReadNumber, "40 0D 03");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], std::make_pair(200000, 8));  // the number the meter reported, beyond the field
    EXPECT_EQ(g.w->session().data().LastSettingTime, programmed);

    // The typed 5 marks the field, the reply no longer changes what is shown, and so no query
    // follows.
    setupPage(*g.w).SpinEdit_Number->setValue(5);  // operator's number: no query at all
    g.reply(FnReadNumber, "00 00 00");
    EXPECT_EQ(calls.size(), 1);
}

TEST(DecodersNumber, AFailingQueryLeavesNoDateAndLosesNothingElse)
{
    DecoderWindow f(true, false, [](WindowEnvironment& env) {
        // The query throws; the window has to carry on with the reply.
        env.lastProgrammingQuery = [](int, int) -> QDateTime { throw std::runtime_error("server gone"); };
    });
    // An old date, so the test can see it cleared instead of kept.
    f.w->session().data().LastSettingTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    // Reports itself open, accepts every write and hands back incoming once, empty afterwards.
    struct Port : MeterPort {
        QByteArray incoming;
        bool isActive() const override { return true; }
        void setMarkParity(bool) override {}
        bool writeText(const QByteArray&) override { return true; }
        QByteArray readText() override { return std::exchange(incoming, {}); }
    };
    auto port = std::make_unique<Port>();
    // The meter's reply to the number request waits in the port.
    port->incoming = buildRequest(FnReadNumber, hexBytes("67 12 00"));
    f.w->session().setPort(std::move(port));
    // Through the engine, so the request's removal is checked too.
    WindowDriver(*f.w).action("ActionDisconnect")->setEnabled(true);
    f.w->session().setConnected(true);
    // The queue starts empty, so the number and clock requests below are its only entries.
    ASSERT_TRUE(f.w->session().engine().commands().isEmpty());
    f.w->session().engine().queue(buildRequest(FnReadNumber));
    f.w->session().engine().queue(buildRequest(FnReadClock));
    f.w->session().engine().setParityPauseMs(0);  // the whole request goes out at once
    f.w->session().engine().Timer1Timer();      // the number request goes out
    // The reply goes through the receive handler, and the query's exception must not escape it.
    EXPECT_NO_THROW(f.w->session().engine().VaComm1RxChar());

    EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->value(), 4711);
    EXPECT_FALSE(setupPage(*f.w).SpinEdit_Number->isEnabled());
    EXPECT_EQ(f.w->session().data().ReadNumber, 4711u);
    // The date goes rather than the 2020 one staying.
    EXPECT_TRUE(f.w->session().data().LastSettingTime.isNull());
    // The exception's message reaches the terminal log.
    EXPECT_TRUE(f.terminal().join('\n').contains(QStringLiteral("server gone")));
    // The answered number request has left the queue and the clock request is its head.
    EXPECT_EQ(hexText(f.w->session().engine().commands().head()), hexText(buildRequest(FnReadClock)));
}

TEST(DecodersClock, ValidAndInvalidTimesDatesAndWeekdays)
{
    const QString badTime = QStringLiteral("Получено ошибочное время");
    const QString badDate = QStringLiteral("Получена ошибочная дата");
    const QString badWeekday = QStringLiteral("Предупреждение: Получен ошибочный день недели");
    // Weekday 1 is Monday: 01.03.2024, a Friday, takes 05, and 29.02.2024, a Thursday, 04. Seconds
    // 60 and hours 24 are bad times and 29.02.2023 and 31.04 bad dates; a bad time leaves only the
    // date shown, a bad date only the time, both bad leave the earlier text, and a wrong weekday
    // only warns.
    const struct {
        const char* payload;  // s m h weekday d m y status
        const char* text;
        QStringList warnings;
    } cases[] = {
        {"07 05 09 05 01 03 24 00", "01.03.2024 09:05:07", {}},
        {"07 05 09 02 29 02 23 00", "09:05:07", {badDate}},            // 2023 is no leap year
        {"07 05 09 04 29 02 24 00", "29.02.2024 09:05:07", {}},        // 2024 is
        {"60 05 09 05 01 03 24 00", "01.03.2024", {badTime}},          // the date alone
        {"07 05 09 01 01 03 24 00", "01.03.2024 09:05:07", {badWeekday}},
        {"07 05 24 01 31 04 24 00", "earlier", {badTime, badDate}},    // nothing to show
    };
    for (const auto& c : cases) {
        DecoderWindow f;
        // Earlier text shows whether the reply replaced the field.
        setupPage(*f.w).LabeledCurTime->setText(QStringLiteral("earlier"));
        f.reply(FnReadClock, c.payload);
        EXPECT_EQ(setupPage(*f.w).LabeledCurTime->text(), QString::fromUtf8(c.text)) << c.payload;
        EXPECT_EQ(f.terminal(), c.warnings) << c.payload;
    }
}

TEST(DecodersClock, TheMeterClockAndOperatingTimeAreShownWithTheWorkstationClock)
{
    // Both change at every poll cycle. They are written into their fields once a
    // second, at the tick whose workstation clock shows a new second, together with the
    // time picker and the request counter, so the window paints them in one pass.
    const struct {
        int code;
        const char* payload;
        const char* field;
        const char* text;
    } cases[] = {
        {FnReadClock, "07 05 09 05 01 03 24 00", "LabeledCurTime", "01.03.2024 09:05:07"},
        {FnReadCounters, "8D 0E 00 00 07", "LabeledOff", "1:02:05"},
    };
    for (const auto& c : cases) {
        DecoderWindow f;
        // clock is optional in the fixture; emplace sets 09:00:00 and returns the reference the
        // test moves later.
        QDateTime& clock = f.clock.emplace(QDate(2024, 3, 1), QTime(9, 0, 0));
        // A first tick at 09:00:00 takes that second, so what the reply holds waits for the next
        // one.
        WindowDriver(*f.w).tick("Timer3");
        auto* field = f.w->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        field->setText(QStringLiteral("earlier"));

        // 17 counted requests, expected in the status bar panel at the same tick as the field.
        f.w->session().requestsCounted(17);
        f.replyUntilTick(c.code, c.payload);
        // Held for the tick: the reply alone does not write the field.
        EXPECT_EQ(field->text(), QStringLiteral("earlier")) << c.field;
        clock = clock.addMSecs(500);  // the same second
        WindowDriver(*f.w).tick("Timer3");
        EXPECT_EQ(field->text(), QStringLiteral("earlier")) << c.field;

        // 09:00:01 is a new second: the field, the time picker and the request counter are written
        // together.
        clock = clock.addMSecs(500);
        WindowDriver(*f.w).tick("Timer3");
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text)) << c.field;
        EXPECT_EQ(setupPage(*f.w).TimePicker->time(), QTime(9, 0, 1)) << c.field;
        EXPECT_EQ(WindowDriver(*f.w).statusPanel("StatusBar1Panel0")->text(), QStringLiteral("17")) << c.field;

        // Another meter clears the fields: what was kept for them is not shown later.
        f.replyUntilTick(c.code, "00 00 00 00 00 00 00 00");
        f.w->session().clearMeterData();
        clock = clock.addSecs(1);
        WindowDriver(*f.w).tick("Timer3");
        EXPECT_EQ(field->text(), QString()) << c.field;
    }
}

TEST(DecodersClock, StatusMemoIsRewrittenOnlyWhenTheStatusByteChanges)
{
    DecoderWindow f;
    const QString notSet = QStringLiteral("Дата и время таймера не установлены.");
    const QString fault = QStringLiteral("Неисправность таймера календаря.");

    // Status 0x60 gives both lines and 0x20 the fault line alone; 0x80 checks summer time without
    // a line; each reply moves the seconds while the status stays.
    f.reply(FnReadClock, "07 05 09 05 01 03 24 60");
    EXPECT_EQ(setupPage(*f.w).Memo1->toPlainText(), notSet + '\n' + fault);
    EXPECT_FALSE(setupPage(*f.w).CheckSummer->isChecked());
    EXPECT_EQ(f.w->session().data().StatusByte, 0x60);

    // The memo is overwritten by hand, and the same 0x60 next leaves it, since only a changed
    // status byte rewrites it.
    setupPage(*f.w).Memo1->setPlainText(QStringLiteral("untouched"));
    f.reply(FnReadClock, "08 05 09 05 01 03 24 60");
    EXPECT_EQ(setupPage(*f.w).Memo1->toPlainText(), QStringLiteral("untouched"));

    // Going to 0x80 checks CheckSummer, empties the memo and leaves no edit mark.
    f.reply(FnReadClock, "09 05 09 05 01 03 24 80");
    EXPECT_TRUE(setupPage(*f.w).CheckSummer->isChecked());
    EXPECT_EQ(setupPage(*f.w).Memo1->toPlainText(), QString());
    EXPECT_EQ(f.mark(setupPage(*f.w).CheckSummer), 0);

    // After a reset the same status byte fills the memo again.
    f.reply(FnReadClock, "09 05 09 05 01 03 24 20");
    // Clearing resets the stored status byte to 0, so the following 0x20 is a change and fills the
    // memo.
    f.w->session().clearMeterData();
    f.reply(FnReadClock, "09 05 09 05 01 03 24 20");
    EXPECT_EQ(setupPage(*f.w).Memo1->toPlainText(), fault);
}

TEST(DecodersClock, DriftIsTheMeanOfTheSamplesInSqlModeOnly)
{
    DecoderWindow f;
    const QDateTime now(QDate(2024, 3, 11), QTime(12, 0));
    f.clock = now;
    // LastSettingTime ten days back is the base the drift is measured against.
    f.w->session().data().LastSettingTime = now.addDays(-10);
    const char* ahead20s = "20 00 12 01 11 03 24 00";  // Monday 11.03.2024 12:00:20
    const char* ahead40s = "40 00 12 01 11 03 24 00";

    f.reply(FnReadClock, ahead20s);
    EXPECT_EQ(setupPage(*f.w).LabeledDelta->text(), QString()) << "not in SqlMode";
    EXPECT_EQ(f.w->session().data().DriftCount, 0);

    // The same meter on a window in production-database mode.
    DecoderWindow g(true);
    g.clock = now;
    g.w->session().data().LastSettingTime = now.addDays(-10);
    // 20 s ahead over 10 days is 2,00 per day; the next 40 s is 4,00, and the mean of the two
    // samples is 3,00, shown with a decimal comma.
    g.reply(FnReadClock, ahead20s);
    EXPECT_EQ(setupPage(*g.w).LabeledDelta->text(), QStringLiteral("2,00"));
    g.reply(FnReadClock, ahead40s);
    EXPECT_EQ(setupPage(*g.w).LabeledDelta->text(), QStringLiteral("3,00"));
    EXPECT_EQ(g.w->session().data().DriftCount, 2);
    EXPECT_EQ(g.mark(setupPage(*g.w).LabeledDelta), 0);

    // No sample from a clock reply without a usable time; the shown mean goes.
    g.reply(FnReadClock, "20 60 12 01 11 03 24 00");
    EXPECT_EQ(setupPage(*g.w).LabeledDelta->text(), QString());
    EXPECT_EQ(g.w->session().data().DriftCount, 2);

    // Programmed only four days ago: too soon to measure.
    g.w->session().clearMeterData();
    g.w->session().data().LastSettingTime = now.addDays(-4);
    g.reply(FnReadClock, ahead20s);
    EXPECT_EQ(setupPage(*g.w).LabeledDelta->text(), QString());
    EXPECT_EQ(g.w->session().data().DriftCount, 0);
}

TEST(DecodersStatusWindow, OpensFromTheMenuAndKeepsItsValue)
{
    WindowFixture f;
    auto w = f.start();
    const WindowDriver d{*w};
    // The form is handed to the main window, so its N17 action opens this form.
    auto* form = dynamic_cast<TFormStatus*>(createStatusWindow(w.get()));
    w->setWindows({.FormStatus = form});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Memo1->toPlainText(), QString());

    // Queued with singleShot because the action returns only after the form closes; the click runs
    // inside it.
    QTimer::singleShot(0, form, [form] {
        form->SpinEdit1->setValue(224);
        form->Button1->click();
    });
    d.action("N17")->trigger();
    // The second opening clicks without touching the spin box: 224 stays, and 224 is 0xE0, which
    // carries the two lines of 0x60.
    QTimer::singleShot(0, form, [form] { form->Button1->click(); });
    d.action("N17")->trigger();
    EXPECT_EQ(form->SpinEdit1->value(), 224);
    EXPECT_EQ(form->Memo1->toPlainText(),
              QStringLiteral("Дата и время таймера не установлены.\nНеисправность таймера календаря."));
}
