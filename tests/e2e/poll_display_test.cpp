// One poll cycle against the virtual meter: what the window shows, with Russian
// regional settings, for a meter in a known state.
#include "page_drivers.h"
#include "e2e_fixture.h"
#include "link/frame.h"
#include "refused_calls.h"
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QSet>
#include <QTest>
#include <QTimeEdit>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

constexpr qint64 MeterAheadMs = (3 * 86400 + 2 * 3600 + 5 * 60) * 1000LL;

MeterState knownState()
{
    MeterState s = defaultMeterState();
    s.versionMajor = 1;
    s.versionMinor = 12;
    s.typeCode = 0x048012;
    s.factoryNumber = 4711;
    s.clockOffsetMs = MeterAheadMs;
    s.status = 0xE0;
    s.correction = -7;
    s.oneTariff = false;
    s.zones = {{{1, 0, 0}, {2, 7, 0}, {3, 9, 15}, {2, 12, 0}, {3, 18, 45}, {1, 22, 0}}};
    s.plcGroup = 47;
    s.plcAddress = 11;
    s.display = 0x05;
    s.readings = {10000, -4, 123456789};
    s.billingReadings = TariffEnergy{4000, 0, 1};
    s.operatingSeconds = 3725;
    s.corrections = 3;
    s.billingDay = 15;
    s.billingHour = 7;
    return s;
}

const std::uint8_t DecodedCodes[] = {FnIdentification, FnReadNumber,  FnReadClock,    FnReadCorrection, FnReadSchedule,
                                     FnReadPlcAddress, FnReadDisplay, FnReadReadings, FnReadCounters,   FnReadBilling};

// True when, from frame `from` on, the meter received a request of every code in
// `codes` and some request after it: the window sends the next request only once the
// reply to the previous one has been handled (or timed out). The frames the meter
// received are counted rather than frames sent, so a request lost on the line is
// simply waited for in the next cycle.
bool answeredSince(const VirtualMeter& meter, std::initializer_list<std::uint8_t> codes, qsizetype from = 0)
{
    const QList<QByteArray> frames = meter.receivedFrames();
    QSet<std::uint8_t> seen;
    for (qsizetype i = from; i + 1 < frames.size(); ++i)
        seen.insert(static_cast<std::uint8_t>(frames[i][0]));
    return std::all_of(codes.begin(), codes.end(), [&](std::uint8_t c) { return seen.contains(c); });
}

bool everyStepAnswered(const VirtualMeter& meter)
{
    return std::all_of(std::begin(DecodedCodes), std::end(DecodedCodes),
                       [&](std::uint8_t c) { return answeredSince(meter, {c}); });
}

// The clock texts the meter may have shown between `from` and `to` (workstation time).
QStringList meterClockTexts(const QDateTime& from, const QDateTime& to)
{
    QStringList texts;
    for (QDateTime t = from.addSecs(-1); t <= to.addSecs(1); t = t.addSecs(1))
        texts << t.addMSecs(MeterAheadMs).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return texts;
}

QString lineTexts(std::initializer_list<QLineEdit*> fields)
{
    QStringList out;
    for (QLineEdit* f : fields)
        out << f->text();
    return out.join(u'|');
}

} // namespace

TEST(PollDisplay, EveryMeterDataFieldAfterOnePollCycle)
{
    E2eFixture f(knownState());
    TFormMain& w = f.start();
    // Read the schedule, billing day and display set too.
    setupPage(w).CheckReadTarif->setChecked(false);
    setupPage(w).CheckNoIndi->setChecked(false);
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return everyStepAnswered(f.meter); }, 20000));
    // The meter's clock and operating time are shown at the workstation clock's next second.
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return !setupPage(w).LabeledCurTime->text().isEmpty() && !setupPage(w).LabeledOff->text().isEmpty(); }, 3000));
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(setupPage(w).LabeledVersion->text(), QStringLiteral("1.12"));
    EXPECT_EQ(setupPage(w).EditType->text(), QStringLiteral("ЛЕНТАР-3Д М (3т.)"));
    EXPECT_EQ(w.session().engine().meterTypeId(), 8);
    EXPECT_EQ(setupPage(w).SpinEdit_Number->text(), QStringLiteral("4711"));
    EXPECT_EQ(w.session().data().ReadNumber, 4711u);
    EXPECT_FALSE(setupPage(w).SpinEdit_Number->isEnabled());
    EXPECT_FALSE(setupPage(w).BitBtn1->isEnabled());

    EXPECT_TRUE(meterClockTexts(before, after).contains(setupPage(w).LabeledCurTime->text())) << setupPage(w).LabeledCurTime->text().toStdString();
    EXPECT_TRUE(setupPage(w).CheckSummer->isChecked());
    EXPECT_EQ(w.session().data().StatusByte, 0xE0);
    EXPECT_EQ(setupPage(w).Memo1->toPlainText(),
              QStringLiteral("Дата и время таймера не установлены.\nНеисправность таймера календаря."));
    EXPECT_EQ(setupPage(w).LabeledDelta->text(), QString());  // drift only with the production database

    const std::uint32_t s = w.session().data().OperatingSeconds;
    EXPECT_GE(s, 3725u);
    EXPECT_LE(s, 3725u + std::uint32_t(before.secsTo(after)) + 1);
    // The session's operating time as the field shows it (it may have moved on meanwhile).
    const auto operating = [&] {
        const std::uint32_t now = w.session().data().OperatingSeconds;
        return QStringLiteral("%1:%2:%3").arg(now / 3600).arg(now % 3600 / 60, 2, 10, QChar('0')).arg(now % 60, 2, 10, QChar('0'));
    };
    E2eFixture::waitUntil([&] { return setupPage(w).LabeledOff->text() == operating(); }, 3000);
    EXPECT_EQ(setupPage(w).LabeledOff->text(), operating());
    EXPECT_EQ(setupPage(w).LabeledNCorrect->text(), QStringLiteral("3"));

    EXPECT_EQ(setupPage(w).SpinClock->text(), QStringLiteral("-7"));
    EXPECT_FALSE(setupPage(w).CheckOneTarif->isChecked());
    QStringList zones;
    for (int z = 0; z < 6; ++z)
        zones << setupPage(w).ValueListEditor1->item(z, 0)->text() + '=' + setupPage(w).ValueListEditor1->item(z, 1)->text() + ' ' +
                     setupPage(w).Picker_Zone[z]->text();
    EXPECT_EQ(zones, QStringList({"0=1 00:00", "1=2 07:00", "2=3 09:15", "3=2 12:00", "4=3 18:45", "5=1 22:00"}));
    EXPECT_EQ(setupPage(w).SpinDay->text(), QStringLiteral("15"));
    EXPECT_EQ(setupPage(w).SpinHour->text(), QStringLiteral("7"));
    EXPECT_EQ(QString("%1%2%3%4").arg(setupPage(w).CheckBox1->isChecked()).arg(setupPage(w).CheckBox2->isChecked())
                  .arg(setupPage(w).CheckBox3->isChecked()).arg(setupPage(w).CheckBox4->isChecked()),
              QStringLiteral("1010"));
    EXPECT_EQ(plcPage(w).EditGroup->text(), QStringLiteral("47"));
    EXPECT_EQ(plcPage(w).EditAddress->text(), QStringLiteral("11"));

    EXPECT_EQ(lineTexts({setupPage(w).EditTariff1, setupPage(w).EditTariff2, setupPage(w).EditTariff3}), QStringLiteral("2,500|-0,001|30864,197"));
    EXPECT_EQ(lineTexts({setupPage(w).LabeledTariff1, setupPage(w).LabeledTariff2, setupPage(w).LabeledTariff3}), QStringLiteral("1,000|0,000|0,000"));

    // Polled values leave no edit marks behind.
    for (QWidget* c : std::initializer_list<QWidget*>{setupPage(w).SpinEdit_Number, setupPage(w).SpinClock, setupPage(w).SpinDay, setupPage(w).SpinHour, setupPage(w).CheckSummer,
                                                      setupPage(w).CheckBox1, setupPage(w).CheckBox3, setupPage(w).LabeledDelta})
        EXPECT_EQ(setupPage(w).marks().mark(c), 0) << c->objectName().toStdString();
    const QString log = logPage(w).Memo_Terminal->toPlainText();
    for (const char* warning : {"ошибоч", "Некорректный", "короче"})
        EXPECT_FALSE(log.contains(QString::fromUtf8(warning))) << log.toStdString();
}

TEST(PollDisplay, AnOperatorNumberSurvivesTheNextPoll)
{
    MeterState state = knownState();
    state.factoryNumber = 0;  // not numbered yet: the field stays editable
    E2eFixture f(state, "Master=1\n");
    TFormMain& w = f.start();
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return everyStepAnswered(f.meter); }, 20000));
    ASSERT_TRUE(setupPage(w).SpinEdit_Number->isEnabled());
    ASSERT_EQ(setupPage(w).SpinEdit_Number->value(), 0);

    setupPage(w).SpinEdit_Number->selectAll();
    QTest::keyClicks(setupPage(w).SpinEdit_Number, QStringLiteral("12345"));
    ASSERT_EQ(setupPage(w).SpinEdit_Number->value(), 12345);

    const qsizetype edited = f.meter.receivedFrames().size();
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return answeredSince(f.meter, {FnReadNumber, FnReadCounters}, edited); }, 20000));
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 12345);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 1);
    EXPECT_EQ(w.session().data().ReadNumber, 0u);
    // The rest of the cycle still comes in.
    EXPECT_EQ(setupPage(w).EditType->text(), QStringLiteral("ЛЕНТАР-3Д М (3т.)"));
    EXPECT_EQ(setupPage(w).LabeledNCorrect->text(), QStringLiteral("3"));
}

TEST(PollDisplay, AOneTariffMeterIsOnlyAskedForItsIdentification)
{
    E2eFixture f(oneTariffMeterState());
    TFormMain& w = f.start();
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(f.pollFrames(8, 20000));

    const QList<QByteArray> frames = f.meter.receivedFrames();
    ASSERT_GE(frames.size(), 8);
    for (const QByteArray& frame : frames)
        EXPECT_EQ(frame.toHex(' ').toStdString(), buildRequest(FnIdentification).toHex(' ').toStdString());
    EXPECT_EQ(setupPage(w).EditType->text(), QStringLiteral("ЛЕНТАР-3Д М (1т.)"));
    EXPECT_EQ(setupPage(w).LabeledVersion->text(), QString());
    EXPECT_EQ(w.session().engine().meterTypeId(), 0);
}

namespace {

// The tariff readings the window shows for the known meter at 1200 baud, the meter
// putting its replies on the line at that speed (the 28-byte readings reply alone
// takes about 257 ms); empty when none appeared in time.
QString readingsShownAt1200Baud()
{
    E2eFixture f(knownState());
    f.meter.setPacing(true);
    TFormMain& w = f.start();
    const WindowDriver d{w};
    d.choose(QStringLiteral("ComboBaud"), QStringLiteral("1200"));
    if (d.combo("ComboBaud")->currentText() != QStringLiteral("1200") || !f.connect())
        return {};
    E2eFixture::waitUntil([&] { return !setupPage(w).EditTariff1->text().isEmpty(); }, 20000);
    return lineTexts({setupPage(w).EditTariff1, setupPage(w).EditTariff2, setupPage(w).EditTariff3});
}

const QString ReadingsOfTheKnownMeter = QStringLiteral("2,500|-0,001|30864,197");

} // namespace

TEST(PollDisplay, ReadingsShowAt1200Baud)
{
    EXPECT_EQ(readingsShownAt1200Baud(), ReadingsOfTheKnownMeter);
}

// Sandboxes and container profiles refuse the port's wait to the microsecond (EPERM):
// the port then waits in milliseconds, and the readings still appear. The refusal
// cannot be taken back, so the window runs in a process of its own.
TEST(PollDisplay, ReadingsShowWhereTheFineWaitIsRefused)
{
    if (!canRefuseSystemCalls())
        GTEST_SKIP() << "this kernel cannot refuse system calls";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(refuseSystemCalls({SYS_epoll_pwait2}, EPERM) && readingsShownAt1200Baud() == ReadingsOfTheKnownMeter ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}
