// A settings write proven end to end: the window writes the virtual meter over a real
// pseudo-terminal, reads back what it wrote, and records the meter only when the meter
// keeps what was written. Meters that acknowledge and keep something else, a read-back
// that times out, an honest meter, and the read-back switched off.
#include "page_drivers.h"
#include "../records/dbf_reader.h"
#include "app/bench/bench_log.h"
#include "app/indicator_shape.h"
#include "app/pages/plc_page.h"
#include "e2e_fixture.h"
#include "e2e_write_helpers.h"
#include "link/frame.h"
#include "meter_faults.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QLabel>
#include <QTimeEdit>
#include <QJsonDocument>
#include <functional>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {




// The single window's lines in the lasting log, each as its fields.
QList<QStringList> failureLog(const E2eFixture& f)
{
    QList<QStringList> lines;
    QFile file(BenchLog(f.dir.path()).pathFor(QDate::currentDate()));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QStringList text = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < text.size(); ++i)
        lines << benchLogFields(text[i]);
    return lines;
}


// Which group a case writes: every other box of "Установки для записи" is off.
enum class Group { Clock, Password, Number, Correction, Schedule, Display, Reset };

struct ProofE2e : E2eFixture {
    explicit ProofE2e(const QByteArray& config = "Master=1\n") : E2eFixture(meterState(), config) {}

    static MeterState meterState()
    {
        MeterState s = defaultMeterState();
        s.password = passwordBytes(QStringLiteral("old"));
        return s;
    }

    TFormMain& ready()
    {
        TFormMain& w = start();
        EXPECT_TRUE(connect());
        EXPECT_TRUE(pollFrames(ExchangeEngine::PollSteps + 1));
        EXPECT_TRUE(waitUntil([&] { return WindowDriver(w).action("ActionSetting")->isEnabled(); }));
        return w;
    }

    // Ticks only `group`, with a value the meter does not hold yet.
    static void choose(TFormMain& w, Group group)
    {
        WriteChoices c{.accessPassword = QStringLiteral("old"),
                       .writePassword = false,
                       .writeClock = false,
                       .writeCorrection = false,
                       .writeSchedule = false,
                       .writeDisplay = false,
                       .reset = false};
        switch (group) {
        case Group::Clock: {
            const QDateTime target = QDateTime::currentDateTime().addDays(3).addSecs(5 * 3600);
            c.writeClock = true;
            c.date = target.date();
            c.time = target.time();
            break;
        }
        case Group::Password:
            c.writePassword = true;
            c.newPassword = QStringLiteral("qwerty");
            break;
        case Group::Number: c.number = 123456; break;
        case Group::Correction:
            c.writeCorrection = true;
            c.correction = -5;
            break;
        case Group::Schedule:
            c.writeSchedule = true;
            c.oneTariff = false;
            c.starts[2] = QTime(9, 15);
            c.billingDay = 15;
            c.billingHour = 13;
            break;
        case Group::Display:
            c.writeDisplay = true;
            c.display = {false, false, true, true};
            break;
        case Group::Reset: c.reset = true; break;
        }
        chooseWrite(setupPage(w), c);
    }

    bool write(TFormMain& w, const QColor& outcome)
    {
        WindowDriver(w).action("ActionSetting")->trigger();
        return waitUntil([&] { return indicatorShows(w, outcome); }, 10000);
    }
};

} // namespace

TEST(WriteProofE2e, AMeterThatKeepsTheOldValueFailsTheWriteNamingTheGroupAndNothingIsRecorded)
{
    struct Case {
        const char* name;
        Group group;
        std::uint8_t keptCode;
        const char* named;
        // The page shows what was read back where it shows the meter's values (not the
        // schedule or billing day "Не считывать" keeps as the operator set them).
        std::function<bool(TFormMain&)> pageShowsReadBack = [](TFormMain&) { return true; };
    } cases[] = {
        {"clock", Group::Clock, FnWriteClock, "время: записано"},
        {"factory number", Group::Number, FnWriteNumber, "заводской номер: записано 123456, прочитано 0"},
        {"PLC address", Group::Number, FnWritePlcAddress,
         "группа и адрес PLC-модема: записано группа 34, адрес 56, прочитано группа 100, адрес 100",
         [](TFormMain& w) { return plcPage(w).EditGroup->text() == "100" && plcPage(w).EditAddress->text() == "100"; }},
        {"correction", Group::Correction, FnWriteCorrection, "суточная коррекция: записано -5, прочитано 0"},
        {"schedule", Group::Schedule, FnWriteSchedule, "расписание: записано"},
        {"billing day and hour", Group::Schedule, FnWriteBilling, "расчетный день: записано 15, прочитано 1"},
        {"display", Group::Display, FnWriteDisplay,
         "индикация: записано Дата, Время, прочитано Суммарная, На расч. день, Дата, Время"},
        {"reset", Group::Reset, FnResetBilling, "показания на расч. день и час: записано сброшены в ноль"},
        {"new password", Group::Password, FnNewPassword, "новый пароль: счетчик не открыл доступ с ним"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProofE2e f;
        TFormMain& w = f.ready();
        const MeterState before = f.meter.state();
        ProofE2e::choose(w, c.group);
        MeterFault keep = faultOf(FaultKind::KeepOld);
        keep.functionCode = c.keptCode;
        f.meter.injectFault(keep);

        ASSERT_TRUE(f.write(w, Red));
        ASSERT_EQ(f.presenter.boxes.size(), 1);
        const QString box = f.presenter.boxes[0].text;
        EXPECT_TRUE(box.startsWith("Счетчик подтвердил запись, но хранит другое: ")) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.named))) << box.toStdString();
        EXPECT_TRUE(box.endsWith(".\nСчетчик не записан: проверьте его и запишите снова.")) << box.toStdString();
        const QString status = WindowDriver(w).statusPanel("StatusBarWrite")->text();
        EXPECT_TRUE(status.startsWith("Ошибка записи в ")) << status.toStdString();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.named))) << status.toStdString();
        EXPECT_FALSE(status.endsWith(u'.')) << status.toStdString();
        EXPECT_EQ(loggedRows(f.dir.path()), 0);
        EXPECT_TRUE(c.pageShowsReadBack(w));
        // The lasting log has the failure with what differs.
        const QList<QStringList> log = failureLog(f);
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].value(6), QStringLiteral("ошибка"));
        EXPECT_EQ(log[0].value(7), status + u'.');
        // The meter kept its old value: nothing the write sent changed that group.
        if (c.keptCode == FnWriteBilling) {
            EXPECT_EQ(f.meter.state().billingDay, before.billingDay);
        }
    }
}

TEST(WriteProofE2e, APasswordStoredChangedInOneBitFailsOnThePassword)
{
    ProofE2e f;
    TFormMain& w = f.ready();
    ProofE2e::choose(w, Group::Password);
    MeterFault flip = faultOf(FaultKind::FlipBit);
    flip.functionCode = FnNewPassword;
    f.meter.injectFault(flip);

    ASSERT_TRUE(f.write(w, Red));
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_TRUE(f.presenter.boxes[0].text.contains(
        "Счетчик подтвердил запись, но хранит другое: новый пароль: счетчик не открыл доступ с ним."))
        << f.presenter.boxes[0].text.toStdString();
    EXPECT_NE(f.meter.state().password, passwordBytes(QStringLiteral("qwerty")));
    EXPECT_EQ(loggedRows(f.dir.path()), 0);
}

TEST(WriteProofE2e, AReadBackThatTimesOutLeavesTheWriteUnconfirmed)
{
    ProofE2e f;
    TFormMain& w = f.ready();
    ProofE2e::choose(w, Group::Correction);
    // The correction read-back is silenced from the moment the write request arrives:
    // a poll read of the correction before it still gets its answer.
    f.meter.setTrafficLog([&](const QString& line) {
        if (line.startsWith(QStringLiteral("<- 07 ")))
            f.meter.injectFault([] {
                MeterFault silence = faultOf(FaultKind::Silence);
                silence.functionCode = FnReadCorrection;
                silence.count = 1;
                return silence;
            }());
    });

    ASSERT_TRUE(f.write(w, Red));
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    const QString box = f.presenter.boxes[0].text;
    EXPECT_TRUE(box.contains("запись не подтверждена")) << box.toStdString();
    EXPECT_TRUE(box.contains("счетчик не ответил на запрос «чтение суточной коррекции»")) << box.toStdString();
    EXPECT_TRUE(WindowDriver(w).statusPanel("StatusBarWrite")->text().contains(
        "запись не подтверждена: счетчик не ответил на запрос «чтение суточной коррекции»"));
    EXPECT_EQ(f.meter.state().correction, -5);  // written, but not proven
    EXPECT_EQ(loggedRows(f.dir.path()), 0);
}

TEST(WriteProofE2e, AnHonestMeterIsReadBackAndRecordedOnce)
{
    ProofE2e f;
    TFormMain& w = f.ready();
    ProofE2e::choose(w, Group::Schedule);
    chooseWrite(setupPage(w), {.writeDisplay = true});
    QStringList statuses;
    QObject::connect(&w.session(), &MeterSession::writeStatusChanged,
                     [&] { statuses << w.session().writeStatus().text; });
    f.meter.clearReceived();

    ASSERT_TRUE(f.write(w, Green));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(loggedRows(f.dir.path()), 1);
    EXPECT_TRUE(statuses.contains("Проверка записи…")) << statuses.join(" | ").toStdString();
    // The write's own requests, then one read per group written.
    QList<int> codes;
    for (const QByteArray& frame : f.meter.receivedFrames())
        codes << static_cast<std::uint8_t>(frame[0]);
    const QList<int> expected = {FnReadNumber,   FnReadCounters, FnAccessPassword, FnWriteSchedule, FnWriteBilling,
                                 FnWriteDisplay, FnReadSchedule, FnReadBilling,    FnReadDisplay};
    const qsizetype at = codes.indexOf(FnReadNumber);
    ASSERT_GE(at, 0);
    EXPECT_EQ(codes.mid(at, expected.size()), expected);
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));
    EXPECT_EQ(loggedRows(f.dir.path()), 1);
}

TEST(WriteProofE2e, WithVerifyOffAnAcknowledgedWriteCountsAsBefore)
{
    ProofE2e f("Master=1\nVerify=0\n");
    TFormMain& w = f.ready();
    ProofE2e::choose(w, Group::Schedule);
    MeterFault keep = faultOf(FaultKind::KeepOld);
    keep.functionCode = FnWriteBilling;
    f.meter.injectFault(keep);
    QStringList statuses;
    QObject::connect(&w.session(), &MeterSession::writeStatusChanged,
                     [&] { statuses << w.session().writeStatus().text; });

    // The meter keeps its old billing day, and nothing notices: that is the cost.
    ASSERT_TRUE(f.write(w, Green));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(loggedRows(f.dir.path()), 1);
    EXPECT_EQ(f.meter.state().billingDay, 1);
    EXPECT_FALSE(statuses.contains("Проверка записи…"));
}

// The read-back adds requests after the write and changes neither the write nor the
// row of an honest meter: the same write with and without it sends the same write
// requests and records the same row. The reset is among them: the row keeps the
// readings the meter had before it, not the zeros read back.
TEST(WriteProofE2e, TheWriteAndTheRowOfAnHonestMeterAreTheSameWithAndWithoutTheReadBack)
{
    struct Run {
        QList<QByteArray> writeFrames;
        QJsonObject row;
    };
    const auto run = [](const QByteArray& config) {
        Run r;
        ProofE2e f(config);
        TFormMain& w = f.ready();
        ProofE2e::choose(w, Group::Schedule);
        // The clock as set on the pickers: the same bytes in both runs, in the order queued.
        chooseWrite(setupPage(w), {.writePassword = true,
                                   .newPassword = QStringLiteral("qwerty"),
                                   .writeClock = true,
                                   .date = QDate(2031, 5, 6),
                                   .time = QTime(10, 20, 30),
                                   .writeCorrection = true,
                                   .correction = -5,
                                   .writeDisplay = true,
                                   .reset = true});
        f.meter.clearReceived();
        if (!f.write(w, Green)) {
            ADD_FAILURE() << config.toStdString() << ": the write did not succeed";
            return r;
        }
        // The write's requests: from its first (the number and counter read before the
        // access, which the poll never sends) to its last write; the password frames are
        // scrambled with the meter's running counter, compared by code.
        const QList<QByteArray> frames = f.meter.receivedFrames();
        const qsizetype access = std::find_if(frames.begin(), frames.end(), [](const QByteArray& frame) {
                                     return std::uint8_t(frame[0]) == FnAccessPassword;
                                 }) - frames.begin();
        for (qsizetype i = std::max<qsizetype>(access - 2, 0); i < frames.size(); ++i) {
            const auto code = std::uint8_t(frames[i][0]);
            const bool password = code == FnAccessPassword || code == FnNewPassword;
            r.writeFrames << (password ? frames[i].left(1) : frames[i]);
            if (code == FnResetBilling)
                break;  // the write's last request
        }
        const QJsonArray rows = dbfreadRecords(SettingTable::inDirectory(f.dir.path()).path());
        EXPECT_EQ(rows.size(), 1) << config.toStdString();
        r.row = rows.isEmpty() ? QJsonObject() : rows[0].toObject();
        // What differs from one run to the next: the meter's running counter and the
        // time of the record.
        for (const char* moving : {"turn_on", "date_rec", "time_rec"})
            r.row.remove(QLatin1String(moving));
        return r;
    };
    const Run verified = run("Master=1\n");
    const Run unverified = run("Master=1\nVerify=0\n");
    EXPECT_EQ(verified.writeFrames.size(), 10);  // 1, 17, 20, the clock, 21, correction, schedule, billing, display, reset
    EXPECT_EQ(verified.writeFrames, unverified.writeFrames);
    EXPECT_EQ(QJsonDocument(verified.row).toJson().toStdString(), QJsonDocument(unverified.row).toJson().toStdString());
    EXPECT_NE(verified.row.value("t_1_1").toDouble(), 0.0);  // the readings before the reset
}
