// The bench end to end: the real main window opens "Стенд" with four positions, each
// against its own virtual meter on a pseudo-terminal; "Записать все" writes every
// meter that answers and the local table gets one row per meter with its own number.
// The conveyor writes every meter of a line exactly once.
#include "../records/dbf_reader.h"
#include "app/bench/bench_log.h"
#include "app/bench/bench_position.h"
#include "app/bench/bench_window.h"
#include "app/pages/setup_page.h"
#include "e2e_fixture.h"
#include "link/frame.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTime>
#include <QTimeEdit>
#include <algorithm>
#include <iostream>
#include <array>
#include <map>
#include <set>
#include "page_drivers.h"
#include "setup_page_driver.h"
#include "vanishing_device.h"
#include "window_driver.h"

namespace {

const QByteArray Password = "ab12cd";

MeterState meterNumbered(std::uint32_t number)
{
    MeterState meter = defaultMeterState();
    meter.factoryNumber = number;
    meter.password = toCp1251(QString::fromLatin1(Password));
    return meter;
}

// The main window whose configuration names four bench positions, COM3..COM6, each
// the link of its own virtual meter.
struct BenchFixture {
    static constexpr int Count = 4;
    QTemporaryDir dir;
    NestedLoopPresenter presenter;
    std::array<std::unique_ptr<VirtualMeter>, Count> meters;
    std::unique_ptr<TFormMain> window;

    explicit BenchFixture(const std::array<MeterState, Count>& states, int positions = Count)
    {
        QByteArray ports = "[Ports]\n";
        QByteArray names;
        for (int i = 0; i < Count; ++i) {
            meters[i] = std::make_unique<VirtualMeter>(states[i]);
            const QByteArray name = "COM" + QByteArray::number(i + 3);
            ports += name + '=' + linkPath(i).toUtf8() + '\n';
            if (i < positions)
                names += (names.isEmpty() ? "" : ",") + name;
        }
        writeConfig("Port=1\n" + ports + "[Bench]\nPositions=" + names + '\n');
    }
    ~BenchFixture()
    {
        window.reset();  // the ports close before the meters go
        for (auto& meter : meters)
            meter->stop();
    }

    QString linkPath(int i) const { return dir.filePath(QStringLiteral("meter%1").arg(i)); }
    void writeConfig(const QByteArray& text) const
    {
        QFile f(dir.filePath(QStringLiteral("Lentar-1-2.conf")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }

    void startMeters()
    {
        for (int i = 0; i < Count; ++i) {
            QString error;
            if (!meters[i]->start(linkPath(i), &error))
                ADD_FAILURE() << "virtual meter " << i << ": " << error.toStdString();
        }
    }

    // Starts the window and opens the bench from the menu.
    BenchWindow& openBench()
    {
        const PortSource ports{dir.filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }};
        window = std::make_unique<TFormMain>(ConfigStore::iniFile(dir.filePath(QStringLiteral("Lentar-1-2.conf"))),
                                             presenter, dir.path(), WindowEnvironment{.ports = ports});
        WindowDriver(*window).action("NBench")->trigger();
        return *window->benchWindow();
    }

    // What every meter is to get: the clock, with the password that opens it, and `more`.
    void chooseSettings(const WriteChoices& more = {}) const
    {
        chooseWrite(setupPage(*window), {.accessPassword = QString::fromLatin1(Password), .writeClock = true});
        chooseWrite(setupPage(*window), more);
    }

    QJsonArray loggedRows() const { return dbfreadRecords(SettingTable::inDirectory(dir.path()).path()); }

    // The lines of the bench's log beside Setting.DBF, header first, each as its fields.
    QList<QStringList> benchLog() const
    {
        QList<QStringList> lines;
        const QDir work(dir.path());
        for (const QString& name : work.entryList({QStringLiteral("Bench-*.csv")}, QDir::Files, QDir::Name)) {
            QFile file(work.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QString text = QString::fromUtf8(file.readAll());
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                lines << benchLogFields(line);
        }
        return lines;
    }
};

// The log's columns.
enum LogField { LogTime, LogPosition, LogPort, LogNumber, LogAsked, LogTaken, LogResult, LogDetail };

QString cell(const BenchWindow& bench, int row, int column)
{
    const QTableWidgetItem* item = bench.table()->item(row, column);
    return item ? item->text() : QString();
}

bool readingsIn(const BenchPosition* position)
{
    return position->meterAnswers() && position->session().data().readings.has_value();
}

std::multiset<double> loggedNumbers(const QJsonArray& rows)
{
    std::multiset<double> numbers;
    for (const QJsonValue& row : rows)
        numbers.insert(row.toObject().value("c_number").toDouble());
    return numbers;
}

TEST(BenchE2e, WriteAllProgramsFourMetersAndLogsARowForEachWithItsOwnNumber)
{
    BenchFixture f({meterNumbered(1001), meterNumbered(1002), meterNumbered(1003), meterNumbered(1004)});
    f.startMeters();
    BenchWindow& bench = f.openBench();
    ASSERT_EQ(bench.table()->rowCount(), 4);
    EXPECT_EQ(cell(bench, 2, BenchWindow::ColPort), QStringLiteral("COM5"));
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(bench.positions().begin(), bench.positions().end(), readingsIn); }, 15000));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(cell(bench, row, BenchWindow::ColNumber), QString::number(1001 + row));

    // The number on "Установка" is the operator's, marked as typed: the bench still
    // leaves every meter its own.
    f.chooseSettings({.number = 777});
    setupPage(*f.window).marks().setMark(setupPage(*f.window).SpinEdit_Number, 1);
    bench.writeAllAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 4, ошибок 0"))) << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("Записано: 4, ошибок: 0")));
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(cell(bench, row, BenchWindow::ColResult).startsWith(QStringLiteral("Установки записаны")))
            << cell(bench, row, BenchWindow::ColResult).toStdString();
        EXPECT_EQ(f.meters[row]->state().factoryNumber, 1001u + row);  // no number was written
    }
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{1001, 1002, 1003, 1004}));
    EXPECT_EQ(f.presenter.boxes.size(), 0);  // no box held anything up
    const QList<QStringList> log = f.benchLog();
    ASSERT_EQ(log.size(), 5);  // the header and a line per meter
    EXPECT_EQ(log[0][LogNumber], QStringLiteral("Заводской №"));
    for (int line = 1; line < 5; ++line) {
        EXPECT_EQ(log[line][LogResult], QStringLiteral("записан"));
        EXPECT_EQ(log[line][LogTaken], QStringLiteral("время и дата"));
    }

    // Pressed again: the meters written since they arrived are neither written nor
    // recorded again.
    f.meters[0]->clearReceived();
    bench.writeAllAction()->trigger();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("уже записаны (4)"))) << bench.statusLine()->text().toStdString();
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(f.loggedRows().size(), 4);
    EXPECT_EQ(framesWithCode(*f.meters[0], FnWriteClock), 0);
}

// The reset is ticked on "Установка" and "Записать все" pressed while the main window
// shows "Журнал": the meter's readings on the billing day and hour are reset.
TEST(BenchE2e, WriteAllResetsTheReadingsWhicheverPageTheWindowShows)
{
    MeterState meter = meterNumbered(1001);
    meter.billingReadings = TariffEnergy{400, 800, 1200};
    BenchFixture f({meter, meterNumbered(0), meterNumbered(0), meterNumbered(0)}, 1);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return readingsIn(bench.positions().front()); }, 15000));

    f.chooseSettings({.reset = true});
    pages(*f.window).PageControl1->setCurrentWidget(pages(*f.window).TabSheet3);
    bench.writeAllAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 1, ошибок 0"))) << bench.statusLine()->text().toStdString();
    EXPECT_EQ(framesWithCode(*f.meters[0], FnResetBilling), 1);
    EXPECT_FALSE(f.meters[0]->state().billingReadings.has_value());
}

TEST(BenchE2e, ASilentMeterAndARefusedPasswordStopNoOtherPosition)
{
    MeterState refusing = meterNumbered(2003);
    refusing.password = toCp1251(QStringLiteral("zz99zz"));
    BenchFixture f({meterNumbered(2001), meterNumbered(2002), refusing, meterNumbered(2004)});
    f.meters[3]->injectFault(faultOf(FaultKind::Silence));
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    const auto& positions = bench.positions();
    ASSERT_TRUE(waitUntil([&] { return readingsIn(positions[0]) && readingsIn(positions[1]) && readingsIn(positions[2]); }, 15000));

    f.chooseSettings();
    bench.writeAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 2, ошибок 1, без ответа 1")))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(cell(bench, 2, BenchWindow::ColResult).startsWith(QStringLiteral("Ошибка записи")))
        << cell(bench, 2, BenchWindow::ColResult).toStdString();
    EXPECT_EQ(cell(bench, 3, BenchWindow::ColResult), QStringLiteral("Не записан: счетчик не отвечает"));
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{2001, 2002}));
    EXPECT_EQ(f.presenter.boxes.size(), 0);
}

TEST(BenchE2e, APortThatCannotBeOpenedSaysWhyInItsRowAndTheOthersWork)
{
    BenchFixture f({meterNumbered(3001), meterNumbered(3002), meterNumbered(3003), meterNumbered(3004)}, 2);
    f.startMeters();
    f.meters[1]->stop();  // COM4's device is gone
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    const QString why = cell(bench, 1, BenchWindow::ColResult);
    EXPECT_TRUE(why.contains(QStringLiteral("COM4"))) << why.toStdString();
    EXPECT_TRUE(why.contains(f.linkPath(1))) << why.toStdString();
    EXPECT_EQ(cell(bench, 1, BenchWindow::ColState), QStringLiteral("Порт не открыт"));
    EXPECT_TRUE(waitUntil([&] { return readingsIn(bench.positions()[0]); }, 15000));
    EXPECT_EQ(f.presenter.boxes.size(), 0);

    // "Записать все" leaves the port's reason in its row and counts the position.
    f.chooseSettings();
    bench.writeAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000));
    EXPECT_EQ(cell(bench, 1, BenchWindow::ColResult), why);
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 1, ошибок 0, пропущено 0, без порта 1")))
        << bench.statusLine()->text().toStdString();
    // The position that could not be opened has its line in the log.
    const QList<QStringList> log = f.benchLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[1][LogPort], QStringLiteral("COM4"));
    EXPECT_EQ(log[1][LogResult], QStringLiteral("порт не открыт"));
}

// COM3's device goes away without the hang-up a port reports by itself: once the meter
// there falls silent, its row says the port is lost, as the main window does, and the
// other position goes on.
TEST(BenchE2e, ADeviceThatVanishesWithoutAHangUpIsAPortLost)
{
    BenchFixture f({meterNumbered(1001), meterNumbered(1002), meterNumbered(0), meterNumbered(0)}, 2);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    const QSet<int> meterOwn = descriptorsOn(f.linkPath(0));  // the virtual meter's hold on its device
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return readingsIn(bench.positions()[0]) && readingsIn(bench.positions()[1]); }, 15000));
    const QSet<int> port = descriptorsOn(f.linkPath(0)) - meterOwn;
    ASSERT_EQ(port.size(), 1);
    ASSERT_TRUE(vanishWithoutHangUp(*port.begin()));

    ASSERT_TRUE(waitUntil([&] { return cell(bench, 0, BenchWindow::ColState) == QStringLiteral("Порт потерян"); }, 15000))
        << cell(bench, 0, BenchWindow::ColState).toStdString();
    EXPECT_FALSE(bench.positions()[0]->isOpen());
    EXPECT_EQ(cell(bench, 0, BenchWindow::ColResult),
              QStringLiteral("Порт COM3 (%1) больше недоступен — адаптер отключен от компьютера или устройство перестало "
                             "отвечать. Подключите адаптер и нажмите «Подключить все».")
                  .arg(f.linkPath(0)));
    const QList<QStringList> log = f.benchLog();
    ASSERT_EQ(log.size(), 2);  // the header and the lost port's line
    EXPECT_EQ(log[1][LogPort], QStringLiteral("COM3"));
    EXPECT_EQ(log[1][LogResult], QStringLiteral("порт не открыт"));
    EXPECT_EQ(cell(bench, 1, BenchWindow::ColState), QStringLiteral("На связи"));
    EXPECT_TRUE(bench.positions()[1]->meterAnswers());
}

TEST(BenchE2e, TheConveyorWritesEveryMeterOfALineOnce)
{
    BenchFixture f({meterNumbered(0), meterNumbered(0), meterNumbered(0), meterNumbered(0)}, 1);
    // Three meters, each on the line for 5 s, then 3 s of silence.
    f.meters[0]->setLine(MeterLinePlan{3, 5000, 3000, 4001}, meterNumbered(4001));
    f.startMeters();
    BenchWindow& bench = f.openBench();
    // Every meter of the line comes with the same password and gets a new one: the
    // page's access password stays the one the next meter opens with.
    f.chooseSettings({.writePassword = true, .newPassword = QStringLiteral("new777")});
    bench.automaticBox()->setChecked(true);
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.loggedRows().size() >= 3; }, 40000)) << f.loggedRows().size();
    EXPECT_EQ(setupPage(*f.window).LabeledPass2->text(), QString::fromLatin1(Password));
    // Polling on until the line is empty writes nobody twice.
    waitUntil([] { return false; }, 2000);
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{4001, 4002, 4003}));
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("Записано: 3, ошибок: 0"))) << bench.statusLine()->text().toStdString();
}

// A line with no gap between its meters, each there for 3 s, at 4800 baud, every group
// ticked and the clock following the workstation: a meter is written while it is there
// (its data are in well before it leaves, and the clock's wait for its second carries the
// other groups), and every line of the log is about the meter it names. A meter replaced
// between its data and its write gets nothing meant for another.
TEST(BenchE2e, TheConveyorWritesAGaplessLineOfMetersThreeSecondsEach)
{
    constexpr int Meters = 5;
    constexpr std::uint32_t First = 9001;
    BenchFixture f({meterNumbered(0), meterNumbered(0), meterNumbered(0), meterNumbered(0)}, 1);
    f.meters[0]->setLine(MeterLinePlan{Meters, 3000, 0, First}, meterNumbered(First));
    f.meters[0]->setPacing(true);
    // The plant's old timing: 3 s a meter leaves no time for the read-back, whose meters
    // leave with their writes unconfirmed (and are failed so).
    {
        QFile config(f.dir.filePath(QStringLiteral("Lentar-1-2.conf")));
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        const QByteArray text = config.readAll();
        config.close();
        f.writeConfig("Verify=0\n" + text);
    }
    QElapsedTimer line;
    line.start();
    f.startMeters();
    BenchWindow& bench = f.openBench();
    f.chooseSettings({.writePassword = true,
                      .newPassword = QStringLiteral("new777"),
                      .writeCorrection = true,
                      .correction = -5,
                      .writeSchedule = true,
                      .writeDisplay = true,
                      .reset = true});
    bench.automaticBox()->setChecked(true);
    bench.connectAllButton()->click();
    waitUntil([] { return false; }, int(Meters * 3000 + 1000 - line.elapsed()));
    bench.disconnectAllButton()->click();

    const QString dump = f.dir.filePath(QStringLiteral("line.json"));
    ASSERT_TRUE(f.meters[0]->dumpState(dump));
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Per meter of the line: the write codes it took, and whether it holds the typed password.
    std::map<QString, QString> took;
    std::map<QString, bool> typedPassword;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value("meters").toArray()) {
        const QJsonObject meter = v.toObject();
        const QString number = QString::number(meter.value("number").toInteger());
        QStringList codes;
        for (const QJsonValue& frame : meter.value("writes").toArray())
            codes << frame.toString().left(2);
        codes.sort();
        took[number] = codes.join(u' ');
        typedPassword[number] = meter.value("state").toObject().value("password").toString()
                                == QString::fromLatin1(QByteArray("new777").toHex().toUpper());
    }
    ASSERT_EQ(took.size(), std::size_t(Meters));
    const QString everyGroup = QStringLiteral("05 07 09 0E 15 23 24");

    int written = 0;
    std::set<QString> logged;
    QStringList shown;
    for (const QStringList& entry : f.benchLog().mid(1)) {
        const QString number = entry[LogNumber];
        shown << number + u' ' + entry[LogResult] + u' ' + entry[LogDetail];
        EXPECT_TRUE(took.count(number)) << number.toStdString();
        EXPECT_TRUE(logged.insert(number).second) << "logged twice: " << number.toStdString();
        if (entry[LogResult] == QStringLiteral("записан")) {
            ++written;
            EXPECT_EQ(took[number], everyGroup) << number.toStdString();
            EXPECT_TRUE(typedPassword[number]) << number.toStdString();
        }
    }
    // A meter that took anything has its line, and one that left has it too.
    for (const auto& [number, codes] : took)
        EXPECT_TRUE(logged.count(number)) << number.toStdString() << " took " << codes.toStdString();
    EXPECT_GE(written, Meters - 1) << shown.join(QStringLiteral("\n")).toStdString();
    std::multiset<double> rows = loggedNumbers(f.loggedRows());
    EXPECT_EQ(int(rows.size()), written);
    for (double number : rows)
        EXPECT_EQ(took[QString::number(qint64(number))], everyGroup) << number;
}

// A meter that takes the clock and the new password and then stops answering: its row
// and its line in the log say what it holds, and the page's password follows.
TEST(BenchE2e, AMeterLeavingMidWriteLeavesALineSayingWhatItTook)
{
    BenchFixture f({meterNumbered(5001), meterNumbered(5002), meterNumbered(0), meterNumbered(0)}, 2);
    MeterFault leaves = faultOf(FaultKind::Silence);
    leaves.functionCode = FnWriteSchedule;
    f.meters[1]->injectFault(leaves);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return readingsIn(bench.positions()[0]) && readingsIn(bench.positions()[1]); }, 15000));

    f.chooseSettings({.writePassword = true, .newPassword = QStringLiteral("new777"), .writeSchedule = true});
    // The time as the pickers show it: the clock goes first, where it is queued.
    setupPage(*f.window).marks().setMark(setupPage(*f.window).TimePicker, 1);
    bench.writeAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 1, ошибок 1"))) << bench.statusLine()->text().toStdString();
    const QString row = cell(bench, 1, BenchWindow::ColResult);
    EXPECT_TRUE(row.contains(QStringLiteral("До ошибки счетчик уже принял и хранит: время и дата, новый пароль.")))
        << row.toStdString();
    EXPECT_EQ(f.meters[1]->state().password, QByteArray("new777"));

    QList<QStringList> failed;
    for (const QStringList& line : f.benchLog())
        if (line.value(LogResult) == QStringLiteral("ошибка"))
            failed << line;
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][LogPosition], QStringLiteral("2"));
    EXPECT_EQ(failed[0][LogPort], QStringLiteral("COM4"));
    EXPECT_EQ(failed[0][LogNumber], QStringLiteral("5002"));
    EXPECT_EQ(failed[0][LogAsked], QStringLiteral("время и дата, новый пароль, расписание, расчетный день и час"));
    EXPECT_EQ(failed[0][LogTaken], QStringLiteral("время и дата, новый пароль"));
    // The new password opens the meters now, as after a single write.
    EXPECT_EQ(setupPage(*f.window).LabeledPass2->text(), QStringLiteral("new777"));
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{5001}));

    // "Повторить ошибки" writes only the failed meter again, opening it with the
    // password it took; the written one is left alone.
    f.meters[1]->clearFaults();
    f.meters[0]->clearReceived();
    chooseWrite(setupPage(*f.window), {.writePassword = false});
    ASSERT_TRUE(waitUntil([&] { return readingsIn(bench.positions()[1]); }, 15000));
    bench.retryFailedButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("«Повторить ошибки» завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 1, ошибок 0"))) << bench.statusLine()->text().toStdString();
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{5001, 5002}));
    EXPECT_EQ(framesWithCode(*f.meters[0], FnWriteClock), 0);
    EXPECT_EQ(cell(bench, 1, BenchWindow::ColWrittenToday), QStringLiteral("1"));
    EXPECT_EQ(cell(bench, 1, BenchWindow::ColFailedToday), QStringLiteral("1"));

    // The row's menu writes that one position again, written or not.
    ASSERT_TRUE(waitUntil([&] { return readingsIn(bench.positions()[0]); }, 15000));
    bench.table()->setCurrentCell(0, BenchWindow::ColNumber);
    bench.writePositionAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("«Записать эту позицию» завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{5001, 5001, 5002}));
    EXPECT_EQ(f.presenter.boxes.size(), 0);
}

// "Записать все" right after "Подключить все": each meter is written once its number
// and readings are in, and every row carries its meter's readings.
TEST(BenchE2e, WriteAllPressedRightAfterConnectWaitsForEachMetersData)
{
    BenchFixture f({meterNumbered(6001), meterNumbered(6002), meterNumbered(6003), meterNumbered(6004)});
    f.startMeters();
    BenchWindow& bench = f.openBench();
    f.chooseSettings();
    bench.connectAllButton()->click();
    waitUntil([] { return false; }, 300);
    bench.writeAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 30000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 4, ошибок 0"))) << bench.statusLine()->text().toStdString();
    const QJsonArray rows = f.loggedRows();
    EXPECT_EQ(loggedNumbers(rows), (std::multiset<double>{6001, 6002, 6003, 6004}));
    const double expected = f.meters[0]->state().readings[0] * 0.00025;
    ASSERT_GT(expected, 0);
    for (const QJsonValue& row : rows)
        EXPECT_NEAR(row.toObject().value("t_1_c").toDouble(), expected, 1e-6) << row.toObject().value("c_number").toDouble();
}

// The conveyor accounts for a meter that answered and left before it could be written:
// its row and the log say it was missed, and the status line counts it.
TEST(BenchE2e, AMeterThatLeavesUnwrittenIsCountedAsMissed)
{
    BenchFixture f({meterNumbered(0), meterNumbered(0), meterNumbered(0), meterNumbered(0)}, 1);
    // One meter, on the line for 4 s; its readings never come.
    f.meters[0]->setLine(MeterLinePlan{1, 4000, 0, 7001}, meterNumbered(7001));
    MeterFault noReadings = faultOf(FaultKind::Silence);
    noReadings.functionCode = FnReadReadings;
    f.meters[0]->injectFault(noReadings);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    f.chooseSettings();
    bench.automaticBox()->setChecked(true);
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return cell(bench, 0, BenchWindow::ColResult).startsWith(QStringLiteral("Пропущен")); }, 20000))
        << cell(bench, 0, BenchWindow::ColResult).toStdString();
    EXPECT_EQ(cell(bench, 0, BenchWindow::ColResult), QStringLiteral("Пропущен: счетчик 7001 ушел без записи"));
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("пропущено: 1"))) << bench.statusLine()->text().toStdString();
    const QList<QStringList> log = f.benchLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1][LogNumber], QStringLiteral("7001"));
    EXPECT_EQ(log[1][LogResult], QStringLiteral("пропущен"));
    EXPECT_TRUE(f.loggedRows().isEmpty());
}

// Writes the first `count` positions again through the row's menu (one write at a time:
// the caller waits for each).
void writeEachPositionAgain(BenchWindow& bench, int count)
{
    for (int row = 0; row < count; ++row) {
        bench.table()->setCurrentCell(row, BenchWindow::ColNumber);
        bench.writePositionAction()->trigger();
    }
}

bool noneWriting(const BenchWindow& bench)
{
    return std::none_of(bench.positions().begin(), bench.positions().end(), [](const BenchPosition* p) { return p->writing(); });
}

TEST(BenchE2e, WriteAllPressedAgainWithinTheIndicatorsTwoSecondsGivesEveryMeterTheTypedPassword)
{
    BenchFixture f({meterNumbered(7001), meterNumbered(7002), meterNumbered(7003), meterNumbered(7004)}, 3);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    const auto& positions = bench.positions();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(positions.begin(), positions.end(), readingsIn); }, 15000));
    // Slow meters: a write pressed 1.2 to 1.8 s after the last one ended runs across the
    // moment the last one's indicator goes, 2 s after it came.
    for (auto& meter : f.meters)
        meter->setReplyDelay(100);

    QString access = QString::fromLatin1(Password);
    const QStringList typed = {QStringLiteral("pw0001"), QStringLiteral("pw0002"), QStringLiteral("pw0003"),
                               QStringLiteral("pw0004"), QStringLiteral("pw0005")};
    // After each write: the indicator's clear falls at another moment of the next one.
    const int spacingsMs[] = {1200, 1400, 1600, 1800, 0};
    for (int round = 0; round < typed.size(); ++round) {
        chooseWrite(setupPage(*f.window),
                    {.accessPassword = access, .writePassword = true, .newPassword = typed[round], .writeClock = false});
        // All three first; then the first again, each time 1.2 to 1.8 s after its last
        // write ended ("Записать все" leaves meters already written alone).
        if (round == 0)
            bench.writeAllButton()->click();
        else
            writeEachPositionAgain(bench, 1);
        ASSERT_TRUE(waitUntil([&] { return f.loggedRows().size() == 3 + round && noneWriting(bench); }, 20000))
            << bench.statusLine()->text().toStdString();
        access = typed[round];
        waitUntil([] { return false; }, spacingsMs[round]);
    }
    // Every meter holds exactly the password typed for its last write, and every row its
    // meter's number.
    EXPECT_EQ(f.meters[0]->state().password, toCp1251(typed.last()));
    EXPECT_EQ(f.meters[1]->state().password, toCp1251(typed.first()));
    EXPECT_EQ(f.meters[2]->state().password, toCp1251(typed.first()));
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{7001, 7001, 7001, 7001, 7001, 7002, 7003}));
}

TEST(BenchE2e, AnEditDuringASlowWriteAllChangesNeitherTheMetersNorTheirRows)
{
    BenchFixture f({meterNumbered(7101), meterNumbered(7102), meterNumbered(7103), meterNumbered(7104)}, 2);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    const auto& positions = bench.positions();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(positions.begin(), positions.end(), readingsIn); }, 15000));
    for (auto& meter : f.meters)
        meter->setReplyDelay(120);
    f.chooseSettings({.writeSchedule = true, .oneTariff = true, .billingDay = 12, .billingHour = 3});

    bench.writeAllButton()->click();
    waitUntil([] { return false; }, 300);
    // The operator changes "Установка" while the meters are still being written.
    chooseWrite(setupPage(*f.window), {.billingDay = 20, .billingHour = 7});
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();

    const QJsonArray rows = f.loggedRows();
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.meters[i]->state().billingDay, 12);
        EXPECT_EQ(rows[i].toObject().value("account_d").toDouble(), 12);
        EXPECT_EQ(rows[i].toObject().value("account_h").toDouble(), 3);
    }
}

TEST(BenchE2e, TheClockReachesEveryMeterWithinFiftyMilliseconds)
{
    BenchFixture f({meterNumbered(8001), meterNumbered(8002), meterNumbered(8003), meterNumbered(8004)}, 2);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    const auto& positions = bench.positions();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(positions.begin(), positions.end(), readingsIn); }, 15000));
    f.chooseSettings();  // the pickers follow the workstation clock

    const auto writes = [&] { return f.meters[0]->model().clockWrites().size() + f.meters[1]->model().clockWrites().size(); };
    for (int i = 0; i < 10; ++i) {
        // Each press at another phase of the second.
        waitUntil([&] { return (QTime::currentTime().msec() - i * 100 + 1000) % 1000 < 8; }, 1500);
        const qsizetype before = writes();
        // Each position through its row's menu, the second as soon as the first is written.
        writeEachPositionAgain(bench, 1);
        ASSERT_TRUE(waitUntil([&] { return writes() == before + 1 && noneWriting(bench); }, 10000))
            << bench.statusLine()->text().toStdString();
        bench.table()->setCurrentCell(1, BenchWindow::ColNumber);
        bench.writePositionAction()->trigger();
        ASSERT_TRUE(waitUntil([&] { return writes() == before + 2 && noneWriting(bench); }, 10000))
            << bench.statusLine()->text().toStdString();
    }
    qint64 worst = 0;
    QStringList shown;
    for (int m = 0; m < 2; ++m)
        for (const ClockWriteArrival& write : f.meters[m]->model().clockWrites()) {
            worst = std::max(worst, qint64(std::abs(write.offsetMs())));
            shown << QString::number(qint64(write.offsetMs()));
        }
    std::cout << "bench clock offsets (ms, written minus arrival): " << shown.join(' ').toStdString() << "; worst " << worst << '\n';
    EXPECT_EQ(shown.size(), 20);
    EXPECT_LE(worst, 50);
}

} // namespace

TEST(BenchE2e, MetersThatKeepTheirOldScheduleFailInTheirRowsAndTheOthersAreRecorded)
{
    BenchFixture f({meterNumbered(5001), meterNumbered(5002), meterNumbered(5003), meterNumbered(5004)});
    MeterFault keep = faultOf(FaultKind::KeepOld);
    keep.functionCode = FnWriteSchedule;
    f.meters[1]->injectFault(keep);
    f.meters[3]->injectFault(keep);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(bench.positions().begin(), bench.positions().end(), readingsIn); }, 15000));

    // The third zone starts at 09:15.
    f.chooseSettings({.writeSchedule = true, .oneTariff = false, .starts = {{{}, {}, QTime(9, 15)}}});
    bench.writeAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); }, 20000))
        << bench.statusLine()->text().toStdString();
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("записано 2, ошибок 2"))) << bench.statusLine()->text().toStdString();
    // The meter's schedule as it keeps it, and as the write wanted it.
    const QString kept = QStringLiteral("прочитано Т1 с 00:00, Т2 с 06:30, Т3 с 08:30, Т2 с 11:30, Т3 с 17:30, Т2 с 20:30");
    for (int row : {1, 3}) {
        const QString result = cell(bench, row, BenchWindow::ColResult);
        EXPECT_TRUE(result.startsWith(QStringLiteral("Ошибка записи в "))) << result.toStdString();
        EXPECT_TRUE(result.contains(QStringLiteral(": счетчик подтвердил запись, но хранит другое: расписание: записано ")))
            << result.toStdString();
        EXPECT_TRUE(result.endsWith(kept + u'.')) << result.toStdString();
    }
    for (int row : {0, 2})
        EXPECT_TRUE(cell(bench, row, BenchWindow::ColResult).startsWith(QStringLiteral("Установки записаны")))
            << cell(bench, row, BenchWindow::ColResult).toStdString();
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{5001, 5003}));
    EXPECT_EQ(f.presenter.boxes.size(), 0);  // a row's result, never a box
    // The lasting log keeps each failure with what differs; the meter took every request.
    int failures = 0;
    for (const QStringList& line : f.benchLog()) {
        if (line.value(6) != QStringLiteral("ошибка"))
            continue;
        ++failures;
        EXPECT_TRUE(line.value(3) == QStringLiteral("5002") || line.value(3) == QStringLiteral("5004")) << line.join(';').toStdString();
        // The clock may go last, after the writes queued behind it.
        QStringList asked = line.value(4).split(QStringLiteral(", ")), taken = line.value(5).split(QStringLiteral(", "));
        asked.sort();
        taken.sort();
        EXPECT_EQ(taken, asked) << line.join(';').toStdString();
        EXPECT_TRUE(line.value(5).contains(QStringLiteral("расписание"))) << line.join(';').toStdString();
        EXPECT_TRUE(line.value(7).contains(QStringLiteral("хранит другое: расписание: записано "))) << line.join(';').toStdString();
        EXPECT_TRUE(line.value(7).contains(kept)) << line.join(';').toStdString();
    }
    EXPECT_EQ(failures, 2);
}

TEST(BenchE2e, TheConveyorCountsAMeterThatKeepsItsOldBillingDayAsFailed)
{
    BenchFixture f({meterNumbered(0), meterNumbered(0), meterNumbered(0), meterNumbered(0)}, 1);
    f.meters[0]->setLine(MeterLinePlan{3, 5000, 3000, 6001}, meterNumbered(6001));
    // The first meter's billing write is acknowledged and not kept.
    MeterFault keep = faultOf(FaultKind::KeepOld);
    keep.functionCode = FnWriteBilling;
    keep.count = 1;
    f.meters[0]->injectFault(keep);
    f.startMeters();
    BenchWindow& bench = f.openBench();
    f.chooseSettings({.writeSchedule = true, .billingDay = 15});
    bench.automaticBox()->setChecked(true);
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bench.statusLine()->text().contains(QStringLiteral("Записано: 2, ошибок: 1")); }, 40000))
        << bench.statusLine()->text().toStdString();
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{6002, 6003}));
    QStringList failed;
    for (const QStringList& line : f.benchLog())
        if (line.value(6) == QStringLiteral("ошибка"))
            failed << line.value(3) + u' ' + line.value(7);
    ASSERT_EQ(failed.size(), 1) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("6001 Ошибка записи в "))) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral("хранит другое: расчетный день: записано 15, прочитано 1.")))
        << failed[0].toStdString();
}
