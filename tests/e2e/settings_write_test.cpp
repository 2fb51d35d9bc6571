// The settings write end to end: the window programs the virtual meter over a real
// pseudo-terminal, and what the meter then holds, what the window shows and what the
// local log records are checked.
#include "page_drivers.h"
#include "../records/dbf_reader.h"
#include "app/indicator_shape.h"
#include "e2e_fixture.h"
#include "e2e_write_helpers.h"
#include "link/frame.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QLabel>
#include <QTimeEdit>
#include <algorithm>
#include <iostream>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {




// Wall-clock readings as plain numbers, the way the meter keeps its clock.
qint64 naiveMs(const QDateTime& t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}

QList<int> codesOf(const QList<QByteArray>& frames)
{
    QList<int> codes;
    for (const QByteArray& frame : frames)
        codes << static_cast<std::uint8_t>(frame[0]);
    return codes;
}

const QList<int> WriteCodes = {FnWriteNumber,  FnWriteClock,   FnWriteCorrection, FnWriteSchedule, FnWritePlcAddress,
                               FnWriteDisplay, FnNewPassword, FnWriteBilling,    FnResetBilling};

// The state as it is without the counter that keeps running.
MeterState frozen(MeterState s)
{
    s.operatingSeconds = 0;
    return s;
}


// A write whose correction comes before the schedule and the display set, each of which
// would change the meter.
const WriteChoices CorrectionScheduleAndDisplay{.writeClock = false,
                                                .writeCorrection = true,
                                                .correction = -9,
                                                .writeSchedule = true,
                                                .oneTariff = true,
                                                .writeDisplay = true,
                                                .display = {false}};

struct WriteE2e : E2eFixture {
    explicit WriteE2e(const MeterState& state) : E2eFixture(state, "Master=1\n") {}

    // Connected, and one whole poll cycle read, so the window shows this meter.
    TFormMain& ready()
    {
        TFormMain& w = start();
        EXPECT_TRUE(connect());
        EXPECT_TRUE(pollFrames(ExchangeEngine::PollSteps + 1));
        EXPECT_TRUE(waitUntil([&] { return WindowDriver(w).action("ActionSetting")->isEnabled(); }));
        return w;
    }
    // Runs F12 and waits for the write's outcome on the indicator.
    bool write(TFormMain& w, const QColor& outcome)
    {
        WindowDriver(w).action("ActionSetting")->trigger();
        return waitUntil([&] { return indicatorShows(w, outcome); }, 10000);
    }
};

} // namespace

TEST(SettingsWriteE2e, EveryGroupProgramsTheMeterLogsOnceAndIsReadBack)
{
    MeterState initial = defaultMeterState();
    initial.password = passwordBytes(QStringLiteral("Ключ1"));
    initial.billingReadings = TariffEnergy{400, 800, 1200};
    WriteE2e f(initial);
    TFormMain& w = f.ready();
    ASSERT_EQ(loggedRows(f.dir.path()), 0);

    const QDateTime target = QDateTime::currentDateTime().addDays(3).addSecs(5 * 3600);
    const std::array<int, 6> tariffs = {2, 1, 3, 1, 2, 3};
    const std::array<std::optional<QTime>, 6> starts = {QTime(0, 0), QTime(7, 0), QTime(9, 15), QTime(12, 0), QTime(18, 45), QTime(23, 0)};
    chooseWrite(setupPage(w), {.accessPassword = QStringLiteral("Ключ1"),
                               .writePassword = true,
                               .newPassword = QStringLiteral("qwerty"),
                               .writeClock = true,
                               .date = target.date(),
                               .time = target.time(),
                               .summerTimeSwitch = true,
                               .number = 123456,
                               .writeCorrection = true,
                               .correction = -5,
                               .writeSchedule = true,
                               .oneTariff = false,
                               .tariffs = tariffs,
                               .starts = starts,
                               .billingDay = 25,
                               .billingHour = 13,
                               .writeDisplay = true,
                               .display = {false, false, true, true},
                               .reset = true});

    const QDateTime written = QDateTime::currentDateTime();
    ASSERT_TRUE(f.write(w, Green));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    MeterState expected = f.meter.state();
    expected.factoryNumber = 123456;
    expected.plcGroup = 34;
    expected.plcAddress = 56;
    expected.correction = -5;
    expected.oneTariff = false;
    for (int zone = 0; zone < 6; ++zone)
        expected.zones[zone] = {std::uint8_t(tariffs[zone]), std::uint8_t(starts[zone]->hour()),
                                std::uint8_t(starts[zone]->minute())};
    expected.billingDay = 25;
    expected.billingHour = 13;
    expected.display = 0x0C;
    expected.billingReadings.reset();
    expected.password = passwordBytes(QStringLiteral("qwerty"));
    expected.status = 0x80;  // summer time switching on, clock set
    expected.corrections = initial.corrections + 1;
    const MeterState now = f.meter.state();
    // The clock: the pickers' moment plus the second that covers the queue.
    const qint64 aheadMs = naiveMs(target.addSecs(1)) - naiveMs(written);
    EXPECT_NEAR(double(now.clockOffsetMs), double(aheadMs), 1500.0);
    expected.clockOffsetMs = now.clockOffsetMs;
    EXPECT_EQ(frozen(now), frozen(expected));

    // The new password is now the access password.
    EXPECT_EQ(setupPage(w).LabeledPass2->text(), "qwerty");
    EXPECT_EQ(loggedRows(f.dir.path()), 1);

    // Polling resumes and shows the meter's new values.
    // A numbered meter keeps its number: the field is locked for it.
    EXPECT_TRUE(f.waitUntil([&] { return setupPage(w).SpinEdit_Number->value() == 123456 && !setupPage(w).SpinEdit_Number->isEnabled(); }));
    EXPECT_TRUE(f.waitUntil([&] {
        return setupPage(w).SpinClock->value() == -5 && setupPage(w).SpinDay->value() == 25 && setupPage(w).SpinHour->value() == 13 &&
               plcPage(w).EditGroup->text() == "34" && plcPage(w).EditAddress->text() == "56" && setupPage(w).LabeledTariff1->text().isEmpty() &&
               !setupPage(w).CheckBox1->isChecked() && setupPage(w).CheckBox4->isChecked();
    }));
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));
    EXPECT_EQ(loggedRows(f.dir.path()), 1);  // logged exactly once
}

TEST(SettingsWriteE2e, WrongAccessPasswordChangesNothing)
{
    MeterState initial = defaultMeterState();
    initial.factoryNumber = 4711;
    initial.password = passwordBytes(QStringLiteral("secret"));
    WriteE2e f(initial);
    TFormMain& w = f.ready();
    const MeterState before = f.meter.state();

    chooseWrite(setupPage(w), {.accessPassword = QStringLiteral("secreT"),
                               .writeClock = true,
                               .date = QDate(2031, 5, 5),
                               .writeCorrection = true,
                               .correction = 7,
                               .writeDisplay = true,
                               .reset = true});
    logPage(w).CheckBox_Terminal->setChecked(true);
    ASSERT_TRUE(f.write(w, Red));
    // The meter refused the password itself.
    EXPECT_TRUE(logPage(w).Memo_Terminal->toPlainText().contains("Ошибка: Доступ запрещен"));

    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, "Ошибка");
    EXPECT_TRUE(f.presenter.boxes[0].text.startsWith("Во время записи установок произошла ошибка."));
    EXPECT_FALSE(w.session().engine().writeInProgress());
    EXPECT_EQ(frozen(f.meter.state()), frozen(before));
    // Nothing behind the refused password went out, and polling goes on.
    EXPECT_TRUE(f.pollFrames(3));
    const QList<int> codes = codesOf(f.meter.receivedFrames());
    EXPECT_TRUE(codes.contains(FnAccessPassword));
    for (int code : WriteCodes)
        EXPECT_FALSE(codes.contains(code)) << code;
    EXPECT_EQ(loggedRows(f.dir.path()), 0);
}

// Ticked on "Установка", F12 pressed with "Журнал" in front: the meter's readings on
// the billing day and hour are reset all the same.
TEST(SettingsWriteE2e, TheResetTickedReachesTheMeterWithAnotherPageInFront)
{
    MeterState initial = defaultMeterState();
    initial.billingReadings = TariffEnergy{400, 800, 1200};
    WriteE2e f(initial);
    TFormMain& w = f.ready();
    chooseWrite(setupPage(w), {.writeClock = false, .reset = true});
    pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet3);
    ASSERT_TRUE(f.write(w, Green));
    EXPECT_EQ(framesWithCode(f.meter, FnResetBilling), 1);
    EXPECT_FALSE(f.meter.state().billingReadings.has_value());
    EXPECT_EQ(loggedRows(f.dir.path()), 1);
}

TEST(SettingsWriteE2e, TimeOutInTheMiddleDropsTheRestAndPollingResumes)
{
    WriteE2e f(defaultMeterState());
    TFormMain& w = f.ready();
    const MeterState before = f.meter.state();

    MeterFault silence = faultOf(FaultKind::Silence);
    silence.functionCode = FnWriteCorrection;
    silence.count = 1;
    f.meter.injectFault(silence);
    chooseWrite(setupPage(w), CorrectionScheduleAndDisplay);
    f.meter.clearReceived();
    ASSERT_TRUE(f.write(w, Red));
    EXPECT_EQ(f.presenter.boxes.size(), 1);

    // The correction went unanswered: the schedule and display writes behind it were
    // dropped, and the meter keeps what it had.
    EXPECT_EQ(frozen(f.meter.state()), frozen(before));
    ASSERT_TRUE(f.pollFrames(3));
    const QList<QByteArray> frames = f.meter.receivedFrames();
    const QList<int> codes = codesOf(frames);
    const qsizetype silent = codes.indexOf(FnWriteCorrection);
    ASSERT_GE(silent, 3);
    EXPECT_EQ(codes.mid(silent - 3, 4), (QList<int>{FnReadNumber, FnReadCounters, FnAccessPassword, FnWriteCorrection}));
    // What follows is the poll cycle again.
    QList<QByteArray> polls;
    for (int step = 0; step < ExchangeEngine::PollSteps; ++step)
        polls << pollRequest(step);
    ASSERT_GT(frames.size(), silent + 1);
    for (qsizetype i = silent + 1; i < frames.size(); ++i)
        EXPECT_TRUE(polls.contains(frames[i])) << "request " << i << ": " << frames[i].toHex(' ').data();
    EXPECT_EQ(loggedRows(f.dir.path()), 0);
}

TEST(SettingsWriteE2e, LateReplyWhileTheFailureBoxIsOpenProgramsNothingMore)
{
    WriteE2e f(defaultMeterState());
    TFormMain& w = f.ready();
    const MeterState before = f.meter.state();

    // The correction is acknowledged after the time-out, while the box is open.
    MeterFault late = faultOf(FaultKind::LateReply);
    late.functionCode = FnWriteCorrection;
    late.count = 1;
    late.delayMs = 400;
    f.meter.injectFault(late);
    f.presenter.openMs = 1500;
    chooseWrite(setupPage(w), CorrectionScheduleAndDisplay);
    WindowDriver(w).action("ActionSetting")->trigger();
    ASSERT_TRUE(f.waitUntil([&] { return f.presenter.boxes.size() == 1; }, 10000));
    f.presenter.openMs = 0;
    ASSERT_TRUE(f.pollFrames(3));

    // Neither the display set nor the schedule behind the correction reached the meter,
    // and nothing was logged.
    const MeterState after = f.meter.state();
    EXPECT_EQ(after.display, before.display);
    EXPECT_EQ(after.oneTariff, before.oneTariff);
    EXPECT_EQ(after.zones, before.zones);
    const QList<int> codes = codesOf(f.meter.receivedFrames());
    EXPECT_FALSE(codes.contains(FnWriteDisplay));
    EXPECT_FALSE(codes.contains(FnWriteSchedule));
    EXPECT_EQ(loggedRows(f.dir.path()), 0);
    EXPECT_EQ(f.presenter.boxes.size(), 1);
}

TEST(SettingsWriteE2e, AnEditDuringASlowWriteChangesNeitherTheMeterNorItsRow)
{
    MeterState initial = defaultMeterState();
    initial.factoryNumber = 5150;
    initial.password = passwordBytes(QStringLiteral("old111"));
    WriteE2e f(initial);
    TFormMain& w = f.ready();
    chooseWrite(setupPage(w), {.accessPassword = QStringLiteral("old111"),
                               .writePassword = true,
                               .newPassword = QStringLiteral("new222"),
                               .writeSchedule = true,
                               .oneTariff = true,
                               .billingDay = 12,
                               .billingHour = 3});
    f.meter.setReplyDelay(120);  // a slow meter: the write takes about a second

    WindowDriver(w).action("ActionSetting")->trigger();
    f.waitUntil([] { return false; }, 300);
    ASSERT_TRUE(w.session().engine().writeInProgress());
    // The operator changes "Установка" while the meter is still being written.
    chooseWrite(setupPage(w), {.newPassword = QStringLiteral("edit33"), .billingDay = 20, .billingHour = 7});
    ASSERT_TRUE(f.waitUntil([&] { return indicatorShows(w, Green); }, 10000));

    // The meter holds what was chosen at the press, and so does its row.
    const MeterState now = f.meter.state();
    EXPECT_EQ(now.password, passwordBytes(QStringLiteral("new222")));
    EXPECT_EQ(now.billingDay, 12);
    EXPECT_EQ(now.billingHour, 3);
    const QJsonArray rows = dbfreadRecords(SettingTable::inDirectory(f.dir.path()).path());
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.value("pass").toString(), "new222");
    EXPECT_EQ(row.value("account_d").toDouble(), 12);
    EXPECT_EQ(row.value("account_h").toDouble(), 3);
    EXPECT_EQ(row.value("c_number").toDouble(), 5150);
    // The password the meter took is now the access password.
    EXPECT_EQ(setupPage(w).LabeledPass2->text(), "new222");
}

// F12 pressed again 1.2 to 1.8 s after the last write ended, each time with a new
// password: the indicator's clear, 2 s after the last write, falls inside the next one
// (a slow meter: the number, the counter, the access password and the new one take
// about 0.65 s), before one password request or the other is built. The meter holds
// exactly the password typed, and every row its number.
TEST(SettingsWriteE2e, F12PressedAgainWithinTheIndicatorsTwoSecondsGivesTheMeterTheTypedPassword)
{
    MeterState initial = defaultMeterState();
    initial.factoryNumber = 5260;
    initial.password = passwordBytes(QStringLiteral("old111"));
    WriteE2e f(initial);
    TFormMain& w = f.ready();
    const WindowDriver d{w};
    chooseWrite(setupPage(w),
                {.accessPassword = QStringLiteral("old111"), .writePassword = true, .writeClock = false, .writeCorrection = false});
    f.meter.setReplyDelay(100);
    const int spacingsMs[] = {1200, 1400, 1500, 1600, 1700, 1800, 0};
    QStringList typed;
    for (int spacing : spacingsMs) {
        typed << QStringLiteral("pw%1").arg(typed.size(), 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionSetting")->isEnabled(); }));
        setupPage(w).LabeledPass1->setText(typed.last());
        d.action("ActionSetting")->trigger();
        ASSERT_TRUE(f.waitUntil([&] { return !w.session().engine().writeInProgress(); }, 10000));
        ASSERT_TRUE(indicatorShows(w, Green)) << typed.last().toStdString() << ": " << f.presenter.boxes.value(0).text.toStdString();
        EXPECT_EQ(f.meter.state().password, passwordBytes(typed.last()));
        EXPECT_EQ(setupPage(w).LabeledPass2->text(), typed.last());  // it opens the meter next time
        f.waitUntil([] { return false; }, spacing);
    }
    const QJsonArray rows = dbfreadRecords(SettingTable::inDirectory(f.dir.path()).path());
    ASSERT_EQ(rows.size(), typed.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].toObject().value("c_number").toDouble(), 5260) << i;
        EXPECT_EQ(rows[i].toObject().value("pass").toString(), typed[i]);
    }
}

TEST(SettingsWriteE2e, AMeterNumberBeyondTheFieldIsRecordedAsTheMeterReportedIt)
{
    MeterState initial = defaultMeterState();
    initial.factoryNumber = 200000;
    WriteE2e f(initial);
    TFormMain& w = f.ready();
    // The field keeps its range and the window says so.
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), setupPage(w).SpinEdit_Number->maximum());
    EXPECT_FALSE(setupPage(w).LabelNumberRange->isHidden());
    EXPECT_TRUE(setupPage(w).LabelNumberRange->text().contains("200000"))
        << setupPage(w).LabelNumberRange->text().toStdString();

    ASSERT_TRUE(f.write(w, Green));
    const QJsonArray rows = dbfreadRecords(SettingTable::inDirectory(f.dir.path()).path());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("c_number").toDouble(), 200000);
    EXPECT_EQ(f.meter.state().factoryNumber, 200000u);  // no number was written
}

// Waits for the moment `phaseMs` into a second of the workstation clock.
void waitForPhase(int phaseMs)
{
    waitUntil([&] { return (QTime::currentTime().msec() - phaseMs + 1000) % 1000 < 8; }, 1500);
}

TEST(SettingsWriteE2e, TheClockFollowingTheWorkstationReachesTheMeterWithinFiftyMilliseconds)
{
    WriteE2e f(defaultMeterState());
    TFormMain& w = f.ready();
    const WindowDriver d{w};
    // The start-up state: only the clock, the pickers following the workstation clock.
    ASSERT_TRUE(setupPage(w).CheckTime->isChecked());
    QList<qint64> offsets;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionSetting")->isEnabled(); }));
        waitForPhase(i * 50);  // each press at another phase of the second
        const qsizetype before = f.meter.model().clockWrites().size();
        d.action("ActionSetting")->trigger();
        ASSERT_TRUE(f.waitUntil([&] { return f.meter.model().clockWrites().size() > before && !w.session().engine().writeInProgress(); }, 10000));
        offsets << f.meter.model().clockWrites().last().offsetMs();
    }
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    qint64 worst = 0;
    for (qint64 offset : offsets)
        worst = std::max(worst, std::abs(offset));
    QStringList shown;
    for (qint64 offset : offsets)
        shown << QString::number(offset);
    std::cout << "clock offsets (ms, written minus arrival): " << shown.join(' ').toStdString() << "; worst " << worst << '\n';
    EXPECT_LE(worst, 50);
}
