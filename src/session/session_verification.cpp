// Proving a settings write: after its last acknowledgement the session reads back every
// group it set with the poll cycle's own requests, and only a full match counts.
#include "link/frame.h"
#include "programming/write_outcome.h"
#include "session/meter_session.h"

namespace {

const QString Unconfirmed = QStringLiteral("запись не подтверждена");
const QString WriteAgain = QStringLiteral("\nСчетчик не записан: проверьте его и запишите снова.");

// The status line's text starts in lower case after "Ошибка записи в …:" and has no
// full stop, as every write failure's there; the box's sentence as it is.
std::pair<QString, QString> differs(const QList<WriteMismatch>& mismatches)
{
    const QString text = mismatchText(mismatches);
    return {text.left(1).toLower() + text.mid(1).chopped(1), text + WriteAgain};
}

} // namespace

void MeterSession::prepareProof(const SettingsWriteInput& input)
{
    write_.proving = false;
    write_.dataAtLastAck.reset();
    write_.readBack = {};
    write_.mismatches.clear();
    write_.clockTaken = QDateTime();
    write_.sinceClockTaken.invalidate();
    write_.proofFrames = op_.verifiesWrites() ? readBackRequests(input) : QList<QByteArray>();
}

void MeterSession::noteProofStart()
{
    // The time the meter took is the one its acknowledged request carried: built as it
    // went out when the clock follows the workstation, the pickers' otherwise.
    if (write_.acks.last() == FnWriteClock) {
        const ClockReply written = decodeClock(engine_->request());
        write_.clockTaken = written.canSampleDrift() ? QDateTime(written.date, written.time, Qt::UTC) : QDateTime();
        write_.sinceClockTaken.start();
    }
    // Every write request answered, whatever the order (the clock may go last) and
    // however often: the read-back starts once.
    if (write_.proving || write_.proofFrames.isEmpty())
        return;
    for (std::uint8_t code : std::as_const(write_.writeCodes))
        if (!write_.acks.contains(code))
            return;
    write_.proving = true;
    write_.dataAtLastAck = data_;
    write_.status = {WriteStatus::Kind::InProgress, QStringLiteral("Проверка записи…")};
    emit writeStatusChanged();
    // Queued only now, behind the last write: a clock request waiting for its second
    // lets what is queued behind it go first, and no read may go before the writes.
    for (const QByteArray& frame : std::as_const(write_.proofFrames))
        engine_->queue(frame);
}

void MeterSession::keepClockReadBack(const ClockReply& reply)
{
    write_.readBack.clock = reply;
    // The meter's clock has run since it took the time written.
    const qint64 elapsed = write_.sinceClockTaken.isValid() ? write_.sinceClockTaken.elapsed() : 0;
    write_.readBack.clockExpected = write_.clockTaken.addMSecs(elapsed);
}

bool MeterSession::writeProven()
{
    if (!write_.proving || !write_.input)
        return true;
    write_.mismatches = compareReadBack(*write_.input, write_.readBack);
    if (write_.mismatches.isEmpty()) {
        write_.proving = false;
        return true;
    }
    return false;
}

std::optional<std::pair<QString, QString>> MeterSession::proofFailure() const
{
    if (!write_.proving)
        return std::nullopt;
    if (!write_.mismatches.isEmpty())
        return differs(write_.mismatches);
    // The access request with the new password refused: the meter keeps another one.
    const std::optional<ExchangeFailure>& failure = write_.lastFailure;
    if (failure && failure->code == FnAccessPassword && failure->kind == ExchangeFailure::Kind::Refused
        && failure->text == errorReplyText(6)) {
        WriteReadBack readBack = write_.readBack;
        readBack.newPasswordAccepted = false;
        return differs(compareReadBack(*write_.input, readBack));
    }
    // The read-back itself failed: the acknowledgements stand unproven.
    const QString why = failure ? writeFailureStatus(*failure) : QStringLiteral("проверка прервана");
    return std::pair{QStringLiteral("%1: %2").arg(Unconfirmed, why),
                     QStringLiteral("Счетчик подтвердил запись, но проверить, что он хранит записанное, не удалось: "
                                    "запись не подтверждена.\n")
                         + (failure ? writeFailureReason(*failure) : QStringLiteral("Проверка прервана.")) + WriteAgain};
}
