// The local settings log: one finished write appended to Setting.DBF, on disk (fsync)
// before it returns, in the session's directory beside the current one.
#include "bench.h"
#include "records/local_log.h"
#include "records/setting_table.h"
#include <QDir>
#include <QElapsedTimer>

namespace {

// Builds the write that log entry i records, with every write flag set. The factory number is 1000
// + i and the operating time is 3600·i s (i = 5 gives 18000), so each row carries its own number.
LocalWriteInput finishedWrite(int i)
{
    LocalWriteInput in;
    in.checkIndi = in.checkTime = in.checkCorrect = in.checkShedule = true;
    in.number = 1000 + i;
    in.version = QStringLiteral("1.5");
    in.operatingSeconds = 3600u * unsigned(i);
    in.nCorrectText = QStringLiteral("1");
    in.displaySet = {true, true, true, true};
    in.date = QDate::currentDate();
    in.time = QTime::currentTime();
    in.password = QStringLiteral("123456");
    in.billingDayTexts = {QStringLiteral("0,000"), QStringLiteral("0,000"), QStringLiteral("0,000")};
    in.currentTexts = {QStringLiteral("1,250"), QStringLiteral("0,500"), QStringLiteral("0,000")};
    // Zone z gets tariff 1 + z % 3 and a start at 4·z hours, giving tariffs 1,2,3,1,2,3 and starts
    // 00:00 to 20:00.
    for (int z = 0; z < 6; ++z) {
        in.zoneTariffTexts[std::size_t(z)] = QString::number(1 + z % 3);
        in.zoneTimes[std::size_t(z)] = QTime(4 * z, 0);
    }
    in.billingDay = 1;
    in.now = QDateTime::currentDateTime();
    return in;
}

} // namespace

QList<Figure> appendFigures(BenchSession& session)
{
    const QString dir = QDir(session.workDir()).filePath(QStringLiteral("append"));
    QDir().mkpath(dir);
    const SettingTable table = SettingTable::inDirectory(dir);
    QList<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        // The timed span also covers building the input and the locale, because both are evaluated
        // after clock.start().
        const LocalLogResult result = LogWriteLocal(table, finishedWrite(i), QLocale(QLocale::Russian, QLocale::Russia));
        const double took = double(clock.nsecsElapsed()) / 1e6;
        // One failed append ends the measurement with a single unmeasured line carrying the log's
        // message.
        if (result.outcome != LocalLogResult::Outcome::Logged)
            return {{QStringLiteral("local log append"), QStringLiteral("not measured: ") + result.message, {}}};
        if (i > 0)  // the first creates the table
            ms.append(took);
    }
    // 199 samples remain, and only their median is held against the 5 ms goal.
    const Spread spread = spreadOf(ms);
    return {
        {QStringLiteral("local log append with fsync, median ms"), QString::number(spread.median, 'f', 2), QStringLiteral("<= 5 ms")},
        {QStringLiteral("local log append with fsync, p99 ms"), QString::number(spread.p99, 'f', 2), {}},
    };
}
