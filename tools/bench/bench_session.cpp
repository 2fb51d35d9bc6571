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
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unistd.h>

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

QList<double> exchangeRatios(const QList<MeterExchange>& exchanges, int baud)
{
    QList<double> ratios;
    for (qsizetype i = 0; i + 1 < exchanges.size(); ++i) {
        if (exchanges[i].replyBytes == 0)
            continue;
        const double ideal = ExchangeEngine::SendIntervalMs + ExchangeEngine::ParityPauseMs
            + exchanges[i].replyBytes * byteMs(baud);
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
    if (meter_) {
        meter_->terminate();
        meter_->waitForFinished(3000);
    }
}

double BenchSession::processAgeMs()
{
    // Field 22 of /proc/self/stat: the start in clock ticks after boot.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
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
    f.close();
    // Only the configured link is a port: the machine's own ports stay out of it.
    const PortSource ports{dir_->filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }};
    window_ = std::make_unique<TFormMain>(ConfigStore::iniFile(config), *presenter_, dir_->path(), ports);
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
            return false;
        }
    } watch(&painted);
    window_->installEventFilter(&watch);
    run(5000, [&] { return painted; });
    window_->removeEventFilter(&watch);
    windowMs = processAgeMs();
}

QString BenchSession::meterLink() const
{
    return dir_->filePath(QStringLiteral("meter"));
}

bool BenchSession::startMeter(QString* error)
{
    if (meter_)
        return true;
    const QString link = meterLink();
    meter_ = std::make_unique<QProcess>();
    meter_->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../meter-sim/meter-sim"));
    meter_->setArguments({QStringLiteral("--link"), link, QStringLiteral("--pace"), QStringLiteral("--verbose")});
    // The meter logs a line per byte; into a file, so reading it costs this process
    // nothing while the program's CPU is measured.
    meter_->setStandardErrorFile(dir_->filePath(QStringLiteral("meter.log")));
    meter_->start();
    if (!meter_->waitForStarted(5000)) {
        *error = QStringLiteral("meter-sim did not start: ") + meter_->errorString();
        return false;
    }
    run(5000, [&] { return QFile::exists(link); });
    if (!QFile::exists(link)) {
        *error = QStringLiteral("meter-sim published no port");
        return false;
    }
    return true;
}

bool BenchSession::connectMeter(int lineBaud, QString* error)
{
    baud = lineBaud;
    if (!startMeter(error))
        return false;
    if (lineBaud != 4800) {
        *error = QStringLiteral("only 4800 baud is set up");
        return false;
    }
    const qsizetype before = exchanges().size();
    window_->actionList().ActionConnect->trigger();
    run(3000, [&] { return exchanges().size() > before; });
    if (exchanges().size() == before) {
        *error = QStringLiteral("the meter received no request");
        return false;
    }
    return true;
}

void BenchSession::run(int ms, const std::function<bool()>& done)
{
    // A real event loop, as the program runs: the time spent here is the program's.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer check;
    if (done) {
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

QList<MeterExchange> BenchSession::exchanges()
{
    readMeterLog();
    return exchanges_;
}

// The meter's traffic log: "lentar-meter-sim: HH:mm:ss.zzz <- 0F 02 ..." for a request, and
// "-> ..." for its answer, a line per chunk sent (per byte when pacing).
void BenchSession::readMeterLog()
{
    if (!meter_)
        return;
    QFile log(dir_->filePath(QStringLiteral("meter.log")));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(meterLogRead_))
        return;
    const QByteArray fresh = log.readAll();
    meterLogRead_ += fresh.size();
    meterLog_ += fresh;
    static const QRegularExpression line(QStringLiteral("^lentar-meter-sim: (\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d) (<-|->) ([0-9A-Fa-f ]+)"));
    qsizetype end;
    while ((end = meterLog_.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(meterLog_.left(end));
        meterLog_.remove(0, end + 1);
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const QStringList bytes = m.captured(6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (m.captured(5) == QLatin1String("<-")) {
            double at = ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000.0
                + m.captured(4).toInt();
            // Past midnight the meter's clock starts again from 0.
            while (!exchanges_.isEmpty() && at < exchanges_.last().atMs - 1000)
                at += 24 * 3600 * 1000.0;
            exchanges_.append({at, bytes.value(0).toInt(nullptr, 16), int(bytes.size()), 0});
        } else if (!exchanges_.isEmpty()) {
            exchanges_.last().replyBytes += int(bytes.size());  // paced: a line per byte
        }
    }
}
