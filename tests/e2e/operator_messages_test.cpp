// What the operator is told while working with the virtual meter: a port that goes
// away while connected, a meter that stops answering, a settings write that fails
// (why, and what the meter already took) or succeeds, and meter data that look live
// only while connected. Boxes run an event loop while "open", as real modal boxes do.
#include "page_drivers.h"
#include "app/indicator_shape.h"
#include "app/bench/bench_log.h"
#include "e2e_fixture.h"
#include "e2e_write_helpers.h"
#include "link/frame.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QTimeEdit>
#include "setup_page_driver.h"
#include "window_driver.h"
#include "vanishing_device.h"

namespace {

const QString FailedWriteText = QStringLiteral(
    "Во время записи установок произошла ошибка. Возможно, пароль для доступа некорректен. Время в расписании "
    "должно нарастать. Проверьте это.");

struct MessagesE2e : E2eFixture {
    explicit MessagesE2e(const MeterState& state = defaultMeterState()) : E2eFixture(state)
    {
        // The operator reads each box for a moment; timers and the port go on meanwhile.
        presenter.whileOpen = [] {
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        };
    }
    // Connected, and one whole poll cycle read, so the window shows this meter.
    TFormMain& ready()
    {
        TFormMain& w = start();
        EXPECT_TRUE(connect());
        EXPECT_TRUE(pollFrames(ExchangeEngine::PollSteps + 1));
        EXPECT_TRUE(waitUntil([&] { return WindowDriver(w).action("ActionSetting")->isEnabled(); }));
        return w;
    }
    bool indicatorShows(const QColor& colour) const
    {
        return !WindowDriver(*window).indicator()->isHidden() && WindowDriver(*window).indicator()->fill() == colour;
    }
};

QList<QWidget*> meterDataFields(const TFormMain& w)
{
    return {setupPage(w).LabeledCurTime, setupPage(w).LabeledVersion,  setupPage(w).EditType,       setupPage(w).LabeledNCorrect, setupPage(w).LabeledOff,
            setupPage(w).LabeledTariff1, setupPage(w).LabeledTariff2,  setupPage(w).LabeledTariff3, setupPage(w).EditTariff1,     setupPage(w).EditTariff2,
            setupPage(w).EditTariff3,    plcPage(w).EditGroup,       plcPage(w).EditAddress};
}

bool allEnabled(const TFormMain& w, bool enabled)
{
    for (QWidget* field : meterDataFields(w))
        if (field->isEnabled() != enabled)
            return false;
    return true;
}

} // namespace

TEST(OperatorMessagesE2e, MeterDataLookLiveOnlyWhileConnectedAndStayReadable)
{
    MeterState state = defaultMeterState();
    state.readings = TariffEnergy{4000, 8000, 12000};
    MessagesE2e f(state);
    TFormMain& w = f.start();
    EXPECT_TRUE(allEnabled(w, false));

    ASSERT_TRUE(f.connect());
    EXPECT_TRUE(allEnabled(w, true));
    ASSERT_TRUE(f.waitUntil([&] { return !setupPage(w).EditTariff1->text().isEmpty(); }, 10000));
    const QString reading = setupPage(w).EditTariff1->text();

    WindowDriver(w).action("ActionDisconnect")->trigger();
    EXPECT_TRUE(allEnabled(w, false));
    EXPECT_EQ(setupPage(w).EditTariff1->text(), reading);  // the last value can still be read
}

TEST(OperatorMessagesE2e, ALostPortDisconnectsAndSaysHowToReconnect)
{
    MessagesE2e f;
    TFormMain& w = f.ready();
    const WindowDriver d{w};

    f.meter.stop();  // the pseudo-terminal's other side goes, as an unplugged adapter
    ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionConnect")->isEnabled(); }, 3000));
    EXPECT_FALSE(d.action("ActionDisconnect")->isEnabled());
    EXPECT_FALSE(d.action("ActionSetting")->isEnabled());
    EXPECT_TRUE(d.combo("ComboPort")->isEnabled());
    EXPECT_TRUE(allEnabled(w, false));
    EXPECT_EQ(d.statusPanel("StatusBar1Panel1")->text(), QStringLiteral("Порт потерян"));
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    const QString text = f.presenter.boxes[0].text;
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(text.contains(QStringLiteral("Связь со счетчиком потеряна: порт COM1 (") + f.linkPath())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("нажмите «Установить»"))) << text.toStdString();

    // Reconnecting as the box says works once the port is back.
    QString error;
    ASSERT_TRUE(f.meter.start(f.linkPath(), &error)) << error.toStdString();
    ASSERT_TRUE(f.connect());
    EXPECT_TRUE(f.waitUntil([&] { return d.action("ActionSetting")->isEnabled(); }));
    EXPECT_EQ(f.presenter.boxes.size(), 1);
}

// The device goes away without the hang-up a port reports by itself: once the meter
// falls silent, the port is lost as when the adapter is pulled.
TEST(OperatorMessagesE2e, ADeviceThatVanishesWithoutAHangUpIsALostPort)
{
    MessagesE2e f;
    const QSet<int> meterOwn = descriptorsOn(f.linkPath());  // the virtual meter's hold on its device
    TFormMain& w = f.ready();
    const WindowDriver d{w};
    const QSet<int> port = descriptorsOn(f.linkPath()) - meterOwn;
    ASSERT_EQ(port.size(), 1);
    ASSERT_TRUE(vanishWithoutHangUp(*port.begin()));

    ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionConnect")->isEnabled(); }, 15000));
    EXPECT_EQ(d.statusPanel("StatusBar1Panel1")->text(), QStringLiteral("Порт потерян"));
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    const QString text = f.presenter.boxes[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("Связь со счетчиком потеряна: порт COM1 (") + f.linkPath())) << text.toStdString();
}

TEST(OperatorMessagesE2e, NoAnswerIsShownAfterSixTimeOutsAndClearedByTheNextReply)
{
    MessagesE2e f;
    TFormMain& w = f.ready();
    const WindowDriver d{w};
    EXPECT_FALSE(d.statusPanel("StatusBar1Panel0")->toolTip().isEmpty());
    EXPECT_TRUE(d.statusPanel("StatusBarAnswer")->text().isEmpty());

    f.meter.injectFault(faultOf(FaultKind::Silence));
    ASSERT_TRUE(f.waitUntil([&] { return w.session().engine().timeoutCount() >= 5; }, 5000));
    EXPECT_TRUE(d.statusPanel("StatusBarAnswer")->text().isEmpty());  // five time-outs are not yet silence
    ASSERT_TRUE(f.waitUntil([&] { return !d.statusPanel("StatusBarAnswer")->text().isEmpty(); }, 2000));
    EXPECT_EQ(d.statusPanel("StatusBarAnswer")->text(), QStringLiteral("Нет ответа от счетчика"));
    EXPECT_FALSE(d.statusPanel("StatusBarAnswer")->toolTip().isEmpty());
    EXPECT_FALSE(d.action("ActionSetting")->isEnabled());

    f.meter.clearFaults();
    EXPECT_TRUE(f.waitUntil([&] { return d.statusPanel("StatusBarAnswer")->text().isEmpty() && d.action("ActionSetting")->isEnabled(); }));
}

TEST(OperatorMessagesE2e, AFailedWriteSaysWhyAndWhatTheMeterAlreadyHolds)
{
    const struct {
        FaultKind kind;
        std::uint8_t code;
        const char* reason;
        const char* written;
    } cases[] = {
        {FaultKind::ErrorReply, FnWriteCorrection,
         "Причина: счетчик отказал на запросе «суточная коррекция» (Ошибка: Неверные данные запроса).",
         "До ошибки счетчик уже принял и хранит: время и дата."},
        {FaultKind::Silence, FnWriteDisplay, "Причина: счетчик не ответил на запрос «индикация».",
         "До ошибки счетчик уже принял и хранит: время и дата, суточная коррекция."},
        {FaultKind::ErrorReply, FnAccessPassword,
         "Причина: счетчик отказал на запросе «пароль для доступа» (Ошибка: Неверные данные запроса).",
         "До ошибки в счетчик ничего не записано."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        MessagesE2e f;
        TFormMain& w = f.ready();
        const WindowDriver d{w};
        MeterFault fault = faultOf(c.kind);
        fault.functionCode = c.code;
        fault.count = 1;
        f.meter.injectFault(fault);
        setupPage(w).CheckTime->setChecked(true);
        // The time as the pickers show it: the clock goes first, where it is queued (one
        // that follows the workstation lets the writes behind it go while it waits for
        // its second, and what the meter took before the fault would depend on that).
        setupPage(w).marks().setMark(setupPage(w).TimePicker, 1);
        chooseWrite(setupPage(w), {.writeCorrection = true, .correction = -3, .writeDisplay = true});

        d.action("ActionSetting")->trigger();
        EXPECT_EQ(d.statusPanel("StatusBarWrite")->text(), QStringLiteral("Запись…"));
        ASSERT_TRUE(f.waitUntil([&] { return f.indicatorShows(Red); }, 10000));
        ASSERT_TRUE(f.waitUntil([&] { return !f.presenter.boxes.isEmpty(); }, 2000));
        ASSERT_EQ(f.presenter.boxes.size(), 1);
        EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(f.presenter.boxes[0].text,
                  FailedWriteText + "\n\n" + QString::fromUtf8(c.reason) + "\n" + QString::fromUtf8(c.written));
        // What the box says of the meter is true of it.
        const MeterState after = f.meter.state();
        EXPECT_EQ(after.correction == -3, QString::fromUtf8(c.written).contains("суточная коррекция"));
        // The bench's lasting log keeps the failure with what the meter took.
        QFile logFile(BenchLog(f.dir.path()).pathFor(QDate::currentDate()));
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly)) << logFile.fileName().toStdString();
        const QStringList lines = QString::fromUtf8(logFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2);
        const QStringList fields = benchLogFields(lines[1]);
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(fields[1], SingleWindowPosition);
        EXPECT_EQ(fields[4], QStringLiteral("время и дата, суточная коррекция, индикация"));
        QString taken = QString::fromUtf8(c.written);
        taken = taken.startsWith(QStringLiteral("До ошибки в счетчик ничего")) ? QString() : taken.section(QStringLiteral(": "), 1).chopped(1);
        EXPECT_EQ(fields[5], taken);
        EXPECT_EQ(fields[6], QStringLiteral("ошибка"));
        EXPECT_TRUE(fields[7].contains(QString::fromUtf8(c.reason))) << fields[7].toStdString();

        // The result stays in the status bar while the same meter is polled.
        const QString status = d.statusPanel("StatusBarWrite")->text();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Ошибка записи в "))) << status.toStdString();
        ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps + 1));
        EXPECT_EQ(d.statusPanel("StatusBarWrite")->text(), status);
    }
}

TEST(OperatorMessagesE2e, AWriteResultStaysUntilTheNextMeterIsIdentified)
{
    MeterState first = defaultMeterState();
    first.factoryNumber = 5001;
    MessagesE2e f(first);
    TFormMain& w = f.ready();
    const WindowDriver d{w};

    d.action("ActionSetting")->trigger();  // the clock, as at start-up
    EXPECT_EQ(d.statusPanel("StatusBarWrite")->text(), QStringLiteral("Запись…"));
    ASSERT_TRUE(f.waitUntil([&] { return f.indicatorShows(Green); }, 10000));
    const QString result = d.statusPanel("StatusBarWrite")->text();
    EXPECT_TRUE(result.startsWith(QStringLiteral("Установки записаны в "))) << result.toStdString();
    ASSERT_TRUE(f.pollFrames(2 * ExchangeEngine::PollSteps));  // the indicator is gone by now
    EXPECT_EQ(d.statusPanel("StatusBarWrite")->text(), result);

    // Another meter on the line.
    MeterState next = f.meter.state();
    next.factoryNumber = 5002;
    f.meter.setState(next);
    EXPECT_TRUE(f.waitUntil([&] { return d.statusPanel("StatusBarWrite")->text().isEmpty(); }, 10000));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(OperatorMessagesE2e, AWriteCutShortByTheConnectionSaysSo)
{
    // The operator's disconnect, and the adapter pulled, while the write is queued.
    const struct {
        const char* what;
        std::function<void(MessagesE2e&)> cut;
        const char* reason;
        int boxes;
    } cases[] = {
        {"disconnect", [](MessagesE2e& f) { WindowDriver(*f.window).action("ActionDisconnect")->trigger(); },
         "Причина: связь разорвана во время запроса «", 1},
        {"lost port", [](MessagesE2e& f) { f.meter.stop(); },
         "Причина: порт потерян во время запроса «", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessagesE2e f;
        TFormMain& w = f.ready();
        const WindowDriver d{w};
        d.action("ActionSetting")->trigger();
        c.cut(f);
        ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionConnect")->isEnabled() && f.presenter.boxes.size() >= c.boxes; }));
        ASSERT_EQ(f.presenter.boxes.size(), c.boxes);
        // The request on the line is whichever poll request the write waited behind.
        const QString text = f.presenter.boxes[0].text;
        EXPECT_TRUE(text.startsWith(FailedWriteText + "\n\n" + QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("».\nДо ошибки в счетчик ничего не записано."))) << text.toStdString();
        EXPECT_TRUE(f.indicatorShows(Red));
        EXPECT_TRUE(d.statusPanel("StatusBarWrite")->text().startsWith(QStringLiteral("Ошибка записи в ")));
    }
}
