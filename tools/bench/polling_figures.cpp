// The poll cycle at 4800 baud: each exchange against its ideal time, the program's
// CPU while it polls, and its resident memory.
//
// The ideal of one exchange, from one request complete at the meter to the next: the
// meter's answer on the line, the 50 ms send timer and the 10 ms parity pause. On a
// pseudo-terminal only the meter's answers are paced; the program's requests arrive at
// once, so their bytes count for nothing here (on a real line they add the same wire
// time to both sides of the ratio).
#include "bench.h"
#include "app/formmain.h"
#include "link/exchange_engine.h"
#include <QElapsedTimer>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <QProcessEnvironment>

namespace {

// BENCH_PAINTS=1: counts the paint events of each widget while polling and prints the
// busiest, to see what the window repaints at every exchange.
class PaintCounter : public QObject {
public:
    QHash<QString, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className()) + QStringLiteral(" in ") + watched->parent()->objectName()
                                                     : watched->objectName()];
        return false;
    }
    void print() const
    {
        QList<std::pair<int, QString>> sorted;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        for (qsizetype i = 0; i < std::min<qsizetype>(sorted.size(), 25); ++i)
            std::fprintf(stderr, "%6d paints  %s\n", sorted[i].first, qPrintable(sorted[i].second));
    }
};

} // namespace

QList<Figure> pollingFigures(BenchSession& session)
{
    QString error;
    if (!session.connectMeter(4800, &error))
        return {{QStringLiteral("poll cycle"), QStringLiteral("not measured: ") + error, {}}};
    session.run(3000);  // the first cycle fills the window

    const qsizetype first = session.exchanges().size();
    QElapsedTimer wall;
    wall.start();
    PaintCounter paints;
    if (qEnvironmentVariableIsSet("BENCH_PAINTS"))
        qApp->installEventFilter(&paints);
    // BENCH_NO_PAINT=1: the window paints nothing while it polls, to show what painting costs.
    const bool noPaint = qEnvironmentVariableIsSet("BENCH_NO_PAINT");
    if (noPaint)
        session.window().setUpdatesEnabled(false);
    const double cpuBefore = processCpuSeconds();
    session.run(benchSeconds() * 1000);
    if (noPaint)
        session.window().setUpdatesEnabled(true);
    qApp->removeEventFilter(&paints);
    paints.print();
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    const double cpuShare = cpuUsed / (double(wall.elapsed()) / 1000.0);
    const double rss = residentMb();

    const QList<MeterExchange> all = session.exchanges();
    const QList<double> ratios = exchangeRatios(all.mid(first), session.baud);
    const Spread spread = spreadOf(ratios);
    return {
        {QStringLiteral("exchange / ideal, median"), QString::number(spread.median, 'f', 3), QStringLiteral("<= 1.03")},
        {QStringLiteral("exchange / ideal, p99"), QString::number(spread.p99, 'f', 3), {}},
        {QStringLiteral("exchanges measured"), QString::number(ratios.size()), {}},
        {QStringLiteral("CPU while polling, % of one core"), QString::number(100.0 * cpuShare, 'f', 2), QStringLiteral("<= 1 %")},
        {QStringLiteral("exchange, median / minimal poller's"),
         QString::number(session.pollerExchangeRatio > 0 ? spread.median / session.pollerExchangeRatio : 0, 'f', 3), QStringLiteral("<= 1.02")},
        {QStringLiteral("CPU / minimal poller's"),
         QString::number(session.pollerCpuShare > 0 ? cpuShare / session.pollerCpuShare : 0, 'f', 2), QStringLiteral("<= 2")},
        {QStringLiteral("CPU per exchange, ms"), QString::number(1000.0 * cpuUsed / double(all.size() - first), 'f', 3), {}},
        {QStringLiteral("resident memory, MB"), QString::number(rss, 'f', 1), QStringLiteral("<= 60 MB")},
    };
}
