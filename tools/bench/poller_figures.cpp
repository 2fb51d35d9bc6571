// The minimal poller (poller/minimal_poller.cpp) against the same virtual meter, for
// the same time as the program polls it next: its exchange timing and its CPU are
// the floor the program's figures are given as ratios to.
#include "bench.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

QList<Figure> pollerFigures(BenchSession& session)
{
    const QString name = QStringLiteral("minimal poller");
    QString error;
    if (!session.startMeter(&error))
        return {{name, QStringLiteral("not measured: ") + error, {}}};

    const QByteArray program = (QCoreApplication::applicationDirPath() + QStringLiteral("/lentar-minimal-poller")).toLocal8Bit();
    const QByteArray device = session.meterLink().toLocal8Bit();
    const QByteArray seconds = QByteArray::number(benchSeconds());
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(device.constData()),
                    const_cast<char*>(seconds.constData()), nullptr};
    const qsizetype first = session.exchanges().size();
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return {{name, QStringLiteral("not measured: the poller did not start"), {}}};
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    session.pollerCpuShare = cpu / (double(wall.elapsed()) / 1000.0);
    session.run(500);  // the meter's log of the last answer
    const QList<MeterExchange> all = session.exchanges();
    const Spread spread = spreadOf(exchangeRatios(all.mid(first), session.baud));
    session.pollerExchangeRatio = spread.median;
    return {
        {QStringLiteral("minimal poller: exchange / ideal, median"), QString::number(spread.median, 'f', 3), {}},
        {QStringLiteral("minimal poller: CPU, % of one core"), QString::number(100.0 * session.pollerCpuShare, 'f', 2), {}},
    };
}
