// The meter session without a window: a poll cycle decoded into its values with the
// signals an observer needs, a write's outcome, silence, a lost port.
#include "session_fixture.h"
#include "test_support.h"
#include "link/frame.h"
#include "meter/meter_format.h"
#include "programming/settings_write.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

MeterState pollState()
{
    MeterState s = defaultMeterState();
    s.factoryNumber = 4711;
    s.status = 0x60;
    s.correction = -5;
    s.zones = {{{1, 0, 0}, {2, 7, 0}, {3, 10, 30}, {1, 12, 0}, {2, 18, 0}, {3, 22, 15}}};
    s.plcGroup = 12;
    s.plcAddress = 34;
    s.display = 0x05;
    s.readings = {10000, 20000, 30000};
    s.billingReadings = TariffEnergy{400, 800, 1200};
    s.operatingSeconds = 3725;
    s.corrections = 3;
    s.billingDay = 15;
    s.billingHour = 23;
    s.routes[1] = PlcRoute{7, 123456};
    return s;
}

// Runs the identification and one whole poll cycle.
void pollOnce(SessionFixture& f)
{
    f.connect();
    for (int i = 0; i < 1 + ExchangeEngine::PollSteps; ++i)
        f.step();
}

SettingsWriteInput clockWrite(const QString& accessPassword)
{
    SettingsWriteInput in;
    in.LabeledPass2 = accessPassword;
    in.CheckTime = true;
    in.DatePicker = QDate(2024, 3, 1);
    in.TimePicker = QTime(9, 5, 7);
    return in;
}

// A meter whose access password is "secret", polled once, and a clock write made with
// `typed` as the access password, with spies on how it ends.
struct ClockWrite : SessionFixture {
    QSignalSpy status{&session, &MeterSession::writeStatusChanged};
    QSignalSpy finished{&session, &MeterSession::writeFinished};
    QSignalSpy failed{&session, &MeterSession::writeFailed};

    explicit ClockWrite(const QString& typed) : SessionFixture(withPassword())
    {
        op.accessPassword = typed;
        pollOnce(*this);
        status.clear();
        session.startSettingsWrite(clockWrite(typed));
    }
    static MeterState withPassword()
    {
        MeterState state = pollState();
        state.password = QByteArray("secret");
        return state;
    }
};

// Sends requests until the settings write under way has ended.
void finishWrite(SessionFixture& f)
{
    for (int i = 0; i < 30 && f.session.engine().writeInProgress(); ++i)
        f.step();
    ASSERT_FALSE(f.session.engine().writeInProgress());
}

} // namespace

TEST(SessionPoll, ACycleIsDecodedIntoTheMeterDataWithOneSignalPerReply)
{
    SessionFixture f(pollState());
    QSignalSpy identity(&f.session, &MeterSession::identityChanged);
    QSignalSpy number(&f.session, &MeterSession::numberRead);
    QSignalSpy status(&f.session, &MeterSession::statusChanged);
    QSignalSpy routes(&f.session, &MeterSession::routeRead);
    QList<QSignalSpy*> once;
    for (auto signal : {&MeterSession::clockRead, &MeterSession::correctionRead, &MeterSession::scheduleRead,
                        &MeterSession::plcAddressRead, &MeterSession::displaySetRead, &MeterSession::readingsRead,
                        &MeterSession::countersRead, &MeterSession::billingRead})
        once << new QSignalSpy(&f.session, signal);

    pollOnce(f);

    const MeterData& m = f.session.data();
    ASSERT_TRUE(m.identity);
    EXPECT_EQ(m.identity->versionText, versionText(1, 5));
    EXPECT_EQ(f.session.engine().meterTypeId(), 8);
    EXPECT_EQ(identity.count(), 2);  // the connect's identification and the cycle's
    EXPECT_EQ(m.ReadNumber, 4711u);
    ASSERT_EQ(number.count(), 1);
    EXPECT_EQ(number[0][0].value<std::uint32_t>(), 4711u);
    ASSERT_TRUE(m.clock);
    EXPECT_EQ(m.clockText, clockText(QDate(2024, 3, 1), QTime(9, 5, 7)));
    EXPECT_EQ(m.StatusByte, 0x60);
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(m.correction, -5);
    ASSERT_TRUE(m.schedule && m.schedule->hasZones);
    EXPECT_EQ(m.schedule->zones[2].tariff, 3);
    EXPECT_EQ(m.schedule->zones[2].start, QTime(10, 30));
    ASSERT_TRUE(m.plcAddress);
    EXPECT_EQ(m.plcAddress->group, 12);
    EXPECT_EQ(m.plcAddress->address, 34);
    ASSERT_TRUE(m.displaySet);
    EXPECT_EQ(m.displaySet->checkBoxes, (std::array<bool, 4>{true, false, true, false}));
    ASSERT_TRUE(m.readings && m.readings->hasBilling);
    EXPECT_EQ(m.readings->current, (std::array<std::int32_t, 3>{10000, 20000, 30000}));
    EXPECT_EQ(m.readings->billing, (std::array<std::int32_t, 3>{400, 800, 1200}));
    EXPECT_EQ(m.OperatingSeconds, 3725u);
    ASSERT_TRUE(m.counters);
    EXPECT_EQ(m.counters->correctionCount, 3);
    ASSERT_TRUE(m.billing);
    EXPECT_EQ(m.billing->day, 15);
    EXPECT_EQ(m.billing->hour, 23);
    EXPECT_EQ(routes.count(), 4);
    ASSERT_TRUE(m.routes[1]);
    EXPECT_EQ(m.routes[1]->kind, RouteReply::Kind::Set);
    EXPECT_EQ(m.routes[1]->number, QStringLiteral("123456"));
    for (QSignalSpy* spy : once) {
        EXPECT_EQ(spy->count(), 1);
        delete spy;
    }
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(u'\n').toStdString();

    // The next cycle with the same status byte does not report it again.
    for (int i = 0; i < ExchangeEngine::PollSteps; ++i)
        f.step();
    EXPECT_EQ(status.count(), 1);
}

TEST(SessionPoll, TheNotReadBoxesKeepTheScheduleBillingDayAndDisplaySetUnread)
{
    SessionFixture f(pollState());
    f.op.schedule = false;
    f.op.display = false;
    QSignalSpy schedule(&f.session, &MeterSession::scheduleRead);
    QSignalSpy billing(&f.session, &MeterSession::billingRead);
    QSignalSpy display(&f.session, &MeterSession::displaySetRead);
    pollOnce(f);
    EXPECT_FALSE(f.session.data().schedule);
    EXPECT_FALSE(f.session.data().billing);
    EXPECT_FALSE(f.session.data().displaySet);
    EXPECT_EQ(schedule.count() + billing.count() + display.count(), 0);
    EXPECT_TRUE(f.session.data().readings);  // the rest is read
}

TEST(SessionAnswering, SixTimeOutsInARowMeanTheMeterIsSilentUntilItAnswersAgain)
{
    SessionFixture f(pollState());
    pollOnce(f);
    QSignalSpy answering(&f.session, &MeterSession::answeringChanged);
    QSignalSpy cleared(&f.session, &MeterSession::meterDataCleared);
    QSignalSpy allowed(&f.session, &MeterSession::writePossible);

    for (int i = 0; i < ExchangeEngine::TimeoutsBeforeReset; ++i)
        f.step(true);
    EXPECT_TRUE(f.session.answering());
    EXPECT_EQ(answering.count(), 0);

    f.step(true);  // the sixth
    EXPECT_FALSE(f.session.answering());
    ASSERT_EQ(answering.count(), 1);
    EXPECT_FALSE(answering[0][0].toBool());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(f.session.data().ReadNumber, 0u);
    EXPECT_FALSE(f.session.data().identity);
    ASSERT_FALSE(allowed.isEmpty());
    EXPECT_FALSE(allowed.last()[0].toBool());
    EXPECT_EQ(f.log.filter(QStringLiteral("Timeout.")).size(), 6);

    f.step();  // the meter is back
    EXPECT_TRUE(f.session.answering());
    ASSERT_EQ(answering.count(), 2);
    EXPECT_TRUE(answering[1][0].toBool());
}

TEST(SessionWrite, AFinishedWriteIsTheOutcomeUntilAnotherMeterAnswers)
{
    ClockWrite f(QStringLiteral("secret"));
    EXPECT_EQ(f.session.writeStatus().kind, WriteStatus::Kind::InProgress);
    EXPECT_EQ(f.session.writeStatus().text, QStringLiteral("Запись…"));
    finishWrite(f);

    EXPECT_EQ(f.finished.count(), 1);
    EXPECT_EQ(f.failed.count(), 0);
    EXPECT_EQ(f.session.writeStatus().kind, WriteStatus::Kind::Result);
    EXPECT_EQ(f.session.writeStatus().text, QStringLiteral("Установки записаны в 09:05:07"));
    EXPECT_EQ(f.meter.state().corrections, 4);  // the meter took the clock

    // The same meter's number keeps the result; another meter's ends it.
    while (f.step() != FnReadNumber) {}
    EXPECT_EQ(f.session.writeStatus().kind, WriteStatus::Kind::Result);
    f.meter.modify([](MeterState& s) { s.factoryNumber = 815; });
    while (f.step() != FnReadNumber) {}
    EXPECT_EQ(f.session.writeStatus().kind, WriteStatus::Kind::None);
    EXPECT_EQ(f.session.writeStatus().text, QString());
    EXPECT_EQ(f.status.count(), 4);  // in progress, the read-back, the result, cleared
}

TEST(SessionWrite, ARefusedPasswordFailsTheWriteWithWhatTheMeterTookBefore)
{
    ClockWrite f(QStringLiteral("secreT"));
    finishWrite(f);

    EXPECT_EQ(f.finished.count(), 0);
    ASSERT_EQ(f.failed.count(), 1);
    EXPECT_TRUE(f.failed[0][0].toString().contains(QStringLiteral("пароль для доступа")))
        << f.failed[0][0].toString().toStdString();
    EXPECT_TRUE(f.session.writeStatus().text.startsWith(QStringLiteral("Ошибка записи в 09:05:07: ")))
        << f.session.writeStatus().text.toStdString();
    EXPECT_EQ(f.meter.state().corrections, 3);
    EXPECT_TRUE(f.session.engine().commands().frames().size() <= 1);  // at most the next poll request
}

TEST(SessionConnection, APortLostUnderAWriteEndsTheConnectionAndFailsTheWrite)
{
    SessionFixture f(pollState());
    pollOnce(f);
    QSignalSpy failed(&f.session, &MeterSession::writeFailed);
    QSignalSpy failures(&f.session, &MeterSession::exchangeFailure);
    f.session.startSettingsWrite(clockWrite(QString()));
    f.step();  // a poll request queued before the write
    f.session.engine().Timer1Timer();  // the write's first request is on the line

    f.session.endConnection(/*portLost=*/true);

    EXPECT_FALSE(f.session.connected());
    EXPECT_TRUE(f.session.engine().commands().isEmpty());
    EXPECT_FALSE(f.session.engine().writeInProgress());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures[0][0].value<ExchangeFailure>().kind, ExchangeFailure::Kind::PortLost);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(f.session.writeStatus().text.contains(QStringLiteral("порт потерян во время запроса")))
        << f.session.writeStatus().text.toStdString();
    // Nothing more goes out on a closed connection.
    f.session.engine().queue(pollRequest(0));
    EXPECT_TRUE(f.session.engine().commands().isEmpty());
}

TEST(SessionWrite, APasswordWithoutTheMetersNumberIsNotSentAndTheWriteSaysWhy)
{
    ClockWrite f(QStringLiteral("secret"));
    for (int i = 0; i < 5 && f.step() != FnReadNumber; ++i) {
    }
    f.session.clearMeterData();  // the number read for the write is lost
    EXPECT_EQ(f.step(), FnReadCounters);

    ASSERT_EQ(f.failed.count(), 1);
    EXPECT_TRUE(f.failed[0][0].toString().contains(QStringLiteral("заводской номер счетчика не известен")))
        << f.failed[0][0].toString().toStdString();
    EXPECT_TRUE(f.failed[0][0].toString().contains(QStringLiteral("До ошибки в счетчик ничего не записано.")));
    for (const QByteArray& frame : f.port->frames())
        EXPECT_NE(static_cast<std::uint8_t>(frame[0]), FnAccessPassword);
    EXPECT_EQ(f.meter.state().corrections, 3);  // nothing written
}

// A write started for the meter whose data were read, when another has taken its place
// on the line (a conveyor): the write's own read of the number finds it, and nothing goes.
TEST(SessionWrite, AWriteForOneMeterThatFindsAnotherOnTheLineWritesNothing)
{
    SessionFixture f(ClockWrite::withPassword());
    pollOnce(f);
    QSignalSpy finished(&f.session, &MeterSession::writeFinished);
    QSignalSpy failed(&f.session, &MeterSession::writeFailed);
    const std::uint32_t polled = f.session.data().ReadNumber;
    ASSERT_NE(polled, 815u);
    f.meter.modify([](MeterState& s) { s.factoryNumber = 815; });
    f.session.startSettingsWrite(clockWrite(QStringLiteral("secret")), polled);
    finishWrite(f);

    ASSERT_EQ(failed.count(), 1);
    const QString why = failed[0][0].toString();
    EXPECT_TRUE(why.contains(QStringLiteral("на линии уже другой счетчик (заводской номер 815, а запись начата для %1)").arg(polled)))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("До ошибки в счетчик ничего не записано.")));
    for (const QByteArray& frame : f.port->frames())
        EXPECT_NE(static_cast<std::uint8_t>(frame[0]), FnAccessPassword);
    EXPECT_EQ(f.meter.state().corrections, 3);  // nothing written

    // Started for the meter that is there, it is written.
    f.session.startSettingsWrite(clockWrite(QStringLiteral("secret")), 815);
    finishWrite(f);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.meter.state().corrections, 4);
}

TEST(SessionWrite, AClockFollowingTheWorkstationIsBuiltAndTimedForTheSecondItsLastByteReaches)
{
    SessionFixture f(ClockWrite::withPassword());
    f.op.clock = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7, 300));
    pollOnce(f);
    SettingsWriteInput in = clockWrite(QStringLiteral("secret"));
    in.clockFollowsWorkstation = true;
    f.session.startSettingsWrite(in);
    for (int i = 0; i < 6 && static_cast<std::uint8_t>(f.session.engine().request()[0]) != FnWriteClock; ++i)
        f.step();

    // Its eleven bytes after the code take 25 ms at 4800 baud: sent 675 ms from now,
    // the last one arrives at 09:05:08.000, the time it carries (a Friday).
    EXPECT_EQ(f.session.engine().request(), buildRequest(FnWriteClock, hexBytes("08 05 09 05 01 03 24 80")));
    EXPECT_EQ(f.session.engine().timer1().interval(), 675);
    EXPECT_EQ(f.session.clockWritten(), QDateTime(QDate(2024, 3, 1), QTime(9, 5, 8)));
    EXPECT_EQ(f.step(), FnWriteClock);
    EXPECT_EQ(f.session.engine().timer1().interval(), ExchangeEngine::SendIntervalMs);
}
