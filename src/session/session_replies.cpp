// The replies decoded into the session's data: one handler per function code in the
// engine's dispatch table. The decoders in meter/ and programming/ compute the values;
// this file keeps them and says which changed.
#include "link/frame.h"
#include "meter/drift.h"
#include "session/meter_session.h"

// Fills the engine's dispatch table once, from the constructor after the engine exists: read codes
// go to their decoding members, write codes to the acknowledgement bookkeeping, and the access and
// journal codes to their own handlers.
void MeterSession::installReplyHandlers()
{
    using Handler = void (MeterSession::*)(const QByteArray&);
    // Each read function code is paired with the member that decodes its reply; adding a read
    // means adding a pair here and a handler below.
    const std::pair<std::uint8_t, Handler> handlers[] = {
        {FnIdentification, &MeterSession::identificationReply}, {FnReadNumber, &MeterSession::numberReply},
        {FnReadClock, &MeterSession::clockReply},                {FnReadCorrection, &MeterSession::correctionReply},
        {FnReadSchedule, &MeterSession::scheduleReply},          {FnReadPlcAddress, &MeterSession::plcAddressReply},
        {FnReadDisplay, &MeterSession::displaySetReply},         {FnReadReadings, &MeterSession::readingsReply},
        {FnReadCounters, &MeterSession::countersReply},          {FnReadBilling, &MeterSession::billingReply},
        {FnReadRoute, &MeterSession::routeReply},
    };
    // No structured binding here: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : handlers) {
        // The member pointer is copied into a local so the lambda captures it by value; the table
        // is local and is gone once this method returns.
        const Handler handler = entry.second;
        engine_->dispatch.setHandler(entry.first, [this, handler](const QByteArray& reply) { (this->*handler)(reply); });
    }
    // Write acknowledgements carry nothing, but say what the meter has taken.
    for (std::uint8_t code : {FnWriteNumber, FnWriteClock, FnWriteCorrection, FnWriteSchedule, FnWritePlcAddress,
                              FnWriteDisplay, FnWriteRoute, FnWriteBilling, FnResetBilling, FnNewPassword})
        engine_->dispatch.setHandler(code, [this, code](const QByteArray&) {
            // The bookkeeping runs before the signal, so observers of writeAcknowledged already
            // see the acknowledgement list and write status updated.
            noteAcknowledged(code);
            emit writeAcknowledged(code);
        });
    // An access request acknowledged during the read-back proves the new password.
    engine_->dispatch.setHandler(FnAccessPassword, [this](const QByteArray&) {
        // Outside the read-back an acknowledged access request changes nothing.
        if (proving())
            write_.readBack.newPasswordAccepted = true;
    });
    engine_->dispatch.setHandler(FnReadAnnualJournal,
                                 [this](const QByteArray& reply) { emit annualJournalReply(reply); });
    engine_->dispatch.setHandler(FnReadConsumptionJournal,
                                 [this](const QByteArray& reply) { emit consumptionJournalReply(reply); });
}

void MeterSession::warn(const QString& line)
{
    // Decoder warnings are dropped, not queued, while the terminal log is off.
    if (op_.terminalEnabled())
        emit logLine(line);
}

bool MeterSession::report(const DecodedReply& reply)
{
    for (const QString& line : reply.warnings)
        warn(line);
    // Warnings alone do not reject a reply; only a too-short one is refused, and its warnings are
    // still logged.
    return !reply.tooShort;
}

void MeterSession::identificationReply(const QByteArray& reply)
{
    const IdentificationReply r = decodeIdentification(reply);
    if (!report(r))
        return;
    data_.identity = r;
    // The engine learns the meter type even when the data are about to be cleared.
    engine_->setMeterTypeId(r.meterTypeId);
    if (r.clearsMeterData) {
        // Only the three-tariff meter is served: any other shows just its type, and
        // the poll cycle shrinks to the identification request.
        emit identityChanged();
        // clearMeterData resets the identity too, so the type-only copy below must be stored after
        // it; identityChanged fires once with the full reply and once with the reduced one.
        clearMeterData();
        IdentificationReply typeOnly;
        typeOnly.typeName = r.typeName;
        typeOnly.typeCode = r.typeCode;
        typeOnly.typeCodeText = r.typeCodeText;
        typeOnly.clearsMeterData = true;
        data_.identity = typeOnly;
    }
    emit identityChanged();
}

void MeterSession::numberReply(const QByteArray& reply)
{
    const NumberReply r = decodeNumber(reply);
    // The read-back keeps the reply before report checks its length, so a too-short reply still
    // takes part in the comparison.
    if (proving())
        write_.readBack.number = r;
    if (!report(r))
        return;
    data_.ReadNumber = r.number;
    data_.numberKnown = true;
    // noteNumber may end a shown write result (another meter's number) before observers hear of
    // the number.
    noteNumber(r.number);
    emit numberRead(r.number);
}

void MeterSession::clockReply(const QByteArray& reply)
{
    const ClockReply r = decodeClock(reply);
    if (proving())
        keepClockReadBack(r);
    if (!report(r))
        return;
    data_.clock = r;
    // The drift text is cleared on every clock reply and set again only when a sample is taken, so
    // an old drift never stays beside a new clock.
    data_.driftText.clear();
    if (r.clockText)
        data_.clockText = *r.clockText;
    if (op_.measuresDrift() && r.canSampleDrift()) {
        const DriftUpdate drift =
            updateDrift(r.meterDateTime(), op_.now(), data_.LastSettingTime, data_.DriftSum, data_.DriftCount);
        if (drift.sampled) {
            data_.DriftSum = drift.sum;
            data_.DriftCount = drift.count;
            data_.driftText = drift.text;
        }
    }
    // The old byte is compared before it is overwritten: stored 0 and a reply carrying 0x04 emit
    // clockRead and then statusChanged.
    const bool statusChanges = r.status != data_.StatusByte;
    data_.StatusByte = r.status;
    emit clockRead();
    if (statusChanges)
        emit statusChanged();
}

void MeterSession::correctionReply(const QByteArray& reply)
{
    const CorrectionReply r = decodeCorrection(reply);
    if (proving())
        write_.readBack.correction = r;
    if (!report(r))
        return;
    data_.correction = r.correction;
    emit correctionRead();
}

void MeterSession::scheduleReply(const QByteArray& reply)
{
    // The read-back judges the schedule it wrote even where the page does not read it.
    if (proving())
        write_.readBack.schedule = decodeSchedule(reply);
    // With the box off, the reply is neither decoded again nor kept in the data.
    if (!op_.readsSchedule())
        return;
    const ScheduleReply r = decodeSchedule(reply);
    if (!report(r))
        return;
    data_.schedule = r;
    emit scheduleRead();
}

void MeterSession::plcAddressReply(const QByteArray& reply)
{
    const PlcAddressReply r = decodePlcAddress(reply);
    if (proving())
        write_.readBack.plcAddress = r;
    if (!report(r))
        return;
    data_.plcAddress = r;
    emit plcAddressRead();
}

void MeterSession::displaySetReply(const QByteArray& reply)
{
    if (proving())
        write_.readBack.displaySet = decodeDisplaySet(reply);
    if (!op_.readsDisplaySet())
        return;
    const DisplaySetReply r = decodeDisplaySet(reply);
    if (!report(r))
        return;
    data_.displaySet = r;
    emit displaySetRead();
}

void MeterSession::readingsReply(const QByteArray& reply)
{
    const ReadingsReply r = decodeReadings(reply);
    if (proving())
        write_.readBack.readings = r;
    if (!report(r))
        return;
    data_.readings = r;
    emit readingsRead();
}

void MeterSession::countersReply(const QByteArray& reply)
{
    const CountersReply r = decodeCounters(reply);
    if (!report(r))
        return;
    data_.counters = r;
    // The operating seconds are kept apart because refreshPassword scrambles the password payload
    // with them and the number.
    data_.OperatingSeconds = r.operatingSeconds;
    emit countersRead();
}

void MeterSession::billingReply(const QByteArray& reply)
{
    if (proving())
        write_.readBack.billing = decodeBilling(reply);
    // Billing follows the schedule's box, as the billing day is read with the schedule.
    if (!op_.readsSchedule())
        return;
    const BillingReply r = decodeBilling(reply);
    if (!report(r))
        return;
    data_.billing = r;
    emit billingRead();
}

void MeterSession::routeReply(const QByteArray& reply)
{
    const RouteReply r = decodeRouteReply(reply);
    // Only a bad index is refused here; other route replies are stored under their index without
    // passing through report, so no decoder warnings are logged for them.
    if (r.kind == RouteReply::Kind::BadIndex) {
        warn(r.logLine);
        return;
    }
    data_.routes[std::size_t(r.index)] = r;
    emit routeRead(r.index);
}
