// Recording in the window: the recorder of the mode is chosen once, gets the finished
// writes, the start-up restore, the last-programming query, "+" and the reject command
// as plain values, and whatever it reports is shown here.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include "app/window_settings.h"
#include "records/local_recorder.h"
#include "records/production_recorder.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

FinishedProgramming finishedProgrammingOf(const TFormMain& w)
{
    FinishedProgramming done;
    static_cast<WrittenSettings&>(done) = writtenSettingsOf(w);
    done.statusByte = w.session().data().StatusByte;
    done.now = w.seams().now();
    done.numberMarked = w.marks().mark(w.setupPage().SpinEdit_Number) != 0;
    done.readNumber = w.session().data().ReadNumber;
    done.meterTypeId = w.meter().engine->MeterTypeId;
    done.deltaText = w.session().data().driftText;
    return done;
}

} // namespace

void TFormMain::chooseRecorder()
{
    if (!modes().SqlMode) {
        recorder = std::make_unique<LocalRecorder>(workDir());
        return;
    }
    ProductionLink link;
    link.database = [this] { return productionDatabase(); };
    link.identified = [this]() -> std::optional<Workstation> {
        if (!ensureWorkstationIdentified())
            return std::nullopt;
        return Workstation{production().PlantId, production().PersonId};
    };
    // Through the window's seams, which tests may answer in place of a server.
    link.smallestUnprogrammed = [this](int typeId) { return seams().queryMaxSql(typeId); };
    link.lastProgramming = [this](int number, int typeId) { return seams().lastProgrammingQuery(number, typeId); };
    recorder = std::make_unique<ProductionRecorder>(std::move(link));
}

void TFormMain::showNotices(const RecorderNotices& notices)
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

void TFormMain::RestoreLastSettings()
{
    setupPage().CheckOneTarif->setChecked(true);
    // Without the settings start-up goes on with the design-time values.
    const RestoreOutcome restored = recorder->restoreLastSettings();
    showNotices(restored.notices);
    if (restored.settings)
        applyRestoredSettings(*restored.settings);
}

void TFormMain::recordFinishedWrite()
{
    const RecordOutcome outcome = recorder->recordProgramming(finishedProgrammingOf(*this));
    showNotices(outcome.notices);
    // An open browse view shows the new row at once; one that can no longer be read is
    // closed rather than left showing old rows.
    if (outcome.recorded && actionList().ActionClose->isEnabled() && !reloadBrowseView())
        ActionCloseExecute();
}

void TFormMain::fetchLastProgramming(int number)
{
    const LastProgramming last = recorder->lastProgramming(number, meter().engine->MeterTypeId);
    if (!last.asked)
        return;
    showNotices(last.notices);
    session_->setLastSettingTime(last.time);
}
