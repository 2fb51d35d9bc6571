// lentar-db-bench: how fast and how safely programmings are recorded on a local
// PostgreSQL server. Starts a server of its own (fsync on, as in production) on a
// temporary directory, then
//   1. times single InsertProgramming calls one after another (p50, p95, max), and
//   2. lets N simulated workstations, each with its own connection, plant and operator,
//      record M programmings each at the same time, then reads every row back and
//      counts operations lost and rows mixed up between workstations.
// Exits 1 when anything was lost or mixed up.
#include "pg_test_server.h"
#include "records/production_programming.h"
#include "records/sql_database.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <latch>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int MeterType = 8;
constexpr qint64 FirstNumber = 200000;

struct Options {
    int workstations = 50;
    int writes = 100;
    int samples = 300;
    bool fsync = true;
};

// One programming of meter `number` by workstation `ws` (plant and operator `ws`),
// its `index`-th: the operating time carries both, so every row says who wrote it.
ProgrammingInput programming(int ws, int index, qint64 number)
{
    ProgrammingInput in;
    in.number = number;
    in.numberMarked = true;
    in.readNumber = 0;  // a new meter: the modem row is written too
    in.meterTypeId = MeterType;
    in.plantId = ws;
    in.personId = ws;
    in.checkIndi = in.checkTime = in.checkCorrect = in.checkShedule = true;
    in.version = QStringLiteral("4.10");
    in.operatingSeconds = quint32(ws) * 100000u + quint32(index);
    in.nCorrectText = QStringLiteral("3");
    in.displaySet = {true, true, false, true};
    in.date = QDate(2026, 12, 12);
    in.time = QTime(10, 20, 30);
    in.correction = -5;
    in.currentTexts = {QStringLiteral("1234.5"), QStringLiteral("10.25"), QStringLiteral("0")};
    in.billingDayTexts = {QStringLiteral("1200"), QStringLiteral("10"), QStringLiteral("0")};
    in.zoneTariffTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"),
                          QStringLiteral("2"), QStringLiteral("1")};
    in.zoneTimes = {QTime(0, 0), QTime(7, 0), QTime(10, 0), QTime(17, 0), QTime(21, 0), QTime(23, 0)};
    in.billingDay = 1;
    in.billingHour = 0;
    in.deltaText = QStringLiteral("0.25");
    return in;
}

SqlSettings settingsFor(const PgTestServer& pg)
{
    SqlSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = pg.socketDir();
    s.port = pg.port();
    s.user = pg.superuser();
    s.name = QStringLiteral("bench");
    return s;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// electro_id of meter `number`: the seed gives meter FirstNumber + k the id k + 1.
qint64 electroIdOf(qint64 number)
{
    return number - FirstNumber + 1;
}

struct Written {
    int ws;
    int index;
    qint64 number;
};

// A figure with a decimal point whatever the locale: printf would write the locale's
// decimal comma in some figures while the rest of the output is in English.
QByteArray fixed(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "lentar-db-bench: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const auto number = [&](int& target) {
            bool ok = i + 1 < args.size();
            if (ok)
                target = args.at(++i).toInt(&ok);
            return ok && target > 0;
        };
        if (a == QLatin1String("--help")) {
            std::puts("Usage: lentar-db-bench [--workstations N] [--writes M] [--samples S] [--no-fsync]\n"
                      "Times InsertProgramming on a PostgreSQL server of its own (S single calls, default 300)\n"
                      "and checks N concurrent workstations x M writes (default 50 x 100) for lost or mixed rows.\n"
                      "--no-fsync: the server does not wait for the disk (shows what the flush costs).");
            return 0;
        }
        if (a == QLatin1String("--no-fsync")) {
            options.fsync = false;
            continue;
        }
        if (!((a == QLatin1String("--workstations") && number(options.workstations))
              || (a == QLatin1String("--writes") && number(options.writes))
              || (a == QLatin1String("--samples") && number(options.samples))))
            return fail(QStringLiteral("bad argument %1 (see --help)").arg(a));
    }

    PgServerOptions serverOptions;
    serverOptions.durable = options.fsync;
    serverOptions.maxConnections = options.workstations + 20;
    PgTestServer pg(serverOptions);
    if (!pg.start() || !pg.createDatabase(QStringLiteral("bench")))
        return fail(pg.error());
    const int plants = options.workstations + 1;  // the last one for the single calls
    const qint64 meters = qint64(options.workstations) * options.writes + options.samples;
    if (!pg.psql(QStringLiteral("bench"),
                 QStringLiteral("INSERT INTO computer(name) SELECT 'ws-' || g FROM generate_series(1, %1) g;"
                                "INSERT INTO operator(login) SELECT 'op-' || g FROM generate_series(1, %1) g;"
                                "INSERT INTO plant(computer_id, type_id, port) SELECT g, 3, '1' FROM generate_series(1, %1) g;"
                                "INSERT INTO duzezerezudu(number, type_id) SELECT %2 + g, %3 FROM generate_series(0, %4) g "
                                "ORDER BY g;")
                     .arg(plants)
                     .arg(FirstNumber)
                     .arg(MeterType)
                     .arg(meters - 1)))
        return fail(pg.error());
    const QLocale locale = QLocale::c();

    // 1. Single calls, one after another.
    std::vector<double> times;
    {
        SqlConnection db(settingsFor(pg));
        if (DbStatus opened = db.open(); !opened.ok())
            return fail(opened.error());
        QElapsedTimer timer;
        for (int i = 0; i < options.samples; ++i) {
            const qint64 number = FirstNumber + qint64(options.workstations) * options.writes + i;
            const ProgrammingInput in = programming(plants, i, number);
            const ProgrammingRows rows = programmingRows(in, locale);
            timer.start();
            const DbOutcome<qint64> id = InsertProgramming(db, electroIdOf(number), in, rows);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!id.ok())
                return fail(QStringLiteral("InsertProgramming failed: %1").arg(id.error()));
        }
    }
    std::printf("InsertProgramming on local PostgreSQL (fsync %s), %d calls one after another:\n"
                "  p50 %s ms, p95 %s ms, max %s ms\n",
                options.fsync ? "on" : "off", options.samples, fixed(percentile(times, 0.5), 2).constData(),
                fixed(percentile(times, 0.95), 2).constData(), fixed(percentile(times, 1.0), 2).constData());

    // 2. Workstations at once.
    std::vector<std::map<qint64, Written>> written(std::size_t(options.workstations));
    std::vector<std::vector<double>> wsTimes(std::size_t(options.workstations));
    std::atomic<int> failures{0};
    std::latch ready(options.workstations);
    QElapsedTimer wall;
    {
        std::vector<std::thread> threads;
        for (int w = 0; w < options.workstations; ++w) {
            threads.emplace_back([&, w] {
                const int ws = w + 1;
                SqlConnection db(settingsFor(pg));  // a connection belongs to its thread
                const bool opened = db.open().ok();
                ready.arrive_and_wait();
                if (!opened) {
                    failures += options.writes;
                    return;
                }
                QElapsedTimer timer;
                for (int i = 0; i < options.writes; ++i) {
                    const qint64 number = FirstNumber + qint64(w) * options.writes + i;
                    const ProgrammingInput in = programming(ws, i, number);
                    const ProgrammingRows rows = programmingRows(in, locale);
                    timer.start();
                    const DbOutcome<qint64> id = InsertProgramming(db, electroIdOf(number), in, rows);
                    wsTimes[std::size_t(w)].push_back(double(timer.nsecsElapsed()) / 1e6);
                    if (!id.ok()) {
                        ++failures;
                        continue;
                    }
                    written[std::size_t(w)][id.value()] = {ws, i, number};
                }
            });
        }
        wall.start();
        for (std::thread& t : threads)
            t.join();
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;

    // Every row read back: an operation per write, its settings and modem rows those of
    // the workstation and the meter that wrote it.
    QString dump;
    if (!pg.psql(QStringLiteral("bench"),
                 QStringLiteral("SELECT o.operation_id, o.plant_id, o.person_id, o.electro_id, s.turn_on, d.plm_number "
                                "FROM operation o LEFT JOIN set_lentar_dm s USING (operation_id) "
                                "LEFT JOIN set_dm d USING (operation_id) WHERE o.plant_id <= %1")
                     .arg(options.workstations),
                 &dump))
        return fail(pg.error());
    std::map<qint64, QStringList> rows;
    for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('|'));
        rows[f.value(0).toLongLong()] = f;
    }
    int recorded = 0;
    int lost = 0;
    int mixed = 0;
    std::vector<double> all;
    for (int w = 0; w < options.workstations; ++w) {
        all.insert(all.end(), wsTimes[std::size_t(w)].begin(), wsTimes[std::size_t(w)].end());
        for (const auto& [id, what] : written[std::size_t(w)]) {
            ++recorded;
            const auto row = rows.find(id);
            if (row == rows.end()) {
                ++lost;
                continue;
            }
            const QStringList& f = row->second;
            const qint64 turnOn = qint64(what.ws) * 100000 + what.index;
            if (f.value(1).toInt() != what.ws || f.value(2).toInt() != what.ws
                || f.value(3).toLongLong() != electroIdOf(what.number) || f.value(4).toLongLong() != turnOn
                || f.value(5).toLongLong() != what.number)
                ++mixed;
        }
    }
    const int expected = options.workstations * options.writes;
    const int sharedIds = expected - failures.load() - recorded;  // two writes given one id
    const int extra = int(rows.size()) - recorded;                // rows no write reported
    std::printf("%d workstations x %d writes at once: %s s, %s writes/s; per write p50 %s ms, p95 %s ms\n"
                "  recorded %d of %d, failed %d, lost %d, mixed up %d, ids given twice %d, rows without a write %d\n",
                options.workstations, options.writes, fixed(seconds, 1).constData(),
                fixed(expected / seconds, 0).constData(), fixed(percentile(all, 0.5), 2).constData(),
                fixed(percentile(all, 0.95), 2).constData(), recorded, expected, failures.load(), lost, mixed,
                sharedIds, extra);
    const bool sound = lost == 0 && sharedIds == 0 && mixed == 0 && extra == 0 && failures == 0;
    std::puts(sound ? "Nothing lost or mixed up." : "ROWS LOST OR MIXED UP.");
    return sound ? 0 : 1;
}
