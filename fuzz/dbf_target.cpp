// Setting.DBF as the fuzzer writes it, through everything the program does with the
// local table: the restore at start-up, the browse view, the "+" number proposal and
// the append of a finished write.
//
// Oracles: a refused append leaves the file byte for byte; an accepted one keeps every
// old byte (bar the header's date and row count, and the end mark the new row replaces), adds exactly one counted row, and that row reads back.
#include "fuzz_support.h"
#include "programming/number_proposal.h"
#include "records/local_log.h"
#include "records/setting_browse.h"
#include "records/setting_table.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// The browse view over every dated row.
const SettingFilter EveryRow{0, QDate(1000, 1, 1), QDate(9999, 12, 31)};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "the table file is written");
}

int le(const QByteArray& bytes, int at, int count)
{
    int value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value * 256 + std::uint8_t(bytes[at + i]);
    return value;
}

LocalWriteInput finishedWrite()
{
    LocalWriteInput in;
    in.checkIndi = in.checkTime = in.checkCorrect = in.checkPassword = in.checkShedule = true;
    in.number = 1234;
    in.version = QStringLiteral("1.5");
    in.operatingSeconds = 3725;
    in.statusByte = 0x80;
    in.nCorrectText = QStringLiteral("3");
    in.displaySet = {true, false, true, true};
    in.date = QDate(2026, 3, 14);
    in.time = QTime(12, 30, 15);
    in.summer = true;
    in.correction = -5;
    in.password = QStringLiteral("ab12");
    in.billingDayTexts = {QStringLiteral("1,250"), QStringLiteral("0,000"), QStringLiteral("2,000")};
    in.currentTexts = {QStringLiteral("2,500"), QStringLiteral("0,250"), QStringLiteral("7,000")};
    for (int z = 0; z < 6; ++z) {
        in.zoneTariffTexts[std::size_t(z)] = QString::number(1 + z % 3);
        in.zoneTimes[std::size_t(z)] = QTime(3 * z, 15);
    }
    in.billingDay = 5;
    in.billingHour = 7;
    in.now = QDateTime(QDate(2026, 3, 14), QTime(12, 31));
    return in;
}

void checkAppend(const QByteArray& before, const QByteArray& after, bool accepted, const SettingTable& table, int rowsBefore)
{
    if (!accepted) {
        FUZZ_CHECK(after == before, "a refused append leaves the file byte for byte");
        return;
    }
    FUZZ_CHECK(before.size() >= 32 && after.size() > before.size(), "an accepted append adds bytes");
    const int headerLength = le(before, 8, 2);
    const int recordLength = le(before, 10, 2);
    const int declared = le(before, 4, 4);
    const qsizetype dataEnd = headerLength + qsizetype(declared) * recordLength;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const bool headerStamp = i >= 1 && i < 8;
        // The one byte a table may have past its last counted row is its end mark,
        // whatever it holds; the new row takes its place.
        const bool endMark = i == dataEnd;
        if (!headerStamp && !endMark)
            FUZZ_CHECK(after[i] == before[i], "an accepted append keeps every old byte");
    }
    FUZZ_CHECK(le(after, 4, 4) == declared + 1, "an accepted append counts one more row");
    FUZZ_CHECK(after.size() >= dataEnd + recordLength, "the new row is wholly in the file");
    const DbOutcome<DbRows> rows = table.selectFiltered(EveryRow);
    FUZZ_CHECK(rows.ok(), "a table appended to can be read");
    FUZZ_CHECK(rows->recordCount() == rowsBefore + 1, "the appended row reads back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const SettingTable table = SettingTable::inDirectory(dir.path());
    const QByteArray before(reinterpret_cast<const char*>(data), qsizetype(size));
    writeFile(table.path(), before);

    (void)restoreLastSettingsLocal(table);

    const DbOutcome<DbRows> browse = table.selectFiltered(EveryRow);
    int rowsBefore = -1;
    if (browse.ok()) {
        rowsBefore = browse->recordCount();
        for (int row = 0; row < rowsBefore; ++row) {
            for (const SettingGridColumn& column : settingGridColumns())
                (void)browse->field(row, QString::fromLatin1(column.field)).asText();
            (void)sumerCorrectText(browse->field(row, QStringLiteral("summer")));
        }
        (void)settingRowCountText(rowsBefore);
    }

    const DbOutcome<DbRows> max = table.QueryMax();
    if (max.ok())
        (void)proposalFromLoggedMax(max->recordCount() ? std::optional<QVariant>(max->first(0).value()) : std::nullopt);

    const LocalLogResult logged = LogWriteLocal(table, finishedWrite());
    const bool accepted = logged.outcome == LocalLogResult::Outcome::Logged;
    if (accepted)
        FUZZ_CHECK(browse.ok(), "a table that cannot be read is not appended to");
    checkAppend(before, fileBytes(table.path()), accepted, table, rowsBefore);
    return 0;
}
