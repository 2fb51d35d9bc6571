// The bench at a production line's pace, where a slip would lock a meter for good or
// write a wrong row:
// - eight positions, ten rounds: the operator's new password typed, "Отключить все" and
//   "Подключить все" (the meters taken off and put on again) and "Записать все" at once,
//   the next round 1.5 to 3 s after the write ended (the new password of one round opens
//   the meters in the next, as the page follows it);
// - a conveyor of 25 meters with no gap between them (each on the line for 3 s);
// - a bench of 32 positions polling: each exchange against its ideal, CPU and memory.
// Checked from the meters' own state dumps, Setting.DBF and the bench's log: a meter
// holding a password nobody typed, a row with another meter's number or without
// readings, a line saying "written" of a meter that took nothing, and a meter neither
// written, failed nor missed.
#include "app/bench/bench_log.h"
#include "app/bench/bench_window.h"
#include "app/formmain.h"
#include "app/pages/setup_page.h"
#include "bench.h"
#include "bench_station.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include "setup_page_driver.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>
#include "window_driver.h"

namespace {

struct RowCheck {
    int rows = 0;
    int wrongNumber = 0;   // a number no meter of the run has
    int noReadings = 0;    // every current reading 0
};

RowCheck checkRows(const QString& dir, const QSet<qint64>& numbers)
{
    RowCheck check;
    const auto rows = SettingTable::inDirectory(dir).selectFiltered({0, QDate(2000, 1, 1), QDate(2199, 12, 31)});
    if (!rows.ok())
        return check;
    for (int r = 0; r < rows->recordCount(); ++r) {
        ++check.rows;
        const qint64 number = rows->field(r, QStringLiteral("c_number")).asInteger();
        if (!numbers.contains(number)) {
            ++check.wrongNumber;
            if (qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::fprintf(stderr, "row with number %lld\n", number);
        }
        const double readings = rows->field(r, QStringLiteral("t_1_c")).asFloat() + rows->field(r, QStringLiteral("t_2_c")).asFloat() +
                                rows->field(r, QStringLiteral("t_3_c")).asFloat();
        check.noReadings += readings == 0;
    }
    return check;
}

// The bench's log lines (fields), without the headers.
QList<QStringList> logLines(const QString& dir)
{
    QList<QStringList> lines;
    const QDir work(dir);
    for (const QString& name : work.entryList({QStringLiteral("Bench-*.csv")}, QDir::Files, QDir::Name)) {
        QFile file(work.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList text = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < text.size(); ++i)
            lines << benchLogFields(text[i]);
    }
    return lines;
}

int countResult(const QList<QStringList>& lines, BenchOutcome outcome)
{
    int n = 0;
    for (const QStringList& line : lines)
        n += line.value(6) == benchOutcomeText(outcome);
    return n;
}

QString passwordHex(const QString& password) { return QString::fromLatin1(toCp1251(password).toHex().toUpper()); }

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QList<Figure> rapidRounds(BenchSession& session)
{
    constexpr int Positions = 8;
    constexpr int Rounds = 10;
    constexpr int FirstNumber = 540001;
    QList<QStringList> options;
    QStringList dumps;
    for (int i = 0; i < Positions; ++i) {
        const QString state = QDir(session.workDir()).filePath(QStringLiteral("pace-%1.json").arg(FirstNumber + i));
        QFile f(state);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArrayLiteral("{\"factoryNumber\": ") + QByteArray::number(FirstNumber + i) + "}\n");
        dumps << state + QStringLiteral(".out");
        options.append({QStringLiteral("--state"), state, QStringLiteral("--dump"), dumps.last()});
    }
    BenchStation station(session.workDir(), options);
    QString error;
    if (!station.start(&error))
        return {{QStringLiteral("rapid rounds"), QStringLiteral("not measured: ") + error, {}}};
    BenchWindow& bench = station.bench();
    QSet<QString> typed = {passwordHex(QString(6, QChar(0)))};  // the meters' own at the start
    station.tickEveryGroup(QString(), QString());
    QStringList statuses;
    int finishedRounds = 0;
    for (int k = 0; k < Rounds; ++k) {
        const QString password = QStringLiteral("%1").arg(100000 + k * 7919 % 900000, 6, 10, QLatin1Char('0'));
        typed.insert(passwordHex(password));
        // The access password is the page's: after a round it is the last one taken.
        setupPage(station.window()).LabeledPass1->setText(password);
        bench.disconnectAll();
        bench.connectAll();
        bench.writeAll();
        const auto finished = [&] { return bench.statusLine()->text().contains(QStringLiteral("завершено")); };
        runEvents(30000, finished);
        finishedRounds += finished();
        statuses << bench.statusLine()->text().section(u'.', 0, 0);
        runEvents(1500 + int(QRandomGenerator::global()->bounded(1500)));
    }
    bench.disconnectAll();
    QSet<qint64> numbers;
    int locked = 0;
    for (int i = 0; i < Positions; ++i) {
        numbers.insert(FirstNumber + i);
        station.meter(i).stop();  // writes its dump
        const QString held = readJson(dumps[i]).value(QStringLiteral("password")).toString();
        locked += !typed.contains(held);
    }
    const RowCheck rows = checkRows(station.dir(), numbers);
    const QList<QStringList> log = logLines(station.dir());
    const int accounted = countResult(log, BenchOutcome::Written) + countResult(log, BenchOutcome::Failed) +
                          countResult(log, BenchOutcome::Missed);
    if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        for (const QString& s : statuses)
            std::fprintf(stderr, "%s\n", qPrintable(s));
    return {
        {QStringLiteral("8 positions x %1 rounds: rounds finished").arg(Rounds), QString::number(finishedRounds), QString::number(Rounds)},
        {QStringLiteral("  meters holding a password not typed"), QString::number(locked), QStringLiteral("0")},
        {QStringLiteral("  Setting.DBF rows"), QString::number(rows.rows), QString::number(Positions * Rounds)},
        {QStringLiteral("  rows with a wrong number"), QString::number(rows.wrongNumber), QStringLiteral("0")},
        {QStringLiteral("  rows without readings"), QString::number(rows.noReadings), QStringLiteral("0")},
        {QStringLiteral("  log: written, failed, missed"),
         QStringLiteral("%1, %2, %3").arg(countResult(log, BenchOutcome::Written)).arg(countResult(log, BenchOutcome::Failed))
             .arg(countResult(log, BenchOutcome::Missed)), {}},
        {QStringLiteral("  meters accounted for / written to"), QStringLiteral("%1 / %2").arg(accounted).arg(Positions * Rounds),
         QStringLiteral("all")},
    };
}

QList<Figure> gaplessLine(BenchSession& session)
{
    constexpr int LineMeters = 25;
    constexpr int PresentMs = 3000;
    constexpr unsigned FirstNumber = 750001;
    const QString dump = QDir(session.workDir()).filePath(QStringLiteral("gapless.json"));
    const QString line = QStringLiteral("%1,%2,0,%3").arg(LineMeters).arg(PresentMs).arg(FirstNumber);
    BenchStation station(session.workDir(), {{QStringLiteral("--line"), line, QStringLiteral("--dump"), dump}});
    QElapsedTimer sinceLine;
    sinceLine.start();
    QString error;
    if (!station.start(&error))
        return {{QStringLiteral("gapless conveyor"), QStringLiteral("not measured: ") + error, {}}};
    const QString password = QStringLiteral("314159");
    station.tickEveryGroup(QString(), password);
    station.bench().automaticBox()->setChecked(true);
    station.bench().connectAll();
    runEvents(int(qint64(LineMeters) * PresentMs + 8000 - sinceLine.elapsed()));
    station.bench().stop();
    station.bench().disconnectAll();
    station.meter(0).stop();

    const QSet<QString> typed = {passwordHex(QString(6, QChar(0))), passwordHex(password)};
    QSet<qint64> numbers;
    QSet<qint64> tookWrites;  // the meters that applied a write
    int locked = 0, answered = 0;
    for (const QJsonValue& v : readJson(dump).value(QStringLiteral("meters")).toArray()) {
        const QJsonObject meter = v.toObject();
        numbers.insert(meter.value(QStringLiteral("number")).toInteger());
        if (!meter.value(QStringLiteral("writes")).toArray().isEmpty())
            tookWrites.insert(meter.value(QStringLiteral("number")).toInteger());
        answered += meter.value(QStringLiteral("requests")).toInt() > 0;
        locked += !typed.contains(meter.value(QStringLiteral("state")).toObject().value(QStringLiteral("password")).toString());
    }
    const RowCheck rows = checkRows(station.dir(), numbers);
    const QList<QStringList> log = logLines(station.dir());
    QSet<QString> logged;
    // A line saying a meter was written although that meter took nothing: the write
    // went into another one.
    int writtenElsewhere = 0;
    for (const QStringList& l : log) {
        logged.insert(l.value(3));
        writtenElsewhere += l.value(6) == benchOutcomeText(BenchOutcome::Written) && !tookWrites.contains(l.value(3).toLongLong());
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "%s\n", qPrintable(l.join(u';')));
    }
    return {
        {QStringLiteral("conveyor of %1, no gap: meters that answered").arg(LineMeters), QString::number(answered), {}},
        {QStringLiteral("  log: written, failed, missed"),
         QStringLiteral("%1, %2, %3").arg(countResult(log, BenchOutcome::Written)).arg(countResult(log, BenchOutcome::Failed))
             .arg(countResult(log, BenchOutcome::Missed)), {}},
        {QStringLiteral("  meters with a line in the log"), QString::number(logged.size()), QStringLiteral("= answered")},
        {QStringLiteral("  \"written\" for a meter that took nothing"), QString::number(writtenElsewhere), QStringLiteral("0")},
        {QStringLiteral("  meters holding a password not typed"), QString::number(locked), QStringLiteral("0")},
        {QStringLiteral("  rows with a wrong number"), QString::number(rows.wrongNumber), QStringLiteral("0")},
        {QStringLiteral("  rows without readings"), QString::number(rows.noReadings), QStringLiteral("0")},
    };
}

QList<Figure> polling32(BenchSession& session)
{
    constexpr int Positions = 32;
    QList<QStringList> options;
    for (int i = 0; i < Positions; ++i)
        options.append(QStringList());
    BenchStation station(session.workDir(), options);
    QString error;
    if (!station.start(&error))
        return {{QStringLiteral("bench of 32"), QStringLiteral("not measured: ") + error, {}}};
    station.bench().connectAll();
    runEvents(20000, [&] { return station.allReadingsIn(); });
    runEvents(2000);
    return stationPollingFigures(station, session.baud, QStringLiteral("bench of 32"));
}

} // namespace

QList<Figure> paceFigures(BenchSession& session)
{
    if (QAction* disconnect = WindowDriver(session.window()).action("ActionDisconnect"); disconnect->isEnabled())
        disconnect->trigger();
    QList<Figure> figures = rapidRounds(session);
    figures += gaplessLine(session);
    figures += polling32(session);
    return figures;
}
