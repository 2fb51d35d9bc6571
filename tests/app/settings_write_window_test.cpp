// The settings write from the window: what F12 queues from the controls, the password
// frame filled in only as it is sent, the code-21 reply, the password fields' hints and
// input check, and the "+" number proposal in both modes.
#include "link/frame.h"
#include "programming/password.h"
#include "records/setting_table.h"
#include "test_support.h"
#include "window_fixture.h"
#include "engine_probe.h"
#include <QToolTip>
#include <QtTest/QTest>
#include <stdexcept>
#include <vector>
#include "page_drivers.h"
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// A port that takes every byte and answers nothing.
struct SilentPort : MeterPort {
    // Collects every byte the engine writes, in order, so a test can compare what went out on the
    // line with the engine's current request.
    QByteArray sent;
    // Always reports the port as open, so the engine never stops for a closed port.
    bool isActive() const override { return true; }
    void setMarkParity(bool) override {}
    // Appends the bytes and reports success every time, so a send never fails here.
    bool writeText(const QByteArray& bytes) override
    {
        sent += bytes;
        return true;
    }
    // Never returns a reply, so the queue only moves on when a test answers the head itself
    // through the engine probe.
    QByteArray readText() override { return {}; }
};

// A window started with this port and set up as connected, so F12 (the ActionSetting action) can
// queue a settings write; each test builds its own instance, so the presenter's message boxes
// start empty.
struct WriteWindow : WindowFixture {
    // Started by the constructor and owns the session that owns the port.
    std::unique_ptr<TFormMain> w;
    // Points into the port that the session owns after setPort, so it stays valid only while `w`
    // lives.
    SilentPort* port = nullptr;

    // `adjust` changes what else the window is started with.
    explicit WriteWindow(bool master = false, bool production = false,
                         const std::function<void(WindowEnvironment&)>& adjust = {})
    {
        // A config is written only when a mode is asked for: the "Master=1" line, then the
        // production-mode text, in that order.
        if (master || production)
            writeConfig((master ? QByteArray("Master=1\n") : QByteArray()) + (production ? productionMode() : QByteArray()));
        // Runs before start(), so any environment hooks it sets are in place when the window is
        // built.
        if (adjust)
            adjust(env);
        w = start();
        // The raw pointer is taken before ownership moves into the session, since `p` is empty
        // after the move.
        auto p = std::make_unique<SilentPort>();
        port = p.get();
        w->session().setPort(std::move(p));
        // A zero parity pause keeps the tests from waiting between frames.
        w->session().engine().setParityPauseMs(0);
        // Connected, as far as the engine is concerned, and replies coming in.
        WindowDriver(*w).action("ActionDisconnect")->setEnabled(true);
        // The engine's connected flag and the three actions are set together, so the window
        // behaves as after a real connect without any reply.
        w->session().setConnected(true);
        WindowDriver(*w).action("ActionConnect")->setEnabled(false);
        WindowDriver(*w).action("ActionSetting")->setEnabled(true);
        // A fixed date and time make the clock frame's bytes the same on every run.
        chooseWrite(setupPage(*w), {.date = QDate(2009, 12, 31), .time = QTime(23, 59, 59)});
    }

    // The engine's command list, head first; the head is the request about to be sent.
    QList<QByteArray> queued() const { return w->session().engine().commands().frames(); }
    QList<int> queuedCodes() const
    {
        QList<int> codes;
        // The first byte of each frame is its function code; it goes through uint8_t so codes
        // above 127 do not come out negative where char is signed.
        for (const QByteArray& frame : queued())
            codes << static_cast<std::uint8_t>(frame[0]);
        return codes;
    }
    // With no payload this gives the short form of the request, as checked for the one-tariff
    // schedule.
    QByteArray frame(int code, const char* payloadHex = "") const { return buildRequest(code, hexBytes(payloadHex)); }
};

// Both password frames are queued with this placeholder; the real bytes are put in only when the
// frame is sent.
const QByteArray ZeroPassword = QByteArray(6, '\0');

// Types `text` into `field` one key at a time, as a keyboard layout would deliver it.
void typeInto(QWidget* field, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

// With the fixture's defaults only the clock is ticked: three preamble frames (codes 1, 17 and 20)
// and then the clock frame.
TEST(SettingsWriteWindow, StartUpStateWritesOnlyTheClockAfterThePreamble)
{
    WriteWindow f;
    WindowDriver(*f.w).action("ActionSetting")->trigger();
    EXPECT_TRUE(f.w->session().engine().writeInProgress());
    // The access password is still all zeros in the queue; the number and counter it depends on
    // come from the first two replies.
    EXPECT_EQ(f.queued(), (QList<QByteArray>{f.frame(FnReadNumber), f.frame(FnReadCounters),
                                             buildRequest(FnAccessPassword, ZeroPassword),
                                             f.frame(FnWriteClock, "00 00 00 05 01 01 10 80")}));
    // The head is the request about to be sent.
    EXPECT_EQ(f.w->session().engine().request(), f.frame(FnReadNumber));
}

TEST(SettingsWriteWindow, EveryGroupTickedQueuesTheExactFrames)
{
    WriteWindow f(true);
    TFormMain& w = *f.w;
    // Traced into the frames below: number 123456 is 0x01E240, sent low byte first as 40 E2 01;
    // each zone goes as tariff, hour and minute written as their decimal digits, so zone 2 is 03
    // 09 15; billing is hour then day, 13 25; display {false, false, true, true} sets bits 2 and
    // 3, giving 0C.
    chooseWrite(setupPage(w), {.accessPassword = QStringLiteral("111111"),
                               .writePassword = true,
                               .newPassword = QStringLiteral("пароль"),
                               .summerTimeSwitch = false,
                               .number = 123456,  // the operator's change marks it
                               .writeCorrection = true,
                               .correction = -5,
                               .writeSchedule = true,
                               .oneTariff = false,
                               .tariffs = {{1, 2, 3, 1, 2, 3}},
                               .starts = {{QTime(0, 0), QTime(7, 0), QTime(9, 15), QTime(12, 0), QTime(18, 45), QTime(23, 0)}},
                               .billingDay = 25,
                               .billingHour = 13,
                               .writeDisplay = true,
                               .display = {false, false, true, true},
                               .reset = true});

    WindowDriver(w).action("ActionSetting")->trigger();
    // With summer time switched off the clock frame ends in 00, where the start-up frame ends in
    // 80.
    EXPECT_EQ(f.queued(), (QList<QByteArray>{
                              f.frame(FnReadNumber), f.frame(FnReadCounters),
                              buildRequest(FnAccessPassword, ZeroPassword),
                              f.frame(FnWriteClock, "00 00 00 05 01 01 10 00"),
                              buildRequest(FnNewPassword, ZeroPassword),
                              f.frame(FnWriteNumber, "40 E2 01"),
                              f.frame(FnWritePlcAddress, "22 38"),
                              f.frame(FnWriteCorrection, "05"),
                              f.frame(FnWriteSchedule, "01 00 00 02 07 00 03 09 15 01 12 00 02 18 45 03 23 00"),
                              f.frame(FnWriteBilling, "13 25"),
                              f.frame(FnWriteDisplay, "0C"),
                              f.frame(FnResetBilling),
                          }));
}

TEST(SettingsWriteWindow, F12WhileAStartTimeIsTypedWritesItShiftedOnce)
{
    WriteWindow f;
    TFormMain& w = *f.w;
    chooseWrite(setupPage(w), {.writeClock = false, .writeSchedule = true, .oneTariff = false});
    // Selecting the hour section makes the four typed digits fill the hours and then the minutes.
    setupPage(w).Picker_Zone0->setSelectedSection(QDateTimeEdit::HourSection);  // as a click into the hours
    QTest::keyClicks(setupPage(w).Picker_Zone0, QStringLiteral("2358"));
    ASSERT_EQ(setupPage(w).Picker_Zone0->text(), "23:58");

    // The typed 23:58 is not committed yet; the write takes it up and applies the shift once.
    WindowDriver(w).action("ActionSetting")->trigger();
    // Zone 0 as typed, zone 1 pushed one minute behind it with zone 0's tariff, the rest
    // as designed.
    EXPECT_TRUE(f.queued().contains(
        f.frame(FnWriteSchedule, "01 23 58 01 23 59 03 08 30 02 11 30 03 17 30 02 20 30")));
}

TEST(SettingsWriteWindow, ANewPasswordEndingWithABlankIsRefusedWithAHint)
{
    // The log's text column gives a password back without its trailing blanks, and
    // the restore would program the next meter with that other password.
    struct Case {
        const char* typed;
        bool refused;
    } cases[] = {{" ab 1 ", true}, {"      ", true}, {"ab ", true}, {" ab 1", false}, {"a b", false}};
    // A fresh window for each case, so the box count is 0 or 1 for that case alone.
    for (const Case& c : cases) {
        WriteWindow f;
        TFormMain& w = *f.w;
        setupPage(w).CheckPassword->setChecked(true);
        // Cleared first, so the field holds exactly the typed text.
        setupPage(w).LabeledPass1->clear();
        typeInto(setupPage(w).LabeledPass1, QString::fromLatin1(c.typed));
        ASSERT_EQ(setupPage(w).LabeledPass1->text(), QString::fromLatin1(c.typed));
        // The typed text stays in the field even when refused; it is only not acceptable input,
        // and F12 then stops on it.
        EXPECT_EQ(setupPage(w).LabeledPass1->hasAcceptableInput(), !c.refused) << c.typed;

        WindowDriver(w).action("ActionSetting")->trigger();
        // A refusal queues nothing at all, not even the preamble, and leaves no write running.
        EXPECT_EQ(f.queued().isEmpty(), c.refused) << c.typed;
        EXPECT_EQ(w.session().engine().writeInProgress(), !c.refused) << c.typed;
        ASSERT_EQ(f.presenter.boxes.size(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка"));
            EXPECT_TRUE(f.presenter.boxes[0].text.startsWith(QStringLiteral("Новый пароль не может оканчиваться пробелом")));
        }
    }
    // Without the new password ticked the field is not written, so nothing is refused.
    WriteWindow f;
    // The same text with the box unticked starts the write, so the check applies only to a
    // password that will be written.
    chooseWrite(setupPage(*f.w), {.writePassword = false, .newPassword = QStringLiteral("ab ")});
    WindowDriver(*f.w).action("ActionSetting")->trigger();
    EXPECT_TRUE(f.w->session().engine().writeInProgress());
}

TEST(SettingsWriteWindow, GroupsFollowTheirBoxesAndMarks)
{
    struct Case {
        const char* name;
        WriteChoices choices;  // the clock is unticked in every case
        // Expected codes after the preamble; empty means the preamble alone.
        QList<int> tail;       // codes after 1, 17, 20
        // Runs after chooseWrite and before F12, to set window state that chooseWrite does not
        // set.
        std::function<void(const SetupPageDriver&)> then = {};
    };
    const std::vector<Case> cases = {
        {"nothing ticked", {}, {}},
        {"one-tariff schedule", {.writeSchedule = true, .oneTariff = true}, {FnWriteSchedule, FnWriteBilling}},
        {"equal passwords send no code 21",
         {.accessPassword = QStringLiteral("abc"), .writePassword = true, .newPassword = QStringLiteral("abc")},
         {}},
        {"new password not ticked", {.newPassword = QStringLiteral("abc")}, {}},
        {"number set from the program carries no mark", {.number = 77}, {},
         [](const SetupPageDriver& page) { page.marks().setMark(page.SpinEdit_Number, 0); }},
        {"hidden reset box is not written", {.reset = true}, {},
         [](const SetupPageDriver& page) { page.CheckReset->setVisible(false); }},
    };
    for (const Case& c : cases) {
        WriteWindow f;
        WriteChoices choices = c.choices;
        // The clock is forced off in every case, so the tail starts right after the three preamble
        // codes.
        choices.writeClock = false;
        chooseWrite(setupPage(*f.w), choices);
        // These hooks clear the number's edit mark or hide the reset box; in both cases the group
        // is left out of the write.
        if (c.then)
            c.then(setupPage(*f.w));
        WindowDriver(*f.w).action("ActionSetting")->trigger();
        EXPECT_EQ(f.queuedCodes(), (QList<int>{FnReadNumber, FnReadCounters, FnAccessPassword} + c.tail)) << c.name;
        if (c.tail.contains(FnWriteSchedule)) {
            // Index 3 is the first frame after the preamble; the one-tariff schedule goes without
            // a payload.
            EXPECT_EQ(f.queued().value(3), buildRequest(FnWriteSchedule)) << c.name;  // the short form
        }
    }
}

// The reset box is read as the operator left it, whichever page is in front: ticked on
// "Установка", F12 pressed on another page still resets the readings.
TEST(SettingsWriteWindow, TheResetTickedIsWrittenWhicheverPageIsInFront)
{
    // F12 is pressed with each of these sheets in front in turn; the reset box was ticked
    // beforehand.
    for (const char* sheet : {"TabSheet1", "TabSheet6", "TabSheet3", "TabSheet4"}) {
        WriteWindow f;
        chooseWrite(setupPage(*f.w), {.writeClock = false, .reset = true});
        const PagesDriver tabs = pages(*f.w);
        // The sheet is found by its object name and brought to the front before F12.
        tabs.PageControl1->setCurrentWidget(namedChild<QWidget>(*tabs.PageControl1, sheet));
        ASSERT_EQ(tabs.PageControl1->currentWidget()->objectName(), sheet);
        WindowDriver(*f.w).action("ActionSetting")->trigger();
        EXPECT_EQ(f.queuedCodes(), (QList<int>{FnReadNumber, FnReadCounters, FnAccessPassword, FnResetBilling})) << sheet;
    }
}

TEST(SettingsWriteWindow, F12DuringAWriteOrWithoutConnectionQueuesNothing)
{
    WriteWindow f;
    WindowDriver(*f.w).action("ActionSetting")->trigger();
    const auto frames = f.queued();
    // A second F12 while the first write runs leaves the queue exactly as it was.
    WindowDriver(*f.w).action("ActionSetting")->trigger();
    EXPECT_EQ(f.queued(), frames);

    WriteWindow off;
    // The actions and the engine's connected flag are set back to the disconnected state.
    WindowDriver(*off.w).action("ActionDisconnect")->setEnabled(false);
    off.w->session().setConnected(false);
    WindowDriver(*off.w).action("ActionSetting")->trigger();
    EXPECT_TRUE(off.queued().isEmpty());
    EXPECT_FALSE(off.w->session().engine().writeInProgress());
}

TEST(SettingsWriteWindow, BadZoneTariffQueuesNothing)
{
    WriteWindow f;
    chooseWrite(setupPage(*f.w), {.writeSchedule = true, .oneTariff = false});
    // "x" is not one of 1, 2 or 3, so the check stops the write before anything is queued.
    setupPage(*f.w).ValueListEditor1->item(4, 1)->setText(QStringLiteral("x"));
    WindowDriver(*f.w).action("ActionSetting")->trigger();
    EXPECT_TRUE(f.queued().isEmpty());
    EXPECT_FALSE(f.w->session().engine().writeInProgress());
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, "Ошибка");
}

TEST(SettingsWriteWindow, SqlModeSyncsTheClockFirstAndAFailureQueuesNothing)
{
    // -1 stays if the sync is never called, so a missed call fails the check below.
    qsizetype queuedAtSync = -1;
    WriteWindow f(false, true, [&](WindowEnvironment& env) {
        // The lambda holds `f` by reference while `f` is still being built; it is only called at
        // F12, after construction.
        env.syncClockFromServer = [&] { queuedAtSync = f.queued().size(); };
    });
    WindowDriver(*f.w).action("ActionSetting")->trigger();
    // The sync ran before any frame was queued; four frames, the preamble and the clock, follow
    // it.
    EXPECT_EQ(queuedAtSync, 0);
    EXPECT_EQ(f.queued().size(), 4);

    WriteWindow g(false, true, [](WindowEnvironment& env) {
        // A failing sync stops the write; the exception's message becomes the box text as it
        // stands.
        env.syncClockFromServer = [] { throw std::runtime_error("нет связи с сервером"); };
    });
    WindowDriver(*g.w).action("ActionSetting")->trigger();
    EXPECT_TRUE(g.queued().isEmpty());
    EXPECT_FALSE(g.w->session().engine().writeInProgress());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].text, "нет связи с сервером");
}

TEST(SettingsWriteWindow, PasswordIsFilledInOnlyInTheFrameBeingSent)
{
    WriteWindow f;
    TFormMain& w = *f.w;
    chooseWrite(setupPage(w),
                {.accessPassword = QStringLiteral("abc"), .writePassword = true, .newPassword = QStringLiteral("пар")});
    WindowDriver(w).action("ActionSetting")->trigger();
    ExchangeEngine& e = w.session().engine();

    // The meter read on the line: number bytes 01 02 03, counter 0.
    w.session().data().ReadNumber = 0x030201;
    w.session().data().numberKnown = true;
    w.session().data().OperatingSeconds = 0;
    ExchangeEngineProbe::answerHead(e);  // code 1 answered
    ExchangeEngineProbe::answerHead(e);  // code 17 answered
    EXPECT_EQ(e.request(), f.frame(FnAccessPassword, "60 60 60 01 02 03"));
    // Only the request being sent holds the real bytes; the queued copy keeps the zero
    // placeholder.
    EXPECT_EQ(e.commands().head(), buildRequest(FnAccessPassword, ZeroPassword));
    // The timer tick sends the current request through the port, so the port's bytes match it
    // exactly.
    e.Timer1Timer();
    EXPECT_EQ(f.port->sent, e.request());

    // Only the low 16 bits of the counter count; Cyrillic goes as Windows-1251.
    w.session().data().ReadNumber = 0;
    // 0x10005 has 5 in its low 16 bits; the bit above them must not change the frame.
    w.session().data().OperatingSeconds = 0x10005;
    ExchangeEngineProbe::stopReplyTimeout(e);
    ExchangeEngineProbe::answerHead(e);  // code 20 answered
    ExchangeEngineProbe::answerHead(e);  // code 5 answered
    EXPECT_EQ(e.request(), f.frame(FnNewPassword, "EA E0 F5 00 05 00"));
    EXPECT_EQ(e.commands().head(), buildRequest(FnNewPassword, ZeroPassword));
}

TEST(SettingsWriteWindow, NewPasswordReplyMakesItTheAccessPassword)
{
    WriteWindow f;
    TFormMain& w = *f.w;
    chooseWrite(setupPage(w), {.accessPassword = QStringLiteral("old"), .newPassword = QStringLiteral("new")});
    // A code-21 reply while "Записать новый пароль" is unticked leaves the access password as it
    // was.
    w.session().engine().dispatch.dispatch(FnNewPassword, buildRequest(FnNewPassword));
    EXPECT_EQ(setupPage(w).LabeledPass2->text(), "old");  // "Записать новый пароль" not ticked
    setupPage(w).CheckPassword->setChecked(true);
    // With the box ticked the new password becomes the access password and stays in the
    // new-password field.
    w.session().engine().dispatch.dispatch(FnNewPassword, buildRequest(FnNewPassword));
    EXPECT_EQ(setupPage(w).LabeledPass2->text(), "new");
    EXPECT_EQ(setupPage(w).LabeledPass1->text(), "new");
}

TEST(SettingsWriteWindow, PasswordHintsAndInputCheck)
{
    WriteWindow f;
    TFormMain& w = *f.w;
    // The design-time hint has no trailing blank; hints set as the text changes end with one.
    EXPECT_EQ(setupPage(w).LabeledPass1->toolTip(), "00 00 00 00 00 00");  // the design-time hint
    setupPage(w).LabeledPass1->setText(QStringLiteral("ab"));
    // Each character's Windows-1251 byte in hex, padded with zero bytes to six: "ab" gives 61 62
    // followed by four 00.
    EXPECT_EQ(setupPage(w).LabeledPass1->toolTip(), "61 62 00 00 00 00 ");
    setupPage(w).LabeledPass1->clear();
    EXPECT_EQ(setupPage(w).LabeledPass1->toolTip(), "00 00 00 00 00 00 ");
    setupPage(w).LabeledPass2->setText(QStringLiteral("Я1"));
    // Cyrillic "Я" is DF in Windows-1251, and "1" is 31.
    EXPECT_EQ(setupPage(w).LabeledPass2->toolTip(), "DF 31 00 00 00 00 ");

    // Typed characters: one without a Windows-1251 byte is refused with a reason.
    w.show();
    QToolTip::hideText();
    setupPage(w).LabeledPass2->clear();
    // "ω" has no Windows-1251 byte, so it is dropped and the hint is shown; "a" and "Я" are kept.
    typeInto(setupPage(w).LabeledPass2, QStringLiteral("aЯω"));
    EXPECT_EQ(setupPage(w).LabeledPass2->text(), "aЯ");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), PasswordCharacterHint);
    // At most six characters.
    typeInto(setupPage(w).LabeledPass1, QStringLiteral("1234567"));
    EXPECT_EQ(setupPage(w).LabeledPass1->text(), "123456");
    QToolTip::hideText();
}

TEST(SettingsWriteWindow, PlusProposesTheNextLoggedNumberInLocalMode)
{
    WriteWindow f(true);
    TFormMain& w = *f.w;
    // No table, then an empty one: number 1.
    const SettingTable table = SettingTable::inDirectory(f.dir.path());
    QFile::remove(table.path());
    // A missing table gives 1, and so does an empty one, even after the field was set to 50.
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 1);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 1);
    ASSERT_TRUE(table.createIfMissing().ok());
    setupPage(w).SpinEdit_Number->setValue(50);
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 1);

    // Rows 41 and 7 are logged; the proposal is one more than the largest, 42, whatever the insert
    // order.
    for (double number : {41.0, 7.0}) {
        DbParams row = settingInsertParams();
        row.set(QStringLiteral("c_number"), number);
        ASSERT_TRUE(table.QueryInsert(row).ok());
    }
    // The mark is cleared so the check below sees that the click set it again.
    setupPage(w).marks().setMark(setupPage(w).SpinEdit_Number, 0);
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 42);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 1);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    // The field's last number is taken: the operator is told, the field stays.
    DbParams last = settingInsertParams();
    // With this number logged there is no next number left for the field, so the click gives a
    // warning naming 131071.
    last.set(QStringLiteral("c_number"), 131071.0);
    ASSERT_TRUE(table.QueryInsert(last).ok());
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 42);
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Warning);
    EXPECT_TRUE(f.presenter.boxes[0].text.contains("131071"));
}

TEST(SettingsWriteWindow, PlusShowsATableReadErrorAndKeepsTheNumber)
{
    WriteWindow f(true);
    // A file that is not a table under the table's name makes the read fail.
    QFile damaged(QDir(f.dir.path()).filePath(SettingTable::FileName));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a table");
    damaged.close();
    setupPage(*f.w).SpinEdit_Number->setValue(9);
    setupPage(*f.w).BitBtn1->click();
    // A failed read keeps the operator's 9 and shows an error box under "Ошибка БД".
    EXPECT_EQ(setupPage(*f.w).SpinEdit_Number->value(), 9);
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
    EXPECT_EQ(f.presenter.boxes[0].caption, "Ошибка БД");
    EXPECT_FALSE(f.presenter.boxes[0].text.isEmpty());
}

TEST(SettingsWriteWindow, PlusTakesTheSmallestUnprogrammedNumberInSqlMode)
{
    int askedType = -1;
    QVariant answer;
    bool fail = false;
    WriteWindow f(true, true, [&](WindowEnvironment& env) {
        // Stands in for the server query: records the type asked for and returns a single "min"
        // column with no row, one row, or a failure.
        env.queryMaxSql = [&](int typeId) -> DbOutcome<DbRows> {
            askedType = typeId;
            if (fail)
                return DbStatus::failure(QStringLiteral("connection lost"));
            DbRows rows(QStringList{QStringLiteral("min")});
            if (answer.isValid())
                rows.append(QVariantList{answer});
            return rows;
        };
    });
    TFormMain& w = *f.w;
    // The query is asked for this meter type, 6, as the check below shows.
    w.session().engine().setMeterTypeId(6);
    setupPage(w).SpinEdit_Number->setValue(5);
    setupPage(w).marks().setMark(setupPage(w).SpinEdit_Number, 0);
    // No row at all leaves both the number and its mark unchanged.
    setupPage(w).BitBtn1->click();  // no row
    EXPECT_EQ(askedType, 6);
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 5);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 0);
    // A typed null QVariant is still valid, so it is added as a row holding NULL, and that too
    // leaves the number unchanged.
    answer = QVariant(QMetaType(QMetaType::Int));  // NULL: none left
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 5);
    answer = 777;
    // A value of 777 replaces the number and marks it as edited.
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 777);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 1);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    fail = true;
    // A failed query keeps 777 and shows the server's message after the fixed text.
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 777);
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, "Ошибка БД");
    EXPECT_EQ(f.presenter.boxes[0].text, "Следующий номер не получен из БД, номер не изменен. Проверьте сервер БД и "
                                         "повторите.\nСообщение сервера: connection lost");
}
