#pragma once
// One position of the bench: its own meter line and session (engine, timers,
// polling), exactly as the main window runs one meter, and what its row shows. A
// position's silence, fault or lost port touches no other position.
#include "app/bench/bench_config.h"
#include "app/bench/bench_host.h"
#include "app/bench/bench_log.h"
#include "app/bench/conveyor.h"
#include "programming/password.h"
#include "programming/settings_write.h"
#include "session/session_operator.h"
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class MeterLine;
class MeterSession;

class BenchPosition : public QObject, public SessionOperator {
    Q_OBJECT
public:
    BenchPosition(const BenchPositionConfig& config, BenchHost& host, QObject* parent = nullptr);
    ~BenchPosition() override;

    const QString& portName() const { return config_.portName; }
    const QString& devicePath() const { return config_.devicePath; }
    MeterSession& session() { return *session_; }
    const MeterSession& session() const { return *session_; }

    bool isOpen() const;
    // Opens the port and starts polling; false when it cannot, and the row says why.
    bool connectPort();
    void disconnectPort();

    // A meter answers here: it has replied since the port was opened or since it last
    // fell silent.
    bool meterAnswers() const { return heard_; }
    bool writing() const;
    // The meter here has sent its identity, number and readings since it arrived.
    bool dataIn() const;
    // The meter now here was written, or its last write failed, since it arrived.
    bool presentWritten() const { return presentWritten_; }
    bool presentFailed() const { return presentFailed_; }
    // A write asked for that waits for the meter's data.
    bool waitingForData() const { return pending_.has_value(); }

    enum class Request { Started, Waiting, NoMeter };
    // Writes `input` into the meter here, its factory number left as it is, once its
    // data are in: at once, or when they arrive (the row says "ждет данных счетчика").
    // NoMeter (and the row says why) when no meter answers or a write is under way.
    Request requestWrite(const SettingsWriteInput& input);
    // The page's settings for a retry of this meter: a meter that took the new password
    // of its failed write opens with that password now.
    SettingsWriteInput retryInput(SettingsWriteInput input) const;
    // Drops a write that waits for data ("Стоп").
    void cancelWaiting(const QString& why);

    // A position switched off keeps its port closed and is written by nobody.
    bool isOff() const { return off_; }
    void setOff(bool off);

    // The conveyor: with `on`, a meter that arrives is written by itself.
    void setAutomatic(bool on);

    // The row's cells.
    QString numberText() const;
    QString versionText() const;
    QString clockText() const;
    const QString& stateText() const { return state_; }
    const QString& resultText() const { return result_; }

    // ---- SessionOperator --------------------------------------------------------------
    bool terminalEnabled() const override { return false; }
    bool readsSchedule() const override { return host_.readsSchedule(); }
    bool readsDisplaySet() const override { return host_.readsDisplaySet(); }
    bool measuresDrift() const override { return host_.measuresDrift(); }
    bool verifiesWrites() const override { return host_.verifiesWrites(); }
    QDateTime now() const override { return host_.now(); }

signals:
    void changed();  // a cell of the row changed
    // A meter here is accounted for: written, failed, or left without a write; or the
    // port could not be opened. `entry` is its line for the bench's log (the window
    // fills in the position).
    void attemptEnded(const BenchLogEntry& entry);
    // The meter took a new password: `fields` are the passwords of that write.
    void newPasswordTaken(const PasswordFields& fields);
    // A write asked for right after the port opened ended: no meter answered there.
    void noMeter();

private:
    void wireSession();
    void setState(const QString& text);
    void setResult(const QString& text);
    void heard();
    // The date of the last programming of the meter with `number`, into the session.
    void lastProgrammingOf(std::uint32_t number);
    void silent();
    void readingsIn();
    // The meter now answering has sent its number and readings: it may have arrived.
    void arrivalCheck();
    bool startWrite(SettingsWriteInput input);
    void writeFinished();
    void writeFailed();
    // The meter of this presence left, or was replaced, with nothing written.
    void presenceEnded();
    // The meter `number` left without a write: its row and log line say `why`.
    void missed(std::optional<std::uint32_t> number, const QString& why);
    void account(BenchOutcome outcome, const QString& detail);
    std::optional<std::uint32_t> knownNumber() const;
    void conveyor(ConveyorEvent event);
    void portLost();

    BenchPositionConfig config_;
    BenchHost& host_;
    std::unique_ptr<MeterSession> session_;
    std::unique_ptr<MeterLine> line_;  // the position's port, plugged into its session
    ConveyorState conveyor_;
    bool automatic_ = false;
    bool heard_ = false;
    bool numberIn_ = false;    // the number has been read since the meter last fell silent
    bool readingsIn_ = false;  // so have the readings
    bool identityIn_ = false;  // and the identity of a meter that is served
    // The write under way stopped before anything was written: another meter is here.
    bool replaced_ = false;
    // The number of the meter heard here since the last silence; the session forgets
    // it after every write, this does not.
    std::optional<std::uint32_t> meterNumber_;
    PasswordFields passwords_;  // the write's passwords, as they were when it started
    bool writing_ = false;
    std::optional<SettingsWriteInput> pending_;  // asked for, waits for the meter's data
    QList<std::uint8_t> asked_;  // the write codes of the write under way or last
    QList<std::uint8_t> taken_;  // those the meter acknowledged
    std::optional<std::uint32_t> writeNumber_;  // the meter of that write
    // Since the meter now here arrived.
    bool presentWritten_ = false;
    bool presentFailed_ = false;
    bool presentAccounted_ = false;
    bool off_ = false;
    bool silentSinceOpen_ = false;  // the port has been silent since it opened
    bool conveyorWrite_ = false;    // the write under way is the conveyor's own
    // The meter last logged as missed here (its number, or none when it gave none).
    std::optional<std::optional<std::uint32_t>> lastMissed_;
    std::optional<std::uint32_t> dateAskedFor_;  // the number the last-programming date is of
    QString state_;
    QString result_;
};
