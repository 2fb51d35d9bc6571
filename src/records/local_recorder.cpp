/*
 * Implements the Recorder interface for a workstation that logs only to the settings table in its
 * working directory. Each call builds a fresh SettingTable from workDir_, runs the local log
 * functions and turns their results into RecorderNotice values (terminal lines, or error boxes
 * with a caption) for the caller to show. Time preparation, drift, last programming and rejects
 * give empty or false results.
 */
#include "records/local_recorder.h"
#include <QFileInfo>

namespace {

const QString DbErrorCaption = QStringLiteral("Ошибка БД");
const QString WriteErrorPrefix = QStringLiteral("Ошибка записи в БД: ");
// A conversion error is shown as the program's own error, under its title.
const QString ApplicationTitle = QStringLiteral("Программирование Коврел 480");

RecorderNotice tableCreated()
{
    // The terminal line announcing a newly created table, naming SettingTable::FileName.
    return {RecorderNotice::Kind::TerminalLine, QString(),
            QStringLiteral("Создана таблица %1").arg(QLatin1String(SettingTable::FileName)), QString()};
}

RecorderNotice errorBox(const QString& caption, const QString& text)
{
    return {RecorderNotice::Kind::ErrorBox, caption, text, QString()};
}

} // namespace

LocalRecorder::LocalRecorder(QString workDir) : workDir_(std::move(workDir)) {}

SettingTable LocalRecorder::table() const
{
    return SettingTable::inDirectory(workDir_);
}

RestoreOutcome LocalRecorder::restoreLastSettings()
{
    RestoreOutcome out;
    // A table that cannot be created or read leaves the start-up values.
    const SettingTable setting = table();
    // The table is created before it is read, so a fresh workstation starts with an empty table.
    // Either failure returns one error box and no settings, so the controls keep their start-up
    // values.
    const DbOutcome<bool> created = setting.createIfMissing();
    if (!created.ok()) {
        out.notices.append(errorBox(DbErrorCaption, created.error()));
        return out;
    }
    if (created.value())
        out.notices.append(tableCreated());
    const DbOutcome<RestoredSettings> restored = restoreLastSettingsLocal(setting);
    if (!restored.ok()) {
        out.notices.append(errorBox(DbErrorCaption, restored.error()));
        return out;
    }
    out.settings = restored.value();
    return out;
}

RecordOutcome LocalRecorder::recordProgramming(const FinishedProgramming& done)
{
    LocalWriteInput in;
    // The shared written settings are copied through the base-class part, then the two fields only
    // LocalWriteInput adds; readings are parsed with the default locale.
    static_cast<WrittenSettings&>(in) = done;
    in.statusByte = done.statusByte;
    in.now = done.now;
    const LocalLogResult result = ::LogWriteLocal(table(), in);

    RecordOutcome out;
    // The creation line comes before any other notice, even when the insert then fails.
    if (result.tableCreated)
        out.notices.append(tableCreated());
    switch (result.outcome) {
    case LocalLogResult::Outcome::Logged:
        out.recorded = true;
        if (!result.unknownReadings.isEmpty())
            out.notices.append(
                {RecorderNotice::Kind::TerminalLine, QString(), unknownReadingsLine(result.unknownReadings), QString()});
        break;
    case LocalLogResult::Outcome::BadReading:
        // A bad reading is shown under the program's title, not the database caption, since no
        // database call failed.
        out.notices.append(errorBox(ApplicationTitle, result.message));
        break;
    case LocalLogResult::Outcome::InsertFailed:
        out.notices.append(errorBox(DbErrorCaption, WriteErrorPrefix + result.message));
        break;
    }
    return out;
}

QString LocalRecorder::prepareWrite()
{
    return {};  // the workstation's own clock goes into the meters
}

bool LocalRecorder::measuresDrift() const
{
    return false;  // the local table keeps no drift
}

ProposalOutcome LocalRecorder::proposeNumber(int)
{
    ProposalOutcome out;
    const SettingTable setting = table();
    // No table yet means nothing logged yet: the log creates it with its first row.
    if (!QFileInfo::exists(setting.path())) {
        out.proposal = proposalFromLoggedMax(QVariant());
        return out;
    }
    const DbOutcome<DbRows> max = setting.QueryMax();
    if (!max.ok()) {
        out.notices.append(errorBox(DbErrorCaption, max.error()));  // the local table's own message
        return out;
    }
    std::optional<QVariant> first;
    if (max->recordCount() > 0)
        first = max->first(0).value();
    out.proposal = proposalFromLoggedMax(first);
    return out;
}

LastProgramming LocalRecorder::lastProgramming(int, int)
{
    // Both return default values, since the local table keeps no programming history and no
    // rejects.
    return {};
}

RejectStart LocalRecorder::startReject(int, int)
{
    return {};
}
