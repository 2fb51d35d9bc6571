// The session's life on its line: connect, disconnect, silence, and the engine's
// requests of its host passed on as signals.
#include "session/meter_session.h"
#include <utility>

MeterSession::MeterSession(SessionOperator& op, QObject* parent) : QObject(parent), op_(op)
{
    engine_ = std::make_unique<ExchangeEngine>(*this, port_, this);
    TimerStart.setObjectName(QStringLiteral("TimerStart"));
    TimerStart.setInterval(100);
    connect(&TimerStart, &QTimer::timeout, this, [this] {
        TimerStart.stop();
        emit pollingStarts();
        engine_->startAfterConnect();
    });
    installReplyHandlers();
}

MeterSession::~MeterSession()
{
    // The queue goes with the engine. Its timers stop first so that no tick reaches
    // an observer that is half gone.
    TimerStart.stop();
    engine_->stopTimers();
}

void MeterSession::beginConnection()
{
    TimerStart.start();
    connected_ = true;
    answering_ = true;
    engine_->setWriteInProgress(false);
}

void MeterSession::endConnection(bool portLost)
{
    TimerStart.stop();
    noteWriteInterrupted(portLost);
    engine_->stopForDisconnect();
    connected_ = false;
    write_.meterMayHaveChanged = true;
}

void MeterSession::exchangeFailed(const ExchangeFailure& reported)
{
    // The engine knows only that the password request could not be built; why is ours.
    ExchangeFailure failure = reported;
    if (failure.kind == ExchangeFailure::Kind::NumberUnknown && write_.passwordRefusal)
        failure = *std::exchange(write_.passwordRefusal, std::nullopt);
    noteFailure(failure);
    emit exchangeFailure(failure);
}

bool MeterSession::terminalEnabled() const
{
    return op_.terminalEnabled();
}

void MeterSession::meterAnswering(bool answering)
{
    answering_ = answering;
    if (!answering)
        write_.meterMayHaveChanged = true;
    emit answeringChanged(answering);
}

void MeterSession::clearMeterData()
{
    data_.identity.reset();
    data_.ReadNumber = 0;
    data_.numberKnown = false;
    data_.clock.reset();
    data_.clockText.clear();
    data_.StatusByte = 0;
    data_.counters.reset();
    data_.LastSettingTime = QDateTime();
    data_.DriftSum = 0;
    data_.DriftCount = 0;
    data_.driftText.clear();
    emit meterDataCleared();
}
