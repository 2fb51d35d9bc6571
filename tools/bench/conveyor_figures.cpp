// The conveyor: one position with "Автоматически" ticked and every group of
// "Установка" ticked, against a line of 20 virtual meters (pacing at 4800 baud), each on
// the line for PresentMs, then silence for GapMs. From the meter's state dump: how many
// meters were written once, never (missed) and more than once; from Setting.DBF the
// rows recorded.
//
// The time per meter against the protocol's own time, from the meter's traffic log. For
// each meter that arrived: from its first answered request to the request that follows
// the write's last exchange. The protocol's own time is the sum of the ideals (the
// meter's answer on the line, the 50 ms send timer, the 10 ms parity pause) of the
// exchanges it cannot do without: the polling from the first answer until both the
// number and the readings have been answered (what the position waits for), and the
// write's exchanges (codes 1 and 17, the password, then the writes, then the read-back
// that proves them: one read per group written and the access with the new password).
// Whatever the
// program does between the readings and the write counts as measured time only. The
// time-outs of the requests sent before the meter first answers are the line's, not
// counted on either side.
//
// The conveyor runs twice: with the read-back (the default), and with `Verify=0`, for
// what the proof costs.
#include "app/bench/bench_window.h"
#include "app/formmain.h"
#include "session/write_verification.h"
#include "bench.h"
#include "bench_station.h"
#include "link/frame.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int LineMeters = 20;
// The longest a meter needs: a time-out before its first answer (0.26 s), one poll cycle
// (14 exchanges, 1.1 s) to its number and readings and the write's ten (0.8 s); a silence
// after it longer than the position's six time-outs, so every arrival is one.
constexpr int PresentMs = 5000;
constexpr int GapMs = 2000;
constexpr unsigned FirstNumber = 700001;

bool isWriteCode(int code)
{
    switch (code) {
    case FnWriteClock: case FnNewPassword: case FnWriteNumber: case FnWritePlcAddress: case FnWriteCorrection:
    case FnWriteSchedule: case FnWriteBilling: case FnWriteDisplay: case FnResetBilling:
        return true;
    default:
        return false;
    }
}

// The read-back of a write whose write requests had these codes: how many exchanges.
int readBackExchanges(const QList<int>& writeCodes)
{
    SettingsWriteInput in;
    in.CheckTime = writeCodes.contains(FnWriteClock);
    in.CheckPassword = writeCodes.contains(FnNewPassword);
    in.LabeledPass1 = in.CheckPassword ? QStringLiteral("new") : QString();
    in.SpinEdit_NumberMarked = writeCodes.contains(FnWriteNumber);
    in.CheckCorrect = writeCodes.contains(FnWriteCorrection);
    in.CheckShedule = writeCodes.contains(FnWriteSchedule);
    in.CheckIndi = writeCodes.contains(FnWriteDisplay);
    in.CheckReset = writeCodes.contains(FnResetBilling);
    return int(readBackRequests(in).size());
}

struct MeterTime {
    double measuredMs = 0;
    double idealMs = 0;
};

// The time of the meter whose exchanges are `exchanges` (from its arrival to the next
// one's); none when it was not written in them.
std::optional<MeterTime> meterTime(const QList<MeterExchange>& exchanges, int baud, bool verify)
{
    qsizetype first = 0;
    while (first < exchanges.size() && exchanges[first].replyBytes == 0)
        ++first;
    bool number = false, readings = false;
    qsizetype in = first;
    for (; in < exchanges.size() && !(number && readings); ++in) {
        number = number || exchanges[in].requestCode == FnReadNumber;
        readings = readings || exchanges[in].requestCode == FnReadReadings;
    }
    qsizetype password = in;  // the write's password, after codes 1 and 17
    while (password < exchanges.size() && exchanges[password].requestCode != FnAccessPassword)
        ++password;
    qsizetype end = password + 1;  // the request after the write's last exchange
    QList<int> writeCodes;
    while (end < exchanges.size() && isWriteCode(exchanges[end].requestCode))
        writeCodes << exchanges[end++].requestCode;
    if (verify)
        end += readBackExchanges(writeCodes);
    if (end >= exchanges.size() || password - 2 < in)
        return std::nullopt;
    MeterTime t;
    t.measuredMs = exchanges[end].atMs - exchanges[first].atMs;
    for (qsizetype i = first; i < in; ++i)
        t.idealMs += idealExchangeMs(exchanges[i], baud);
    for (qsizetype i = password - 2; i < end; ++i)
        t.idealMs += idealExchangeMs(exchanges[i], baud);
    if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        std::fprintf(stderr, "meter: %lld exchanges to the readings, %lld between, %lld written; %.0f ms, ideal %.0f ms\n",
                     qlonglong(in - first), qlonglong(password - 2 - in), qlonglong(end - password + 2), t.measuredMs, t.idealMs);
    return t;
}

} // namespace

namespace {

struct ConveyorRun {
    int written = 0, missed = 0, twice = 0, rows = 0;
    QString status;
    QList<double> measured, ratios;
    double measuredSum = 0, idealSum = 0;
    QString error;
};

ConveyorRun runConveyor(BenchSession& session, bool verify)
{
    ConveyorRun run;
    const QString dump = QDir(session.workDir()).filePath(verify ? QStringLiteral("line.json") : QStringLiteral("line-unverified.json"));
    const QString line = QStringLiteral("%1,%2,%3,%4").arg(LineMeters).arg(PresentMs).arg(GapMs).arg(FirstNumber);
    BenchStation station(session.workDir(), {{QStringLiteral("--line"), line, QStringLiteral("--dump"), dump}});
    QElapsedTimer sinceLine;
    sinceLine.start();
    QString error;
    station.setVerifyWrites(verify);
    if (!station.start(&error)) {
        run.error = error;
        return run;
    }
    // Every meter of the line starts with the same password.
    station.tickEveryGroup(QString(), QStringLiteral("314159"));
    station.bench().automaticBox()->setChecked(true);
    station.bench().connectAll();
    const qint64 lineMs = qint64(LineMeters) * (PresentMs + GapMs);
    runEvents(int(lineMs + 1000 - sinceLine.elapsed()));
    run.status = station.bench().statusLine()->text();
    const QList<MeterExchange> exchanges = station.meter(0).exchanges();
    const QList<MeterArrival> arrivals = station.meter(0).arrivals();
    station.meter(0).stop();  // writes the dump

    QFile file(dump);
    const QJsonArray meters = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("meters")).toArray()
                                                             : QJsonArray();
    for (const QJsonValue& meter : meters) {
        // A write sets the clock once: the clock writes a meter received are its writes.
        int writes = 0;
        for (const QJsonValue& frame : meter.toObject().value(QStringLiteral("writes")).toArray())
            writes += frame.toString().startsWith(QStringLiteral("05 "));
        ++(writes == 0 ? run.missed : run.written);
        run.twice += writes > 1;
    }
    run.missed += LineMeters - int(meters.size());
    run.rows = station.settingRows();

    for (qsizetype a = 0; a < arrivals.size(); ++a) {
        const qsizetype from = arrivals[a].firstExchange;
        const qsizetype to = a + 1 < arrivals.size() ? arrivals[a + 1].firstExchange : exchanges.size();
        if (const std::optional<MeterTime> t = meterTime(exchanges.mid(from, to - from), session.baud, verify)) {
            run.measured.append(t->measuredMs);
            run.ratios.append(t->measuredMs / t->idealMs);
            run.measuredSum += t->measuredMs;
            run.idealSum += t->idealMs;
        }
    }
    return run;
}

double perMeterS(const ConveyorRun& run)
{
    return spreadOf(run.measured).median / 1000.0;
}

} // namespace

QList<Figure> conveyorFigures(BenchSession& session)
{
    const ConveyorRun run = runConveyor(session, true);
    if (!run.error.isEmpty())
        return {{QStringLiteral("conveyor"), QStringLiteral("not measured: ") + run.error, {}}};
    const ConveyorRun off = runConveyor(session, false);
    const auto& [written, missed, twice, rows, status, measured, ratios, measuredSum, idealSum, error] = run;
    return {
        {QStringLiteral("conveyor of %1: meters written").arg(LineMeters), QString::number(written), QString::number(LineMeters)},
        {QStringLiteral("conveyor: missed"), QString::number(missed), QStringLiteral("0")},
        {QStringLiteral("conveyor: written twice"), QString::number(twice), QStringLiteral("0")},
        {QStringLiteral("conveyor: Setting.DBF rows"), QString::number(rows), QString::number(LineMeters)},
        {QStringLiteral("conveyor: status line"), status, {}},
        {QStringLiteral("conveyor: time per meter, median s"), QString::number(perMeterS(run), 'f', 3), {}},
        {QStringLiteral("conveyor: time / protocol's own, all"), QString::number(idealSum > 0 ? measuredSum / idealSum : 0, 'f', 3),
         QStringLiteral("<= 1.1")},
        {QStringLiteral("conveyor: time / protocol's own, worst"), QString::number(ratios.isEmpty() ? 0 : *std::max_element(ratios.begin(), ratios.end()), 'f', 3), {}},
        {QStringLiteral("conveyor: meters timed"), QString::number(ratios.size()), {}},
        {QStringLiteral("conveyor, Verify=0: meters written, rows"),
         QStringLiteral("%1, %2").arg(off.written).arg(off.rows), QString::number(LineMeters)},
        {QStringLiteral("conveyor, Verify=0: time per meter, median s"), QString::number(perMeterS(off), 'f', 3), {}},
        {QStringLiteral("conveyor, Verify=0: time / protocol's own, all"),
         QString::number(off.idealSum > 0 ? off.measuredSum / off.idealSum : 0, 'f', 3), {}},
        {QStringLiteral("conveyor: time per meter, verified / Verify=0"),
         QString::number(perMeterS(off) > 0 ? perMeterS(run) / perMeterS(off) : 0, 'f', 3), {}},
    };
}
