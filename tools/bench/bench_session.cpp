/*
 * Drives one copy of the main window against one virtual meter and supplies the measuring helpers
 * the figure files share: percentiles, the ideal time of an exchange, process CPU time, resident
 * memory and the process's age. BenchSession owns a temporary work directory, the presenter, the
 * window and the meter process. openWindow() writes a configuration whose only port is the meter's
 * link and waits for the first paint. connectMeter() then starts the meter and clicks Connect.
 * run() and runEvents() spin a real event loop until a condition holds or time runs out, and
 * exchanges() reads the meter's traffic log.
 */
#include "bench.h"
#include "app/config_store.h"
#include "app/formmain.h"
#include "app/recording_presenter.h"
#include "link/exchange_engine.h"
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include "window_driver.h"

// Nearest-rank percentiles: with 10 samples the median is index ceil(5)-1 = 4 and the p99 is
// ceil(9.9)-1 = 9, the largest. An empty list gives a default Spread.
Spread spreadOf(QList<double> samples)
{
    if (samples.isEmpty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto rank = [&](double p) {
        const auto index = qsizetype(std::ceil(p * double(samples.size()))) - 1;
        return samples[std::clamp<qsizetype>(index, 0, samples.size() - 1)];
    };
    return {rank(0.5), rank(0.99)};
}

double idealExchangeMs(const MeterExchange& exchange, int baud)
{
    return ExchangeEngine::SendIntervalMs + ExchangeEngine::ParityPauseMs + exchange.replyBytes * byteMs(baud);
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process, so the event loop's work and any worker threads
    // both count.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

QList<double> exchangeRatios(const QList<MeterExchange>& exchanges, int baud)
{
    QList<double> ratios;
    // The last exchange has no successor to time it by, and exchanges with no reply bytes are
    // skipped. For example, an ideal of 80 ms with the next request 84 ms later gives 1.05.
    for (qsizetype i = 0; i + 1 < exchanges.size(); ++i) {
        if (exchanges[i].replyBytes == 0)
            continue;
        const double ideal = idealExchangeMs(exchanges[i], baud);
        ratios.append((exchanges[i + 1].atMs - exchanges[i].atMs) / ideal);
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "%02X %d+%d bytes: %.0f ms, ideal %.1f ms\n", unsigned(exchanges[i].requestCode),
                         exchanges[i].requestBytes, exchanges[i].replyBytes, exchanges[i + 1].atMs - exchanges[i].atMs, ideal);
    }
    return ratios;
}

int benchSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("BENCH_SECONDS", &ok);
    // Falls back to 30 when the variable is unset, not a number, or zero or less.
    return ok && s > 0 ? s : 30;
}

BenchSession::BenchSession()
    : dir_(std::make_unique<QTemporaryDir>(QDir::current().filePath(QStringLiteral("bench-XXXXXX")))),
      presenter_(std::make_unique<RecordingPresenter>())
{
}

BenchSession::~BenchSession()
{
    window_.reset();  // closes the port before the meter goes
}

double BenchSession::processAgeMs()
{
    // Field 22 of /proc/self/stat: the start in clock ticks after boot.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may contain spaces. The text after ") " therefore starts at
    // field 3, which puts field 22 at index 19.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startedS = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startedS) * 1000.0;
}

QString BenchSession::workDir() const
{
    return dir_->path();
}

void BenchSession::openWindow()
{
    const QString config = dir_->filePath(QStringLiteral("Lentar-1-2.conf"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write("Port=1\n\n[Ports]\nCOM1=" + dir_->filePath(QStringLiteral("meter")).toUtf8() + "\n");
    // Written before the window exists, because the window reads its configuration while it is
    // being constructed.
    f.close();
    // Only the configured link is a port: the machine's own ports stay out of it.
    const PortSource ports{dir_->filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }};
    window_ = std::make_unique<TFormMain>(ConfigStore::iniFile(config), *presenter_, dir_->path(), WindowEnvironment{.ports = ports});
    window_->show();
    bool painted = false;
    QObject watcher;
    struct PaintWatch : QObject {
        bool* seen;
        explicit PaintWatch(bool* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                *seen = true;
            // Returning false lets the paint go through; the filter only records that it happened.
            return false;
        }
    } watch(&painted);
    window_->installEventFilter(&watch);
    run(5000, [&] { return painted; });
    window_->removeEventFilter(&watch);
    // Measured once the first paint is seen, or after 5 s without one, this is the time from
    // process start to a painted window.
    windowMs = processAgeMs();
}

QString BenchSession::meterLink() const
{
    return dir_->filePath(QStringLiteral("meter"));
}

bool BenchSession::startMeter(QString* error)
{
    // A second call keeps the running meter and does not restart it.
    if (meter_)
        return true;
    meter_ = std::make_unique<MeterProcess>(dir_->path(), QStringLiteral("meter"));
    return meter_->start({}, error);
}

bool BenchSession::connectMeter(int lineBaud, QString* error)
{
    // Set before any check, so a failed call still leaves this baud for later ideal calculations.
    baud = lineBaud;
    if (!startMeter(error))
        return false;
    if (lineBaud != 4800) {
        *error = QStringLiteral("only 4800 baud is set up");
        return false;
    }
    const qsizetype before = exchanges().size();
    WindowDriver(*window_).action("ActionConnect")->trigger();
    // Success means the meter logged at least one new exchange within 3 s of Connect.
    run(3000, [&] { return exchanges().size() > before; });
    if (exchanges().size() == before) {
        *error = QStringLiteral("the meter received no request");
        return false;
    }
    return true;
}

void runEvents(int ms, const std::function<bool()>& done)
{
    // A real event loop, as the program runs: the time spent here is the program's.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer check;
    if (done) {
        // If the condition already holds, no loop is run at all. Otherwise it is polled every 20
        // ms, with the single-shot timer as the upper bound.
        if (done())
            return;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(20);
    }
    loop.exec();
}

void BenchSession::run(int ms, const std::function<bool()>& done)
{
    runEvents(ms, done);
}

QList<MeterExchange> BenchSession::exchanges()
{
    return meter_ ? meter_->exchanges() : QList<MeterExchange>();
}
