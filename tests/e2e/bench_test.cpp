// The bench end to end: the real main window opens "Стенд" with four positions, each
// against its own virtual meter on a pseudo-terminal; "Записать все" writes every
// meter that answers and the local table gets one row per meter with its own number.
// The conveyor writes every meter of a line exactly once.
#include "../records/dbf_reader.h"
#include "app/bench/bench_position.h"
#include "app/bench/bench_window.h"
#include "e2e_fixture.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <set>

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
                                             presenter, dir.path(), ports);
        window->menu().NBench->trigger();
        return *window->benchWindow();
    }

    // What every meter is to get: the clock, with the password that opens it.
    void chooseSettings()
    {
        window->setupPage().LabeledPass2->setText(QString::fromLatin1(Password));
        window->setupPage().CheckTime->setChecked(true);
    }

    QJsonArray loggedRows() const { return dbfreadRecords(SettingTable::inDirectory(window->workDir()).path()); }
};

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

    f.chooseSettings();
    // The number on "Установка" is the operator's, marked as typed: the bench still
    // leaves every meter its own.
    f.window->setupPage().SpinEdit_Number->setValue(777);
    f.window->marks().setMark(f.window->setupPage().SpinEdit_Number, 1);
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
}

TEST(BenchE2e, TheConveyorWritesEveryMeterOfALineOnce)
{
    BenchFixture f({meterNumbered(0), meterNumbered(0), meterNumbered(0), meterNumbered(0)}, 1);
    // Three meters, each on the line for 5 s, then 3 s of silence.
    f.meters[0]->setLine(MeterLinePlan{3, 5000, 3000, 4001}, meterNumbered(4001));
    f.startMeters();
    BenchWindow& bench = f.openBench();
    f.chooseSettings();
    bench.automaticBox()->setChecked(true);
    bench.connectAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.loggedRows().size() >= 3; }, 40000)) << f.loggedRows().size();
    // Polling on until the line is empty writes nobody twice.
    waitUntil([] { return false; }, 2000);
    EXPECT_EQ(loggedNumbers(f.loggedRows()), (std::multiset<double>{4001, 4002, 4003}));
    EXPECT_TRUE(bench.statusLine()->text().contains(QStringLiteral("Записано: 3, ошибок: 0"))) << bench.statusLine()->text().toStdString();
}

} // namespace
