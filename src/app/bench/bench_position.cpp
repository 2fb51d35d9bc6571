// A position of the bench: the main window's way of running one meter, once per port.
#include "app/bench/bench_position.h"
#include "link/frame.h"
#include "programming/write_outcome.h"
#include "session/meter_line.h"
#include "session/meter_session.h"
#include <QTimer>
#include <utility>

namespace {

const QString NoAnswer = QStringLiteral("Нет ответа");
const QString WaitingForData = QStringLiteral("Ждет данных счетчика…");

} // namespace

BenchPosition::BenchPosition(const BenchPositionConfig& config, BenchHost& host, QObject* parent)
    : QObject(parent), config_(config), host_(host)
{
    session_ = std::make_unique<MeterSession>(*this);
    line_.reset(new MeterLine(*session_, QStringLiteral("BenchComm_") + config_.portName, this));
    // The configuration named the device; the port's own number only labels it.
    const QString path = config_.devicePath;
    line_->setDevicePathResolver([path](const QString&) { return path; });
    connect(line_.get(), &MeterLine::lost, this, &BenchPosition::portLost);
    wireSession();
    setState(config_.problem.isEmpty() ? QStringLiteral("Не подключен") : QStringLiteral("Ошибка настройки"));
    setResult(config_.problem);
}

// The line goes first: the session's engine stops writing before the port goes.
BenchPosition::~BenchPosition() = default;

void BenchPosition::wireSession()
{
    MeterSession* s = session_.get();
    connect(s, &MeterSession::identityChanged, this, [this] {
        // Only the three-tariff meter is served: any other has no number or readings here.
        const std::optional<IdentificationReply>& identity = session_->data().identity;
        identityIn_ = identity && !identity->clearsMeterData;
        if (!identityIn_)
            numberIn_ = readingsIn_ = false;
        heard();
    });
    connect(s, &MeterSession::numberRead, this, [this](std::uint32_t number) {
        // Another number with no silence between: the meter was replaced, and the
        // readings in are the last one's. (A write under way reads the number first: it
        // stops before anything is written, and writeFailed accounts for the one that left.)
        if (meterNumber_ && *meterNumber_ != number) {
            if (!writing_)
                presenceEnded();
            presentWritten_ = presentFailed_ = presentAccounted_ = false;
            readingsIn_ = false;
        }
        meterNumber_ = number;
        lastProgrammingOf(number);
        numberIn_ = true;
        heard();
        arrivalCheck();
    });
    connect(s, &MeterSession::clockRead, this, [this] { heard(); });
    connect(s, &MeterSession::readingsRead, this, [this] { readingsIn(); });
    connect(s, &MeterSession::answeringChanged, this, [this](bool answering) {
        if (!answering)
            silent();
    });
    // The session forgets the meter's data after every write and when the indicator
    // goes, for the window to show them afresh; the meter here is still the one whose
    // number and readings came (a meter replaced shows by its number, one that left by
    // silence), so what is in stays in: cleared here, the data of a meter that has just
    // arrived would have to come again, and on a conveyor the meter would leave first.
    connect(s, &MeterSession::meterDataCleared, this, [this] {
        dateAskedFor_.reset();  // the session forgot the date with the rest
        emit changed();
    });
    connect(s, &MeterSession::exchangeFailure, this, [this](const ExchangeFailure& failure) {
        replaced_ = writing_ && failure.kind == ExchangeFailure::Kind::MeterReplaced;
    });
    connect(s, &MeterSession::identityChanged, this, [this] { arrivalCheck(); });
    connect(s, &MeterSession::writeFinished, this, [this] { writeFinished(); });
    connect(s, &MeterSession::writeFailed, this, [this] { writeFailed(); });
    connect(s, &MeterSession::writeAcknowledged, this, [this](std::uint8_t code) {
        if (!writing_)
            return;
        taken_.append(code);
        // The operator's write: the same meters stay for the next one. The conveyor's
        // next meter comes with its own password, which the page keeps.
        if (code == FnNewPassword && !conveyorWrite_)
            emit newPasswordTaken(passwords_);
    });
}

bool BenchPosition::isOpen() const { return line_->isOpen(); }

bool BenchPosition::connectPort()
{
    if (!config_.problem.isEmpty() || isOpen())
        return isOpen();
    line_->setBaudrate(host_.baudrate());
    const int number = portNumberOf(config_.portName);
    const QString failure = line_->open(number > 0 ? number : 1, config_.portName);
    if (!failure.isEmpty()) {
        setState(QStringLiteral("Порт не открыт"));
        setResult(failure);
        emit attemptEnded({host_.now(), {}, config_.portName, {}, {}, {}, BenchOutcome::NoPort, failure});
        return false;
    }
    heard_ = numberIn_ = readingsIn_ = identityIn_ = false;
    silentSinceOpen_ = false;
    presentWritten_ = presentFailed_ = presentAccounted_ = false;
    meterNumber_.reset();
    setResult(QString());
    setState(QStringLiteral("Опрос…"));
    session_->beginConnection();
    return true;
}

void BenchPosition::disconnectPort()
{
    if (!isOpen())
        return;
    if (const QString failure = line_->close(); !failure.isEmpty())
        setResult(QStringLiteral("Ошибка закрытия порта %1: %2").arg(config_.portName, failure));
    session_->endConnection();
    session_->clearMeterData();
    heard_ = numberIn_ = readingsIn_ = identityIn_ = false;
    meterNumber_.reset();
    writing_ = false;
    pending_.reset();
    setState(QStringLiteral("Не подключен"));
}

void BenchPosition::portLost()
{
    if (!isOpen())
        return;
    line_->close();  // the device is gone already; the row says so below
    // A write under way ends as a failure through the session; a meter owed one and
    // not written is missed.
    session_->endConnection(true);
    if (heard_)
        presenceEnded();
    session_->clearMeterData();
    heard_ = numberIn_ = readingsIn_ = identityIn_ = false;
    meterNumber_.reset();
    writing_ = false;
    pending_.reset();
    setState(QStringLiteral("Порт потерян"));
    const QString why = QStringLiteral("Порт %1 (%2) больше недоступен — адаптер отключен от компьютера или устройство "
                                       "перестало отвечать. Подключите адаптер и нажмите «Подключить все».")
                            .arg(config_.portName, config_.devicePath);
    setResult(why);
    emit attemptEnded({host_.now(), {}, config_.portName, {}, {}, {}, BenchOutcome::NoPort, why});
}

bool BenchPosition::writing() const { return writing_; }

bool BenchPosition::dataIn() const
{
    return heard_ && numberIn_ && readingsIn_ && identityIn_ && meterNumber_.has_value();
}

BenchPosition::Request BenchPosition::requestWrite(const SettingsWriteInput& input)
{
    if (writing_ || off_)
        return Request::NoMeter;
    if (!isOpen() || (!heard_ && silentSinceOpen_) || (heard_ && !session_->answering())) {
        setResult(QStringLiteral("Не записан: счетчик не отвечает"));
        return Request::NoMeter;
    }
    conveyorWrite_ = false;
    if (!dataIn()) {  // not yet heard since the port opened, or still reading
        pending_ = input;
        setResult(WaitingForData);
        return Request::Waiting;
    }
    return startWrite(input) ? Request::Started : Request::NoMeter;
}

void BenchPosition::cancelWaiting(const QString& why)
{
    if (!pending_)
        return;
    pending_.reset();
    setResult(why);
}

SettingsWriteInput BenchPosition::retryInput(SettingsWriteInput input) const
{
    if (presentFailed_ && taken_.contains(FnNewPassword))
        input.LabeledPass2 = passwords_.LabeledPass1;
    return input;
}

bool BenchPosition::startWrite(SettingsWriteInput input)
{
    pending_.reset();
    if (writing_)
        return false;
    if (!isOpen() || !heard_ || !session_->answering()) {
        setResult(QStringLiteral("Не записан: счетчик не отвечает"));
        return false;
    }
    // Each meter keeps its own factory number.
    input.SpinEdit_NumberMarked = false;
    passwords_ = PasswordFields{input.LabeledPass2, input.LabeledPass1};
    asked_ = writeCodesOf(buildSettingsWrite(input));
    taken_.clear();
    writeNumber_ = knownNumber();
    writing_ = true;
    setResult(QStringLiteral("Запись…"));
    // The session keeps the input: the write's frames, passwords and record come from it.
    // The write is for the meter whose data are in; another found on the line (read by
    // the write's first request) gets nothing.
    replaced_ = false;
    session_->startSettingsWrite(input, writeNumber_);
    if (!session_->engine().writeInProgress()) {  // the engine took nothing: the line is down
        writing_ = false;
        setResult(QStringLiteral("Не записан: нет связи со счетчиком"));
        return false;
    }
    return true;
}

std::optional<std::uint32_t> BenchPosition::knownNumber() const
{
    // The position's own: the session forgets the number after every write.
    return meterNumber_;
}

void BenchPosition::setOff(bool off)
{
    if (off == off_)
        return;
    if (off)
        disconnectPort();
    off_ = off;
    setState(off ? QStringLiteral("Выключена") : QStringLiteral("Не подключен"));
    if (off)
        setResult(QString());
}

void BenchPosition::setAutomatic(bool on)
{
    automatic_ = on;
    // Ticked again: what is at the position now counts as arrived, unless written last.
    if (on && conveyor_.phase != ConveyorState::Phase::Writing)
        conveyor_.phase = ConveyorState::Phase::Waiting;
}

void BenchPosition::lastProgrammingOf(std::uint32_t number)
{
    // Asked once per meter and again after the session forgets its data, as the main
    // window does when its shown number changes: the drift recorded with a write is
    // measured from this date.
    if (dateAskedFor_ == number)
        return;
    dateAskedFor_ = number;
    if (const std::optional<QDateTime> last = host_.lastProgramming(int(number), session_->engine().meterTypeId()))
        session_->setLastSettingTime(*last);
}

void BenchPosition::heard()
{
    if (!heard_) {
        // A new presence: what was written or failed was the meter that left.
        heard_ = true;
        presentWritten_ = presentFailed_ = presentAccounted_ = false;
        setState(QStringLiteral("На связи"));
    }
    emit changed();
}

void BenchPosition::presenceEnded()
{
    // A meter the position owed a write (the conveyor's, or one asked for that waited
    // for its data) left without one.
    const bool owed = automatic_ || pending_.has_value();
    pending_.reset();
    const std::optional<std::uint32_t> number = knownNumber();
    const bool writtenBefore = automatic_ && number && number == conveyor_.lastWritten;  // came back
    // A meter that keeps dropping out and back is missed once, not at every drop.
    const bool missedBefore = lastMissed_ && *lastMissed_ == number;
    if (owed && !presentAccounted_ && !writing_ && !writtenBefore && !missedBefore)
        missed(number, number ? QStringLiteral("Пропущен: счетчик %1 ушел без записи").arg(*number)
                              : QStringLiteral("Пропущен: счетчик ушел без записи, не сообщив номер"));
}

void BenchPosition::missed(std::optional<std::uint32_t> number, const QString& why)
{
    lastMissed_ = number;
    setResult(why);
    emit attemptEnded({host_.now(), {}, config_.portName, number, {}, {}, BenchOutcome::Missed, why});
}

void BenchPosition::silent()
{
    silentSinceOpen_ = true;
    if (pending_ && !heard_) {
        // Asked for right after the port opened, and no meter answered.
        pending_.reset();
        setResult(QStringLiteral("Не записан: счетчик не отвечает"));
        emit noMeter();
    }
    presenceEnded();
    heard_ = false;
    meterNumber_.reset();
    numberIn_ = readingsIn_ = identityIn_ = false;
    setState(NoAnswer);
    conveyor({ConveyorEvent::Kind::Silence, 0});
    // A device that refused the requests as gone, without a hang-up of its own, is a
    // lost port: the row says so once the line reports it.
    line_->noticeSilence();
}

void BenchPosition::readingsIn()
{
    readingsIn_ = true;
    heard();
    arrivalCheck();
}

void BenchPosition::arrivalCheck()
{
    // Decided only on the number of the meter now answering: a forgotten number (0)
    // would look like another meter.
    if (!dataIn())
        return;
    if (pending_) {
        const SettingsWriteInput input = *pending_;
        if (!startWrite(input))
            account(BenchOutcome::Failed, resultText());
        return;
    }
    conveyor({ConveyorEvent::Kind::ReadingsIn, *meterNumber_});
}

void BenchPosition::conveyor(ConveyorEvent event)
{
    const ConveyorStep step = conveyorStep(conveyor_, event);
    if (!automatic_) {
        // Without the conveyor only what was written is remembered, so that ticking it
        // does not write the meter just written by hand.
        if (event.kind == ConveyorEvent::Kind::Written || event.kind == ConveyorEvent::Kind::Failed)
            conveyor_ = step.next;
        return;
    }
    conveyor_ = step.next;
    if (!step.write)
        return;
    const SettingsWriteRead read = host_.settings();
    QString refusal = read.input ? host_.prepareWrite() : read.error;
    conveyorWrite_ = true;
    if (refusal.isEmpty() && !startWrite(*read.input))
        refusal = resultText();
    if (!refusal.isEmpty()) {
        setResult(refusal);
        conveyor_ = conveyorStep(conveyor_, {ConveyorEvent::Kind::Failed, event.number}).next;
        writeNumber_ = event.number;
        asked_.clear();
        taken_.clear();
        account(BenchOutcome::Failed, refusal);
    }
}

void BenchPosition::account(BenchOutcome outcome, const QString& detail)
{
    presentAccounted_ = true;
    lastMissed_.reset();
    presentWritten_ = outcome == BenchOutcome::Written;
    presentFailed_ = outcome == BenchOutcome::Failed;
    emit attemptEnded({host_.now(), {}, config_.portName, writeNumber_, writeRequestNames(asked_), writeRequestNames(taken_), outcome, detail});
}

void BenchPosition::writeFinished()
{
    if (!writing_)
        return;  // not this bench's write
    writing_ = false;
    const RecordOutcome outcome = host_.record(*session_);
    QStringList told;
    for (const RecorderNotice& notice : outcome.notices) {
        if (notice.kind == RecorderNotice::Kind::TerminalLine)
            host_.terminalLine(notice.text);
        else if (notice.kind == RecorderNotice::Kind::WriteResult)
            session_->setWriteResult(notice.text);
        else
            told.append(notice.text);
    }
    const QString written = session_->writeStatus().text;
    setResult(told.isEmpty() ? written : written + QStringLiteral("; ") + told.join(QStringLiteral("; ")));
    const std::uint32_t number = writeNumber_.value_or(session_->data().ReadNumber);
    conveyor({outcome.recorded ? ConveyorEvent::Kind::Written : ConveyorEvent::Kind::Failed, number});
    account(outcome.recorded ? BenchOutcome::Written : BenchOutcome::Failed, resultText());
}

void BenchPosition::writeFailed()
{
    if (!writing_)
        return;
    writing_ = false;
    if (std::exchange(replaced_, false)) {
        // The write's first request found another meter here than the one whose data
        // were in: that one left before anything was written. The one now here is a new
        // arrival, its readings still to come; the conveyor writes it once they are in.
        const std::uint32_t now = meterNumber_.value_or(0);
        missed(writeNumber_, QStringLiteral("Пропущен: счетчик %1 ушел до записи (на позиции уже счетчик %2)")
                                 .arg(writeNumber_ ? QString::number(*writeNumber_) : QStringLiteral("?"))
                                 .arg(now));
        if (conveyor_.phase == ConveyorState::Phase::Writing)
            conveyor_.phase = ConveyorState::Phase::Waiting;
        return;
    }
    // As the single window tells it: what the meter holds of the write, which the
    // next write has to reckon with (a new password taken opens it from now on). A
    // write that failed its read-back took every request: its status says what differs.
    const QString status = session_->writeStatus().text;
    setResult(session_->writeUnproven() ? status + u'.' : status + QStringLiteral(". ") + writtenBeforeFailure(taken_));
    conveyor({ConveyorEvent::Kind::Failed, writeNumber_.value_or(session_->data().ReadNumber)});
    account(BenchOutcome::Failed, resultText());
}

QString BenchPosition::numberText() const
{
    const MeterData& m = session_->data();
    return heard_ && m.ReadNumber != 0 ? QString::number(m.ReadNumber) : QString();
}

QString BenchPosition::versionText() const
{
    const MeterData& m = session_->data();
    return m.identity ? m.identity->versionText : QString();
}

QString BenchPosition::clockText() const { return session_->data().clockText; }

void BenchPosition::setState(const QString& text)
{
    state_ = text;
    emit changed();
}

void BenchPosition::setResult(const QString& text)
{
    result_ = text;
    emit changed();
}
