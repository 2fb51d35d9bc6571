/*
 * Carries out the window's Recorder requests through a ProductionLink and turns every result into
 * RecorderNotice entries for the window to show. Database boxes keep the engine's text in their
 * last field; error boxes and terminal lines carry a message only. Recording a programming and
 * starting a reject both ask the link for the identified workstation first, and return an empty
 * outcome without it. prepareWrite and lastProgramming catch what their link functions throw and
 * hand it back as text.
 */
#include "records/production_recorder.h"
#include "records/production_programming.h"
#include "records/production_queries.h"
#include "records/production_spoilage.h"
#include <exception>

namespace {

const QString DbErrorCaption = QStringLiteral("Ошибка БД");
const QString WriteErrorCaption = QStringLiteral("Ошибка записи в БД");
const QString WriteErrorPrefix = QStringLiteral("Ошибка записи в БД: ");

RecorderNotice databaseBox(const QString& whatToDo, const QString& engineText)
{
    return {RecorderNotice::Kind::DatabaseBox, DbErrorCaption, whatToDo, engineText};
}

RecorderNotice errorBox(const QString& caption, const QString& text)
{
    return {RecorderNotice::Kind::ErrorBox, caption, text, QString()};
}

QString unknownReadingsLine(const QList<int>& tariffs)
{
    QStringList numbers;
    for (const int tariff : tariffs)
        numbers.append(QString::number(tariff));
    return QStringLiteral("Запись учтена в БД без текущих показаний тарифа %1: счетчик еще не сообщил их")
        .arg(numbers.join(QStringLiteral(", ")));
}

} // namespace

ProductionRecorder::ProductionRecorder(ProductionLink link) : link_(std::move(link)) {}

RestoreOutcome ProductionRecorder::restoreLastSettings()
{
    // The placeholder failure is overwritten on both branches below. A database that cannot be
    // reached fails the restore the same way a failing query does.
    DbOutcome<RestoredSettings> restored = DbStatus::failure(QString());
    if (const DbOutcome<SqlConnection*> db = link_.database(); db.ok())
        restored = restoreLastSettingsSql(*db.value());
    else
        restored = db.status();
    RestoreOutcome out;
    // Start-up goes on with the design-time settings; identification follows.
    if (!restored.ok()) {
        out.notices.append(databaseBox(
            QStringLiteral("Последние установки не прочитаны из БД: показаны установки по умолчанию."),
            restored.error()));
        // Returns with no settings, so the window keeps its defaults.
        return out;
    }
    out.settings = restored.value();
    return out;
}

RecordOutcome ProductionRecorder::recordProgramming(const FinishedProgramming& done)
{
    RecordOutcome out;
    // A programming is recorded with the plant and the operator, never with nobody: an
    // unidentified workstation is identified now, and one that cannot be is stopped.
    const std::optional<Workstation> workstation = link_.identified();
    // No notice here: the link has already told why when it cannot identify the workstation.
    if (!workstation)
        return out;
    const DbOutcome<SqlConnection*> db = link_.database();
    if (!db.ok()) {
        out.notices.append(databaseBox(WriteErrorPrefix + QStringLiteral("настройки БД не прочитаны."), db.error()));
        return out;
    }
    ProgrammingInput in;
    // Copies the WrittenSettings part of done. The fields ProgrammingInput adds are set one by
    // one, with plant and operator taken from the workstation rather than from done.
    static_cast<WrittenSettings&>(in) = done;
    in.numberMarked = done.numberMarked;
    in.readNumber = done.readNumber;
    in.meterTypeId = done.meterTypeId;
    in.plantId = workstation->plantId;
    in.personId = workstation->personId;
    in.deltaText = done.deltaText;
    // The two-argument call uses QLocale(), so the default locale reads the reading and drift
    // texts.
    const SqlLogResult result = ::LogWriteSql(*db.value(), in);
    switch (result.outcome) {
    case SqlLogResult::Outcome::Recorded:
        out.recorded = true;
        // Tariffs recorded as NULL are joined with ", ": tariffs 1 and 3 appear as "1, 3" in the
        // line.
        if (!result.unknownCurrentTariffs.isEmpty())
            out.notices.append({RecorderNotice::Kind::TerminalLine, QString(),
                                unknownReadingsLine(result.unknownCurrentTariffs), QString()});
        break;
    case SqlLogResult::Outcome::UnknownNumber:
        out.notices.append(errorBox(WriteErrorCaption, QStringLiteral("Номер прибора не описан в БД. Установите его.")));
        break;
    case SqlLogResult::Outcome::DuplicateNumber:
        out.notices.append(errorBox(WriteErrorCaption, QStringLiteral("Счетчик с таким Plm-номером уже существует. "
                                                                      "Обратитесь к главному конструктору прибора.")));
        break;
    // Failed means the insert's transaction left nothing behind, although the meter already holds
    // the settings. The box keeps the engine's message apart from what to do.
    case SqlLogResult::Outcome::Failed:
        out.notices.append(databaseBox(
            WriteErrorPrefix
                + QStringLiteral("счетчик запрограммирован, но программирование не учтено в БД. Повторите "
                                 "запись (F12); если ошибка повторится, сообщите администратору БД."),
            result.message));
        break;
    }
    return out;
}

// An empty string means the clock is synced and the write may go on; anything else is the reason
// to show. Exceptions not derived from std::exception get a fixed text.
QString ProductionRecorder::prepareWrite()
{
    // The meters take their time from the workstation, which follows the server.
    try {
        link_.syncClock();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Не удалось получить время сервера БД");
    }
}

// Always true for this recorder.
bool ProductionRecorder::measuresDrift() const
{
    return true;
}

ProposalOutcome ProductionRecorder::proposeNumber(int meterTypeId)
{
    ProposalOutcome out;
    const DbOutcome<DbRows> rows = link_.smallestUnprogrammed(meterTypeId);
    if (!rows.ok()) {
        out.notices.append(databaseBox(QStringLiteral("Следующий номер не получен из БД, номер не изменен. "
                                                      "Проверьте сервер БД и повторите."),
                                       rows.error()));
        return out;
    }
    // No row leaves smallest empty. A row whose value is NULL, which happens when every number of
    // the type is programmed, is passed on as it is, and proposalFromUnprogrammed decides the
    // kind.
    std::optional<QVariant> smallest;
    if (rows->recordCount() > 0)
        smallest = rows->first(0).value();
    out.proposal = proposalFromUnprogrammed(smallest);
    // The database lists no meter of this type that is not programmed yet.
    if (out.proposal.kind == NumberProposal::Kind::NoNumber)
        out.notices.append({RecorderNotice::Kind::WriteResult, QString(),
                            QStringLiteral("Все счетчики этого типа в БД уже запрограммированы: номер не предложен"),
                            QString()});
    return out;
}

LastProgramming ProductionRecorder::lastProgramming(int number, int meterTypeId)
{
    LastProgramming out;
    // asked stays true even when the query fails. time is then a null QDateTime, the same as for a
    // meter with no recorded programming.
    out.asked = true;
    try {
        out.time = link_.lastProgramming(number, meterTypeId);
        return out;
    } catch (const std::exception& e) {
        out.notices.append({RecorderNotice::Kind::TerminalLine, QString(),
                            QStringLiteral("Дата последнего программирования не получена: ")
                                + QString::fromLocal8Bit(e.what()),
                            QString()});
    } catch (...) {
        out.notices.append({RecorderNotice::Kind::TerminalLine, QString(),
                            QStringLiteral("Дата последнего программирования не получена"), QString()});
    }
    out.time = QDateTime();
    return out;
}

RejectStart ProductionRecorder::startReject(int number, int meterTypeId)
{
    RejectStart out;
    // A reject is recorded with the plant and the operator: identify first.
    const std::optional<Workstation> workstation = link_.identified();
    if (!workstation)
        return out;

    const DbOutcome<SqlConnection*> db = link_.database();
    // A database that cannot be reached flows into electroId, so one box covers both failures.
    const DbOutcome<qint64> electroId =
        db.ok() ? checkNumber(*db.value(), number, meterTypeId) : DbOutcome<qint64>(db.status());
    if (!electroId.ok()) {
        out.notices.append(databaseBox(QStringLiteral("Номер счетчика не проверен по БД, брак не записан. Проверьте "
                                                      "сервер БД и повторите (F4)."),
                                       electroId.error()));
        return out;
    }
    // 0: the number is not listed for this type, so no reject is offered.
    if (electroId.value() == 0) {
        out.notices.append(
            errorBox(QStringLiteral("Ошибка записи"), QStringLiteral("Номер прибора не описан в БД. Установите его.")));
        return out;
    }

    SqlConnection* connection = db.value();
    out.offered = true;
    out.electroId = electroId.value();
    // The plant and operator as they are when the code is stored.
    out.store = [connection, identified = link_.identified](qint64 electro, const QString& code) {
        const std::optional<Workstation> ids = identified();
        // The copied identified function is called again at store time; a workstation that is no
        // longer identified then fails the store instead of recording with nobody.
        if (!ids)
            return DbStatus::failure(QStringLiteral("Рабочее место не опознано, брак не записан"));
        return storeReject(*connection, RejectRecord{electro, ids->plantId, ids->personId, code}).status();
    };
    // usedRejectCodes runs with its default limit.
    out.usedCodes = [connection] { return usedRejectCodes(*connection); };
    return out;
}
