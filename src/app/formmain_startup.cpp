// Start-up (FormCreate), activation, close and the clock-following pickers.
#include "app/formmain_p.h"
#include "app/throttled_label_text.h"
#include "app/page_visibility.h"
#include "app/message_presenter.h"
#include "app/work_dir_check.h"
#include "journals/journal_replies.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimeEdit>
#include <unistd.h>

void TFormMain::Private::FormCreate()
{
    // 1. Headings of the annual journal grid.
    journalPage().showAnnualTable(journals_->annual());

    // 2. Defaults.
    modes().ConfigPort = 1;
    modes().ConfigScanner = 2;
    session_->engine().setMeterTypeId(6);

    // 3. Linux counts as the NT family: the configuration lives in the user's scope.
    modes().NtPlatform = true;

    // 4. The configuration key.
    const StartupConfig startup = config().readStartup(StartupConfig{modes().ConfigPort, modes().ConfigScanner, false, false, false});
    modes().ConfigPort = startup.port;
    modes().ConfigScanner = startup.scanner;
    modes().VerifyWrites = startup.verify;

    // Files that others could have planted or can read are named before any is used.
    warnAboutSharedFiles();

    // 5. The mode, and the recorder with it.
    chooseMode(startup);

    // 6. Window shaping.
    shapeForModes();

    // 7. Port lists, after a short pause.
    QThread::msleep(50);
    EnumeratePorts(modes().ConfigPort, modes().ConfigScanner);

    // 8. The port numbers of the meter and scanner ports.
    ApplyPortSelection();

    // 9. The engine starts with an empty request and reply, as the session made it.

    // 10. The schedule editor's pick lists are the page's own.

    // 11.
    toolBar().ComboBaud->setCurrentIndex(toolBar().ComboBaud->findText(QStringLiteral("4800")));

    // 12. Database filter dates.
    databasePage().startFilterAt(seams().now().date());

    // 13.
    RestoreLastSettings();

    // 14.
    finishShapingForModes();

    // 15.
    pages().PageControl1->setCurrentWidget(pages().TabSheet1);

    // 16. The program writes workbooks itself: the export buttons are always offered.

    // 17. Scanner errors are ignored here by OpenScannerAtStart itself.
    if (mode_.opensScanner())
        OpenScannerAtStart();
}

void TFormMain::Private::warnAboutSharedFiles()
{
    const WorkDirCheck check = checkWorkDir(workDir(), ::geteuid());
    if (!check.clean())
        presenter().warning(QStringLiteral("Предупреждение"), workDirWarningText(workDir(), check));
    const QString configFile = config().fileName();
    if (configExposesPassword(configFile))
        presenter().warning(QStringLiteral("Предупреждение"), configPasswordWarningText(configFile));
}

void TFormMain::Private::FormActivate()
{
    // Coming back from another application is no new activation of the program.
    if (returnsFromProgramWindow() && mode_.identifiesWorkstation())
        IdentifyWorkstation();
}

void TFormMain::Private::FormClose()
{
    // 1. Both take effect only in their state: connected, table open.
    actionList().ActionDisconnect->trigger();
    actionList().ActionClose->trigger();
    // 2.
    config().savePorts(modes().MeterPortNum, modes().ScannerPortNum, mode_.keepsScanner());
    // 3.
    if (mode_.keepsScanner())
        CloseScanner();
}

void TFormMain::Private::NExitClick()
{
    q->close();
}

void TFormMain::Private::Timer3Timer()
{
    const QDateTime current = seams().now();
    setupPage().followClock(current);
    // Once a second, at the tick whose clock shows a new second, the request counter
    // and the meter's clock and operating time are shown in the time picker's pass.
    const qint64 second = current.toSecsSinceEpoch();
    if (second == lastTickSecond_)
        return;
    lastTickSecond_ = second;
    requestCount_->showLatest();
    tickedTexts_.showHeld();
}
