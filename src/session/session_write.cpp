// Writes through the session: a settings write or a PLC modem write is queued, the
// meter's acknowledgements and the first failure are kept, and the outcome becomes
// the write status the operator reads, which belongs to the meter that answered first
// after it.
#include "link/frame.h"
#include "programming/password.h"
#include "programming/write_outcome.h"
#include "session/meter_session.h"
#include <cmath>

namespace {

QString resultTime(const QDateTime& moment)
{
    return moment.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

void MeterSession::startSettingsWrite(const SettingsWriteInput& input, std::optional<std::uint32_t> forMeter)
{
    write_.input = input;
    write_.forMeter = forMeter;
    write_.passwordRefusal.reset();
    write_.clockWritten.reset();
    const QList<QByteArray> frames = buildSettingsWrite(input);
    prepareProof(input);
    write_.writeCodes = writeCodesOf(frames);
    write_.lastFailure.reset();
    write_.acks.clear();
    write_.unproven = false;
    setWriteInProgress();
    engine_->setWriteInProgress(true);
    for (const QByteArray& frame : frames)
        engine_->queue(frame);
}

void MeterSession::queuePlcWrite(const QList<QByteArray>& frames, const QString& done, const QString& failed)
{
    // Appending while not connected drops the frames at once: nothing is under way.
    if (!connected_) {
        setWriteResult(failed + QStringLiteral(": нет связи со счетчиком"));
    } else {
        write_.plcPending.append({frames.last(), done, failed});
        setWriteInProgress();
    }
    for (const QByteArray& frame : frames)
        engine_->queue(frame);
}

bool MeterSession::refreshPassword(QByteArray& request)
{
    // The payload is scrambled with the number and counter of the meter on the line,
    // which the write's own first requests have just read; without the number it is
    // not built at all.
    if (!data_.numberKnown)
        return false;
    // A settings write scrambles the passwords it was started with; any other write
    // (the PLC modem's) takes its operator's.
    // The read-back's access request carries the new password: the meter has it now.
    if (proving()) {
        ::RefreshPasswordFrame(request, PasswordFields{write_.input->LabeledPass1, write_.input->LabeledPass1},
                               data_.ReadNumber, data_.OperatingSeconds);
    } else if (engine_->writeInProgress() && write_.input) {
        // The write's own first request has read the number of the meter on the line:
        // another meter than the one the write was started for (and whose readings it
        // records) gets nothing.
        if (write_.forMeter && *write_.forMeter != data_.ReadNumber) {
            write_.passwordRefusal = ExchangeFailure{
                std::uint8_t(request.isEmpty() ? 0 : request[0]), ExchangeFailure::Kind::MeterReplaced,
                QStringLiteral("заводской номер %1, а запись начата для %2").arg(data_.ReadNumber).arg(*write_.forMeter)};
            return false;
        }
        ::RefreshPasswordFrame(request, PasswordFields{write_.input->LabeledPass2, write_.input->LabeledPass1},
                               data_.ReadNumber, data_.OperatingSeconds);
    } else {
        op_.refreshPassword(request);
    }
    return true;
}

int MeterSession::refreshClock(QByteArray& request, int earliestMs, double wireMs)
{
    // During the read-back the clock request has been answered: the read-back queued
    // behind it while it is still the head must neither rebuild nor pass it.
    if (!engine_->writeInProgress() || !write_.input || !write_.input->clockFollowsWorkstation || proving())
        return -1;
    // The meter starts the second it is given when the request's last byte arrives:
    // that is timed to fall on the start of the same second of the workstation clock
    // (the server's time in the production mode), the first one it can reach.
    const QDateTime now = op_.now();
    const int wire = int(std::lround(wireMs));
    const QDateTime earliest = now.addMSecs(earliestMs + wire);
    QDateTime arrival(earliest.date(), QTime(earliest.time().hour(), earliest.time().minute(), earliest.time().second()));
    if (arrival < earliest)
        arrival = arrival.addSecs(1);
    request = buildRequest(FnWriteClock, clockPayloadAt(arrival, write_.input->CheckBoxClock));
    write_.clockWritten = arrival;
    return int(now.msecsTo(arrival)) - wire;
}

void MeterSession::setWriteInProgress()
{
    write_.status = {WriteStatus::Kind::InProgress, QStringLiteral("Запись…")};
    emit writeStatusChanged();
}

void MeterSession::setWriteResult(const QString& text)
{
    write_.status = {WriteStatus::Kind::Result, text};
    write_.resultNumber.reset();
    write_.meterMayHaveChanged = false;
    emit writeStatusChanged();
}

void MeterSession::noteFailure(const ExchangeFailure& failure)
{
    write_.lastFailure = failure;
    // Every PLC write still queued is dropped with the rest of the queue.
    if (!write_.plcPending.isEmpty()) {
        QStringList dropped;
        for (const WriteState::PlcWrite& plc : std::as_const(write_.plcPending))
            dropped << plc.failed;
        write_.plcPending.clear();
        setWriteResult(QStringLiteral("%1: %2 (%3)")
                           .arg(dropped.join(QStringLiteral("; ")), writeFailureStatus(failure), resultTime(op_.now())));
    }
}

void MeterSession::noteAcknowledged(std::uint8_t code)
{
    if (!write_.plcPending.isEmpty() && engine_->request() == write_.plcPending.first().frame) {
        const WriteState::PlcWrite done = write_.plcPending.takeFirst();
        setWriteResult(done.done + QStringLiteral(" в ") + resultTime(op_.now()));
        return;
    }
    if (engine_->writeInProgress()) {
        write_.acks.append(code);
        noteProofStart();
    }
}

void MeterSession::noteWriteInterrupted(bool portLost)
{
    if (!engine_->writeInProgress() && write_.plcPending.isEmpty())
        return;
    const ExchangeFailure failure{
        static_cast<std::uint8_t>(engine_->request().isEmpty() ? 0 : engine_->request()[0]),
        portLost ? ExchangeFailure::Kind::PortLost : ExchangeFailure::Kind::Disconnected,
        {}};
    exchangeFailed(failure);
}

void MeterSession::noteNumber(std::uint32_t number)
{
    if (write_.status.kind != WriteStatus::Kind::Result || engine_->writeInProgress())
        return;
    // The result belongs to the meter that answered first after it; it stays until
    // another meter (another number, or any meter after silence or a new connection)
    // is identified.
    if (write_.meterMayHaveChanged || (write_.resultNumber && *write_.resultNumber != number)) {
        write_.status = {};
        emit writeStatusChanged();
        return;
    }
    write_.resultNumber = number;
}

void MeterSession::logFinishedWrite()
{
    setWriteResult(QStringLiteral("Установки записаны в ") + resultTime(op_.now()));
    emit writeFinished();
}

void MeterSession::settingsWriteFailed()
{
    if (const auto proof = proofFailure()) {
        write_.proving = false;
        setWriteResult(QStringLiteral("Ошибка записи в %1: %2").arg(resultTime(op_.now()), proof->first));
        write_.unproven = true;
        emit writeFailed(proof->second);
        return;
    }
    write_.proving = false;
    QString detail;
    if (write_.lastFailure)
        detail += writeFailureReason(*write_.lastFailure) + QLatin1Char('\n');
    detail += writtenBeforeFailure(write_.acks);
    setWriteResult(QStringLiteral("Ошибка записи в %1: %2")
                       .arg(resultTime(op_.now()), write_.lastFailure ? writeFailureStatus(*write_.lastFailure)
                                                                      : QStringLiteral("запись прервана")));
    emit writeFailed(detail);
}
