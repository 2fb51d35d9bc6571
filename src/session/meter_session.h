#pragma once
// One meter on one port: the port slot, the exchange engine with its timers, the
// meter's data as values and whether the meter answers. The session is the engine's
// host: it decodes the replies into its data and tells observers what changed through
// its signals. It needs no widget; the window observes it, and tests drive it with
// QCoreApplication against a scripted port or the virtual meter.
#include "link/exchange_engine.h"
#include "session/meter_data.h"
#include "session/meter_port_slot.h"
#include "session/session_operator.h"
#include "session/write_state.h"
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>

class MeterSession : public QObject, public ExchangeHost {
    Q_OBJECT
public:
    explicit MeterSession(SessionOperator& op, QObject* parent = nullptr);
    ~MeterSession() override;

    ExchangeEngine& engine() { return *engine_; }
    const ExchangeEngine& engine() const { return *engine_; }
    // The port the engine uses; null puts a closed port back.
    void setPort(std::unique_ptr<MeterPort> port) { port_.plug(std::move(port)); }
    QTimer& startTimer() { return TimerStart; }

    // The meter's data. The program changes it only from replies (and the last
    // programming's date from the recorder); tests stage a meter's state through it.
    const MeterData& data() const { return data_; }
    MeterData& data() { return data_; }
    void setLastSettingTime(const QDateTime& time) { data_.LastSettingTime = time; }

    // Connected: between a successful connect and the next disconnect.
    bool connected() const { return connected_; }
    // Whether the meter answers: false after more than five time-outs in a row, true
    // again with its first bytes.
    bool answering() const { return answering_; }
    // The port has just been opened: the first request follows after 100 ms.
    void beginConnection();
    // The port has been closed (by the operator, or because it was lost): a write under
    // way is reported as failed and the queue is dropped.
    void endConnection(bool portLost = false);
    // Marks the line connected or not without starting the poll cycle (tests that
    // drive the engine by hand).
    void setConnected(bool connected) { connected_ = connected; }
    // Engineering mode: the engine logs the line's traffic (while the terminal log is on).
    void setLogsTraffic(bool logs) { engine_->setLogsTraffic(logs); }
    // ClearMeterData: identity, clock, status, counters' texts and drift are forgotten.
    void clearMeterData() override;

    // ---- Writes (session_write.cpp) -------------------------------------------------
    // A settings write of `input`, taken as it is now and kept: the write's requests,
    // queued as one sequence, its password payloads and its record are built from it and
    // from this session's data, whatever the page that gave it shows later. With
    // `forMeter`, the write is for the meter with that number: when the write's own read
    // of the number finds another meter on the line, it stops before anything is written
    // (a meter replaced since its data were read, on a conveyor).
    void startSettingsWrite(const SettingsWriteInput& input, std::optional<std::uint32_t> forMeter = std::nullopt);
    // The inputs of the settings write under way, or of the last one; none before the first.
    const std::optional<SettingsWriteInput>& writeInput() const { return write_.input; }
    // The time the settings write's clock request carried when it followed the
    // workstation clock (taken as it went out); none when the pickers' time was written.
    const std::optional<QDateTime>& clockWritten() const { return write_.clockWritten; }
    // A PLC modem write: its requests; `done` and `failed` say what it was when it ends.
    void queuePlcWrite(const QList<QByteArray>& frames, const QString& done, const QString& failed);
    // The meter's data a finished settings write is recorded with: as they were at its
    // last acknowledgement (the read-back after it shows on the page, not in the record).
    const MeterData& writtenData() const { return write_.dataAtLastAck ? *write_.dataAtLastAck : data_; }
    // The last settings write failed because its read-back differed or did not finish.
    bool writeUnproven() const { return write_.unproven; }
    // What the operator is told of the writes.
    const WriteStatus& writeStatus() const { return write_.status; }
    // The write requests the meter acknowledged in the write under way or the last one.
    const QList<std::uint8_t>& acknowledgedWrites() const { return write_.acks; }
    // A result from elsewhere (the recorder of a finished write) shown as the outcome.
    void setWriteResult(const QString& text);

    // ---- ExchangeHost --------------------------------------------------------------
    bool isConnected() const override { return connected_; }
    bool terminalEnabled() const override;
    void appendLogLine(const QString& line) override { emit logLine(line); }
    void requestsCounted(int sent) override { emit requestsSent(sent); }
    void lineBreak(bool received) override { emit lineBreakChanged(received); }
    void meterHeard(bool heard) override { emit writePossible(heard); }
    void writeOutcome(bool succeeded) override { emit writeOutcomeStands(succeeded); }
    void writeOutcomeOver() override { emit writeOutcomeEnds(); }
    void settingsWriteFailed() override;
    void logFinishedWrite() override;
    bool writeProven() override;
    bool refreshPassword(QByteArray& request) override;
    int refreshClock(QByteArray& request, int earliestMs, double wireMs) override;
    void exchangeFailed(const ExchangeFailure& failure) override;
    void meterAnswering(bool answering) override;
    void queueChanged() override { emit queueChange(); }

signals:
    // ---- The line and the engine ---------------------------------------------------
    void logLine(const QString& line);  // one line for the terminal log
    void requestsSent(int count);  // the requests sent since the connect
    void lineBreakChanged(bool received);  // a break on the line, or bytes since
    void writePossible(bool possible);  // a settings write may be started (the meter is heard)
    // A settings write ended, proven or failed: its outcome stands for two seconds.
    void writeOutcomeStands(bool succeeded);
    void writeOutcomeEnds();
    void pollingStarts();    // the first request after a connect is queued next
    void writeFinished();    // every request of a settings write was answered
    // A settings write failed; the queue is already dropped. `detail`: why, and what the
    // meter had taken before.
    void writeFailed(const QString& detail);
    void writeStatusChanged();
    void exchangeFailure(const ExchangeFailure& failure);
    void answeringChanged(bool answering);
    void queueChange();

    // ---- The meter's data ----------------------------------------------------------
    void meterDataCleared();
    void identityChanged();
    void numberRead(std::uint32_t number);
    void clockRead();
    void statusChanged();  // a clock reply carried another status byte
    void correctionRead();
    void scheduleRead();
    void displaySetRead();
    void billingRead();
    void plcAddressRead();
    void routeRead(int index);
    void readingsRead();
    void countersRead();
    // The meter took a write request (code); code 21 also brings the password fields
    // into step.
    void writeAcknowledged(std::uint8_t code);
    // The settings write's read-back found the meter keeping other values than written
    // (or could not finish): what differs, as the operator reads it.
    void writeUnproven(const QString& text);
    // Journal replies (codes 18 and 19), passed on whole: reading a journal is the
    // journal page's.
    void annualJournalReply(const QByteArray& reply);
    void consumptionJournalReply(const QByteArray& reply);

private:
    void installReplyHandlers();
    // A decoder's warnings go to the terminal log; true when the reply carries data.
    bool report(const DecodedReply& reply);
    void warn(const QString& line);

    void identificationReply(const QByteArray& reply);
    void numberReply(const QByteArray& reply);
    void clockReply(const QByteArray& reply);
    void correctionReply(const QByteArray& reply);
    void scheduleReply(const QByteArray& reply);
    void plcAddressReply(const QByteArray& reply);
    void displaySetReply(const QByteArray& reply);
    void readingsReply(const QByteArray& reply);
    void countersReply(const QByteArray& reply);
    void billingReply(const QByteArray& reply);
    void routeReply(const QByteArray& reply);

    void setWriteInProgress();
    void noteFailure(const ExchangeFailure& failure);
    void noteAcknowledged(std::uint8_t code);
    void noteWriteInterrupted(bool portLost);
    // ---- Proving a settings write (session_verification.cpp) ---------------------
    // Resets the read-back and prepares its requests (none with verification off).
    void prepareProof(const SettingsWriteInput& input);
    // After each acknowledgement: the last one queues the read-back and starts it.
    void noteProofStart();
    // True while the read-back runs: the replies are kept for the comparison.
    bool proving() const { return write_.proving && engine_->writeInProgress(); }
    void keepClockReadBack(const ClockReply& reply);
    // The status and the box text of a write whose read-back failed or differs; none
    // when it did not get that far.
    std::optional<std::pair<QString, QString>> proofFailure() const;
    // A number reply: another meter's number ends the shown write result.
    void noteNumber(std::uint32_t number);

    SessionOperator& op_;
    MeterPortSlot port_;
    std::unique_ptr<ExchangeEngine> engine_;
    QTimer TimerStart;  // first request after a connect, 100 ms, single shot
    MeterData data_;
    WriteState write_;
    bool connected_ = false;
    bool answering_ = true;
};
