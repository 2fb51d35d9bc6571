// The mode, chosen once at start-up, and the window shaped for it: the recorder of
// the mode (and with the production database, its station) is made here, and this is
// the only file that reads `MasterMode` and `SqlMode` besides the choice itself
// (app/mode_choice.h). Everything else asks the choice what it is for, or the recorder.
#include "app/formmain_p.h"
#include "app/labeled_edit.h"
#include "app/page_visibility.h"
#include "app/work_dir_check.h"
#include "records/local_recorder.h"
#include "records/production_recorder.h"
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <unistd.h>

void TFormMain::Private::chooseMode(const StartupConfig& startup)
{
    // The marker file switches both modes on; one that another user put there does not.
    mode_ = ModeChoice::decide(startup, markerFilePresent(workDir(), ::geteuid()));
    chooseRecorder();
    // Engineering mode: the meter's traffic goes to the terminal log.
    session().setLogsTraffic(mode_.logsTraffic());
}

void TFormMain::Private::chooseRecorder()
{
    if (!mode_.SqlMode) {
        recorder = std::make_unique<LocalRecorder>(workDir());
        return;
    }
    station_ = makeStation();
    ProductionLink link;
    link.database = [this] { return station_->database(); };
    link.identified = [this]() -> std::optional<Workstation> {
        if (!ensureWorkstationIdentified())
            return std::nullopt;
        return Workstation{station_->ids().PlantId, station_->ids().PersonId};
    };
    // Through the window's seams, which tests may answer in place of a server.
    link.smallestUnprogrammed = [this](int typeId) { return seams().queryMaxSql(typeId); };
    link.lastProgramming = [this](int number, int typeId) { return seams().lastProgrammingQuery(number, typeId); };
    link.syncClock = [this] { seams().syncClockFromServer(); };
    recorder = std::make_unique<ProductionRecorder>(std::move(link));
}

void TFormMain::Private::shapeForModes()
{
    // Engineering mode.
    pages().PageControl1->setTabText(pages().PageControl1->indexOf(pages().TabSheet4),
                             mode_.MasterMode ? QStringLiteral("Терминал") : QStringLiteral("Протокол"));
    pages().TabSheet4->setAccessibleName(pages().PageControl1->tabText(pages().PageControl1->indexOf(pages().TabSheet4)));
    setupPage().shapeForMasterMode(mode_.MasterMode);
    logPage().setLogging(!mode_.MasterMode);

    // The production database.
    setPageVisible(pages().PageControl1, pages().TabSheet5, !mode_.SqlMode);
    // The reject action exists only with the production database: hiding the action
    // hides its tool button and menu item and switches its key off.
    actionList().ActionSpoilage->setVisible(mode_.SqlMode);
    toolBar().Panel5->setVisible(mode_.SqlMode && mode_.ScannerAllowed);
    actionList().ActionOpen->setEnabled(!mode_.SqlMode);
    // LabeledDelta and the "Plc-модем" page follow at the end of start-up.
}

void TFormMain::Private::finishShapingForModes()
{
    setupPage().showDrift(mode_.SqlMode);
    setPageVisible(pages().PageControl1, pages().TabSheet6, !mode_.SqlMode);
}
