// lentar-bench: prints the workstation's figures, one per line, with their goals.
// Run it from a directory on the disk the program works on (scripts/bench.sh does).
#include "bench.h"
#include <QApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // In this order: the window first, as the program starts; the minimal poller right
    // before the program polls the same meter; the append last, so its disk writes do
    // not disturb the polling figures.
    // BENCH_BENCH=1 adds the bench's figures after them, BENCH_BENCH=only runs them alone
    // after the window's (minutes either way); BENCH_BENCH=pace only the quick rounds, the
    // gapless line and the 32 positions; BENCH_BENCH=verify only the conveyor with and
    // without the read-back and the bench whose two meters keep their old schedule.
    QList<FigureFunction> figures = {windowFigures, pollerFigures, pollingFigures, journalFigures, appendFigures};
    const QByteArray bench = qgetenv("BENCH_BENCH");
    if (bench == "only")
        figures = {windowFigures};
    if (bench == "pace")  // only the pace figures of the bench, after the window's
        figures = {windowFigures, paceFigures};
    else if (bench == "verify")
        figures = {windowFigures, conveyorFigures, keptScheduleFigures};
    else if (!bench.isEmpty() && bench != "0")
        figures += {benchFigures, keptScheduleFigures, conveyorFigures, paceFigures};
    BenchSession session;
    for (const FigureFunction& figure : figures) {
        for (const Figure& f : figure(session)) {
            std::printf("%-42s %12s   %s\n", qPrintable(f.name), qPrintable(f.value),
                        f.goal.isEmpty() ? "" : qPrintable(QStringLiteral("goal ") + f.goal));
            std::fflush(stdout);
        }
    }
    return 0;
}
