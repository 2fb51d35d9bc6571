/*
 * Runs the meter simulator as a child process and turns its stderr log into request/answer
 * exchanges and line-meter arrivals. start launches it with stderr going to a log file, then waits
 * for the link path to appear. exchanges() and arrivals() both call readLog first. readLog parses
 * only the bytes added since its last call, carries a partial last line over in pending_, and
 * appends to the lists the accessors return.
 */
#include "meter_process.h"
#include "bench.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

MeterProcess::MeterProcess(const QString& dir, const QString& name)
    : link_(QDir(dir).filePath(name)), logPath_(QDir(dir).filePath(name + QStringLiteral(".log")))
{
}

MeterProcess::~MeterProcess() { stop(); }

bool MeterProcess::start(const QStringList& extra, QString* error)
{
    // A second call returns true without relaunching, even if the earlier process has since
    // exited, because process_ is never reset.
    if (process_)
        return true;
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../meter-sim/meter-sim"));
    process_->setArguments(QStringList{QStringLiteral("--link"), link_, QStringLiteral("--pace"), QStringLiteral("--verbose")} + extra);
    // The meter logs a line per byte; into a file, so reading it costs this process
    // nothing while the program's CPU is measured.
    process_->setStandardErrorFile(logPath_);
    process_->start();
    if (!process_->waitForStarted(5000)) {
        *error = QStringLiteral("meter-sim did not start: ") + process_->errorString();
        return false;
    }
    // Processes events for up to 5 s until the link exists; the check below tells a time-out from
    // success.
    runEvents(5000, [&] { return QFile::exists(link_); });
    if (!QFile::exists(link_)) {
        *error = QStringLiteral("meter-sim published no port at ") + link_;
        return false;
    }
    return true;
}

void MeterProcess::stop()
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    // Waits at most 3 s; if the meter has not exited by then, stop returns anyway.
    process_->waitForFinished(3000);
}

bool MeterProcess::running() const { return process_ && process_->state() != QProcess::NotRunning; }

QList<MeterExchange> MeterProcess::exchanges()
{
    readLog();
    return exchanges_;
}

QList<MeterArrival> MeterProcess::arrivals()
{
    readLog();
    return arrivals_;
}

// The meter's traffic log: "lentar-meter-sim: HH:mm:ss.zzz <- 0F 02 ..." for a request,
// "-> ..." for its answer, a line per chunk sent (per byte when pacing), and on a line of
// meters "meter 3 of 20 (number 1003) arrives".
void MeterProcess::readLog()
{
    if (!process_)
        return;
    QFile log(logPath_);
    // If the log cannot be opened yet, nothing is parsed and logRead_ stays put, so the next call
    // retries from the same offset.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(logRead_))
        return;
    const QByteArray fresh = log.readAll();
    logRead_ += fresh.size();
    pending_ += fresh;
    static const QRegularExpression line(QStringLiteral("^lentar-meter-sim: (\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d) (.*)$"));
    static const QRegularExpression traffic(QStringLiteral("^(<-|->) ([0-9A-Fa-f ]+)"));
    static const QRegularExpression arrival(QStringLiteral("^meter \\d+ of \\d+ \\(number (\\d+)\\) arrives"));
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(pending_.left(end));
        // The newline is dropped too; a final line without one stays in pending_ until a later
        // read completes it.
        pending_.remove(0, end + 1);
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        // For example, 01:02:03.456 gives ((1*60+2)*60+3)*1000 + 456 = 3723456 ms.
        double at = ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000.0
            + m.captured(4).toInt();
        // Past midnight the meter's clock starts again from 0.
        const double last = !exchanges_.isEmpty() ? exchanges_.last().atMs : !arrivals_.isEmpty() ? arrivals_.last().atMs : at;
        // A time more than 1 s below the last one counts as a wrap and moves forward a day: with
        // last 86399500 and at 200, at becomes 86400200.
        while (at < last - 1000)
            at += 24 * 3600 * 1000.0;
        const QString what = m.captured(5);
        if (const QRegularExpressionMatch a = arrival.match(what); a.hasMatch()) {
            // firstExchange is the current count, the index the next request will get.
            arrivals_.append({at, a.captured(1).toUInt(), exchanges_.size()});
            continue;
        }
        const QRegularExpressionMatch t = traffic.match(what);
        if (!t.hasMatch())
            continue;
        const QStringList bytes = t.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The byte count is the number of hex tokens. The code is the first token read as hex, or
        // 0 if it is missing. An answer logged before any request is dropped.
        if (t.captured(1) == QLatin1String("<-"))
            exchanges_.append({at, bytes.value(0).toInt(nullptr, 16), int(bytes.size()), 0});
        else if (!exchanges_.isEmpty())
            exchanges_.last().replyBytes += int(bytes.size());  // paced: a line per byte
    }
}
