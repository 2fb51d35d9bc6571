/*
 * Runs a master-mode main window that opens its bench window over several virtual meters, each in
 * its own process. It also measures how that window polls. The constructor only creates the meter
 * processes. start() launches them, writes a configuration that lists each meter's link as a bench
 * position, and opens the bench. tickEveryGroup(), allReadingsIn() and settingRows() drive the
 * window and inspect its results. stationPollingFigures() times every position together over one
 * polling period.
 */
#include "bench_station.h"
#include "bench.h"
#include "app/bench/bench_position.h"
#include "app/bench/bench_window.h"
#include "app/config_store.h"
#include "app/formmain.h"
#include "app/recording_presenter.h"
#include "records/setting_table.h"
#include "session/meter_session.h"
#include "setup_page_driver.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include "window_driver.h"

BenchStation::BenchStation(const QString& parentDir, const QList<QStringList>& meterOptions)
    : dir_(std::make_unique<QTemporaryDir>(QDir(parentDir).filePath(QStringLiteral("station-XXXXXX")))),
      presenter_(std::make_unique<RecordingPresenter>()), meterOptions_(meterOptions)
{
    for (qsizetype i = 0; i < meterOptions.size(); ++i)
        meters_.push_back(std::make_unique<MeterProcess>(dir_->path(), QStringLiteral("meter%1").arg(i)));
}

BenchStation::~BenchStation()
{
    window_.reset();  // the ports close before the meters go
    // The window is reset first, so its ports are closed while the meter processes still exist.
    for (auto& meter : meters_)
        meter->stop();
}

QString BenchStation::dir() const { return dir_->path(); }

bool BenchStation::start(QString* error)
{
    QByteArray ports = "[Ports]\n";
    QByteArray names;
    for (int i = 0; i < count(); ++i) {
        // The first meter that fails stops the start and its error is returned; meters started
        // before it keep running until destruction.
        if (!meters_[i]->start(meterOptions_[i], error))
            return false;
        // Ports are numbered from COM3, so two meters give "COM3,COM4" as the position list.
        const QByteArray name = "COM" + QByteArray::number(i + 3);
        ports += name + '=' + meters_[i]->link().toUtf8() + '\n';
        names += (names.isEmpty() ? "" : ",") + name;
    }
    const QString config = dir_->filePath(QStringLiteral("Lentar-1-2.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // Master mode: the daily correction is the operator's to write.
    f.write("Port=1\nMaster=1\n" + QByteArray(verifyWrites_ ? "" : "Verify=0\n") + "\n" + ports
            + "\n[Bench]\nPositions=" + names + '\n');
    f.close();
    // Only the configured links are ports: the machine's own ports stay out of it.
    const PortSource portSource{dir_->filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }};
    window_ = std::make_unique<TFormMain>(ConfigStore::iniFile(config), *presenter_, dir_->path(), WindowEnvironment{.ports = portSource});
    window_->show();
    WindowDriver(*window_).action("NBench")->trigger();
    // The bench must exist and have exactly one position per meter, or the start counts as failed.
    if (!window_->benchWindow() || window_->benchWindow()->positions().size() != count()) {
        *error = QStringLiteral("the bench window did not open with %1 positions").arg(count());
        return false;
    }
    runEvents(500);  // both windows painted
    return true;
}

BenchWindow& BenchStation::bench() { return *window_->benchWindow(); }

void BenchStation::tickEveryGroup(const QString& password, const QString& newPassword)
{
    // The values are fixed and the same for every meter: six tariff zones with their start times,
    // a correction of -5, and billing on day 25 at hour 13.
    chooseWrite(setupPage(*window_), {.accessPassword = password,
                                      .writePassword = true,
                                      .newPassword = newPassword,
                                      .writeClock = true,
                                      .writeCorrection = true,
                                      .correction = -5,
                                      .writeSchedule = true,
                                      .oneTariff = false,
                                      .tariffs = {{2, 1, 3, 1, 2, 3}},
                                      .starts = {{QTime(0, 0), QTime(7, 0), QTime(9, 15), QTime(12, 0), QTime(18, 45), QTime(23, 0)}},
                                      .billingDay = 25,
                                      .billingHour = 13,
                                      .writeDisplay = true,
                                      .reset = true});
}

bool BenchStation::allReadingsIn() const
{
    const QList<BenchPosition*>& positions = window_->benchWindow()->positions();
    // True for an empty position list. Otherwise each position must both hear its meter and hold
    // readings.
    return std::all_of(positions.begin(), positions.end(), [](const BenchPosition* p) {
        return p->meterAnswers() && p->session().data().readings.has_value();
    });
}

int BenchStation::settingRows() const
{
    // dBASE header: the number of records, 32 bits little-endian at offset 4.
    QFile table(SettingTable::inDirectory(dir_->path()).path());
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = table.read(8);
    // A missing table, or one shorter than the 8-byte prefix, counts as 0 rows.
    return header.size() == 8 ? int(qFromLittleEndian<quint32>(header.constData() + 4)) : 0;
}

QList<Figure> stationPollingFigures(BenchStation& station, int baud, const QString& label)
{
    QList<qsizetype> firsts;
    // Each meter's log length is noted now, so only exchanges made during this measurement are
    // timed.
    for (int i = 0; i < station.count(); ++i)
        firsts.append(station.meter(i).exchanges().size());
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuSeconds();
    runEvents(benchSeconds() * 1000);
    // CPU seconds over wall seconds: 0.3 s of CPU in 30 s gives 1%.
    const double cpuShare = (processCpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
    const double rss = residentMb();
    QList<double> ratios;
    for (int i = 0; i < station.count(); ++i)
        ratios += exchangeRatios(station.meter(i).exchanges().mid(firsts[i]), baud);
    const Spread spread = spreadOf(ratios);
    return {
        {label + QStringLiteral(" polling: exchange / ideal, median"), QString::number(spread.median, 'f', 3), QStringLiteral("<= 1.03")},
        {label + QStringLiteral(" polling: exchange / ideal, p99"), QString::number(spread.p99, 'f', 3), {}},
        {label + QStringLiteral(" polling: CPU, % of one core"), QString::number(100.0 * cpuShare, 'f', 2), {}},
        {label + QStringLiteral(" polling: resident memory, MB"), QString::number(rss, 'f', 1), {}},
    };
}
