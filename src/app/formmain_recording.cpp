// Recording in the window: the recorder of the mode (chosen in formmain_modes.cpp) gets the finished
// writes, the start-up restore, the last-programming query, "+" and the reject command
// as plain values, and whatever it reports is shown here.
#include "app/formmain_p.h"
#include "app/message_presenter.h"
#include "app/window_settings.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// A finished write into the meter of `session`: the operator's choices as the write
// took them at its start, the meter's values from the session.
FinishedProgramming finishedProgrammingOf(const MeterSession& session, const QDateTime& now)
{
    const SettingsWriteInput& input = *session.writeInput();
    FinishedProgramming done;
    const MeterData& meter = session.writtenData();
    static_cast<WrittenSettings&>(done) = writtenSettingsOf(input, meter);
    done.statusByte = meter.StatusByte;
    done.now = now;
    done.numberMarked = input.SpinEdit_NumberMarked;
    if (const std::optional<QDateTime>& clock = session.clockWritten()) {
        done.date = clock->date();  // the time the meter was given
        done.time = clock->time();
    }
    done.readNumber = meter.ReadNumber;
    done.meterTypeId = session.engine().meterTypeId();
    done.deltaText = meter.driftText;
    return done;
}

} // namespace

void TFormMain::Private::showNotices(const RecorderNotices& notices)
{
    for (const RecorderNotice& notice : notices) {
        switch (notice.kind) {
        case RecorderNotice::Kind::TerminalLine:
            terminalWarning(notice.text);
            break;
        case RecorderNotice::Kind::ErrorBox:
            presenter().error(notice.caption, notice.text);
            break;
        case RecorderNotice::Kind::DatabaseBox:
            databaseError(notice.caption, notice.text, notice.engineText);
            break;
        case RecorderNotice::Kind::WriteResult:
            session_->setWriteResult(notice.text);
            break;
        }
    }
}

void TFormMain::Private::RestoreLastSettings()
{
    setupPage().restoreDefaults();
    // Without the settings start-up goes on with the design-time values.
    const RestoreOutcome restored = recorder->restoreLastSettings();
    showNotices(restored.notices);
    if (restored.settings)
        applyRestoredSettings(*restored.settings);
}

void TFormMain::Private::recordFinishedWrite()
{
    // What is recorded is what the write took when it started: a write without its
    // inputs was not started as a settings write, and there is nothing to record.
    if (!session_->writeInput())
        return;
    const RecordOutcome outcome = recorder->recordProgramming(finishedProgrammingOf(session(), seams().now()));
    showNotices(outcome.notices);
    // An open browse view shows the new row at once; one that can no longer be read is
    // closed rather than left showing old rows.
    if (outcome.recorded && actionList().ActionClose->isEnabled() && !reloadBrowseView())
        ActionCloseExecute();
}

RecordOutcome TFormMain::Private::recordBenchWrite(const MeterSession& position)
{
    if (!position.writeInput())
        return {};
    // The bench never writes the factory number: each meter keeps its own.
    FinishedProgramming done = finishedProgrammingOf(position, seams().now());
    done.numberMarked = false;
    return recorder->recordProgramming(done);
}

qint64 TFormMain::Private::meterNumber() const
{
    if (const std::optional<int> typed = setupPage().operatorNumber())
        return *typed;
    if (!session_->data().numberKnown)
        return setupPage().shownNumber();
    return session_->data().ReadNumber;
}

void TFormMain::Private::fetchLastProgramming(int number)
{
    const LastProgramming last = recorder->lastProgramming(number, session_->engine().meterTypeId());
    if (!last.asked)
        return;
    showNotices(last.notices);
    session_->setLastSettingTime(last.time);
}
