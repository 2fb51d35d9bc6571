// The bench: "Записать все" with every group of "Установка" ticked, first on a bench of
// one position, then on a bench of eight, each position against its own virtual meter
// pacing at 4800 baud in a process of its own. A write's time is from "Записать все" to
// the window's "завершено" (every position's write answered and recorded); each bench
// writes three times (the passwords moving on each time) and its median is kept. The
// eight positions should take no longer than one: the goal is 1.15 × the time of one.
// Then the eight poll on for BENCH_SECONDS: the program's CPU, memory and each exchange
// against its ideal (see polling_figures.cpp).
//
// keptScheduleFigures: the same bench of eight, where two meters acknowledge the schedule
// and keep their old one (`--fault keep,code=9`): the read-back fails those two, naming
// the schedule, and the six others are written and recorded; one "Записать все" on it
// against one on eight honest meters, for what the two cost the rest.
#include "app/bench/bench_position.h"
#include "app/bench/bench_window.h"
#include "app/formmain.h"
#include "bench.h"
#include "bench_station.h"
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <cstdio>
#include "window_driver.h"

namespace {

constexpr int Positions = 8;
constexpr int Writes = 3;

// The k-th write opens the meters with the password the one before set.
QString accessPassword(int k) { return k == 0 ? QString() : k % 2 ? QStringLiteral("314159") : QStringLiteral("271828"); }
QString newPassword(int k) { return k % 2 ? QStringLiteral("271828") : QStringLiteral("314159"); }

// One meter per position, each with its own factory number; the positions of `kept`
// keep their old schedule when it is written.
QList<QStringList> meterOptions(const QString& dir, int positions, int firstNumber, const QList<int>& kept = {})
{
    QList<QStringList> options;
    for (int i = 0; i < positions; ++i) {
        const QString state = QDir(dir).filePath(QStringLiteral("meter-%1.json").arg(firstNumber + i));
        QFile f(state);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArrayLiteral("{\"factoryNumber\": ") + QByteArray::number(firstNumber + i) + "}\n");
        options.append({QStringLiteral("--state"), state, QStringLiteral("--dump"), state + QStringLiteral(".out")});
        if (kept.contains(i))
            options.last() += {QStringLiteral("--fault"), QStringLiteral("keep,code=9")};
    }
    return options;
}

struct WriteTimes {
    QList<double> ms;
    QString error;  // why the writes could not be measured
    double median() const { return spreadOf(ms).median; }
};

// "Записать все" `Writes` times on a started station, each once every position polls
// its meter with the readings in.
WriteTimes measureWrites(BenchStation& station)
{
    WriteTimes times;
    BenchWindow& bench = station.bench();
    bench.connectAll();
    for (int k = 0; k < Writes; ++k) {
        runEvents(20000, [&] { return station.allReadingsIn(); });
        if (!station.allReadingsIn()) {
            times.error = QStringLiteral("not every meter answered with its readings");
            return times;
        }
        station.tickEveryGroup(accessPassword(k), newPassword(k));
        QElapsedTimer clock;
        clock.start();
        bench.writeAll();
        const auto finished = [&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); };
        runEvents(30000, finished);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const QString status = bench.statusLine()->text();
        if (!finished() || !status.contains(QStringLiteral("записано %1, ошибок 0").arg(station.count()))) {
            times.error = QStringLiteral("write %1 did not succeed everywhere: ").arg(k + 1) + status;
            return times;
        }
        times.ms.append(ms);
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "%d positions, write %d: %.0f ms\n", station.count(), k + 1, ms);
    }
    return times;
}

QString seconds(double ms) { return QString::number(ms / 1000.0, 'f', 3); }

} // namespace

QList<Figure> benchFigures(BenchSession& session)
{
    // The single-meter window leaves its meter alone meanwhile.
    if (QAction* disconnect = WindowDriver(session.window()).action("ActionDisconnect"); disconnect->isEnabled())
        disconnect->trigger();

    QString error;
    WriteTimes one;
    {
        BenchStation station(session.workDir(), meterOptions(session.workDir(), 1, 510001));
        if (!station.start(&error))
            return {{QStringLiteral("bench"), QStringLiteral("not measured: ") + error, {}}};
        one = measureWrites(station);
    }
    if (!one.error.isEmpty())
        return {{QStringLiteral("bench of 1"), QStringLiteral("not measured: ") + one.error, {}}};

    BenchStation station(session.workDir(), meterOptions(session.workDir(), Positions, 520001));
    if (!station.start(&error))
        return {{QStringLiteral("bench"), QStringLiteral("not measured: ") + error, {}}};
    const WriteTimes eight = measureWrites(station);
    QList<Figure> figures = {
        {QStringLiteral("bench of 1: write all, median s"), seconds(one.median()), {}},
    };
    if (!eight.error.isEmpty()) {
        figures.append({QStringLiteral("bench of 8"), QStringLiteral("not measured: ") + eight.error, {}});
        return figures;
    }
    figures += {
        {QStringLiteral("bench of 8: write all, median s"), seconds(eight.median()), {}},
        {QStringLiteral("bench of 8 / bench of 1"), QString::number(eight.median() / one.median(), 'f', 3), QStringLiteral("<= 1.15")},
        {QStringLiteral("bench of 8: Setting.DBF rows after %1 writes").arg(Writes), QString::number(station.settingRows()),
         QString::number(Positions * Writes)},
    };

    // Eight positions polling.
    runEvents(3000);
    figures += stationPollingFigures(station, session.baud, QStringLiteral("bench of 8"));
    return figures;
}

namespace {

struct OneWrite {
    double ms = 0;
    QString status;
    QString error;
};

// One "Записать все" on a started station once every position has its readings in.
OneWrite writeOnce(BenchStation& station)
{
    OneWrite w;
    BenchWindow& bench = station.bench();
    bench.connectAll();
    runEvents(20000, [&] { return station.allReadingsIn(); });
    if (!station.allReadingsIn()) {
        w.error = QStringLiteral("not every meter answered with its readings");
        return w;
    }
    station.tickEveryGroup(QString(), newPassword(0));
    QElapsedTimer clock;
    clock.start();
    bench.writeAll();
    const auto finished = [&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); };
    runEvents(30000, finished);
    w.ms = double(clock.nsecsElapsed()) / 1e6;
    w.status = bench.statusLine()->text();
    if (!finished())
        w.error = QStringLiteral("the write did not finish: ") + w.status;
    return w;
}

} // namespace

QList<Figure> keptScheduleFigures(BenchSession& session)
{
    if (QAction* disconnect = WindowDriver(session.window()).action("ActionDisconnect"); disconnect->isEnabled())
        disconnect->trigger();
    const QList<int> kept = {1, 4};
    QString error;
    OneWrite honest;
    {
        BenchStation station(session.workDir(), meterOptions(session.workDir(), Positions, 530001));
        if (!station.start(&error))
            return {{QStringLiteral("bench of 8, two keep"), QStringLiteral("not measured: ") + error, {}}};
        honest = writeOnce(station);
    }
    BenchStation station(session.workDir(), meterOptions(session.workDir(), Positions, 540001, kept));
    if (!station.start(&error))
        return {{QStringLiteral("bench of 8, two keep"), QStringLiteral("not measured: ") + error, {}}};
    const OneWrite faulty = writeOnce(station);
    if (!honest.error.isEmpty() || !faulty.error.isEmpty())
        return {{QStringLiteral("bench of 8, two keep"), QStringLiteral("not measured: ") + honest.error + faulty.error, {}}};
    int written = 0, failedNamingSchedule = 0, failedOther = 0;
    const QList<BenchPosition*>& positions = station.bench().positions();
    for (int i = 0; i < positions.size(); ++i) {
        const QString result = positions[i]->resultText();
        if (result.startsWith(QStringLiteral("Установки записаны")))
            ++written;
        else if (kept.contains(i) && result.contains(QStringLiteral("хранит другое: расписание: записано")))
            ++failedNamingSchedule;
        else
            ++failedOther;
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "position %d: %s\n", i + 1, qPrintable(result));
    }
    return {
        {QStringLiteral("bench of 8, two keep their schedule: written"), QString::number(written), QStringLiteral("6")},
        {QStringLiteral("  failed naming \"расписание\", other"),
         QStringLiteral("%1, %2").arg(failedNamingSchedule).arg(failedOther), QStringLiteral("2, 0")},
        {QStringLiteral("  Setting.DBF rows"), QString::number(station.settingRows()), QStringLiteral("6")},
        {QStringLiteral("  status line"), faulty.status, {}},
        {QStringLiteral("  write all, s (eight honest meters)"),
         QStringLiteral("%1 (%2)").arg(seconds(faulty.ms), seconds(honest.ms)), {}},
        {QStringLiteral("  write all / eight honest"), QString::number(faulty.ms / honest.ms, 'f', 3), QStringLiteral("<= 1.15")},
    };
}
