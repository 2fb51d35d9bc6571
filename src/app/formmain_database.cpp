// The production database in the window: the station (connection, identification,
// the server's clock) made with the production recorder, what identification found
// shown, the boxes of database failures, and the queries behind the number field and
// "+" (recording itself: ProductionRecorder).
#include "app/formmain_p.h"
#include "app/machine_clock.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "records/hidden_passwords.h"
#include "records/production_identity.h"
#include "records/production_queries.h"
#include "records/production_station.h"
#include "records/sql_config.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QWindow>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const QString StoppedCaption = QStringLiteral("Приложение остановлено");
const QString ClockNotSetText = QStringLiteral("Часы компьютера не переведены");
const QString ClockNotSetDetail = QStringLiteral(
    "Часы компьютера расходятся с часами сервера БД. Программа переводит их сама, только когда работает от root "
    "с настройками, которые может изменить только root; часы рабочего места держит служба времени "
    "(systemd-timesyncd или chrony), настроенная на сервер времени завода. Программа показывает и записывает "
    "в счетчики время сервера БД.");

QString hostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

// The login of the effective user, whole.
QString loginName()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

void TFormMain::Private::WireDatabase()
{
    // What the program entry or a test gave stays; the rest is the machine's and the
    // station's.
    if (!seams().computerName)
        seams().computerName = hostName;
    if (!seams().userName)
        seams().userName = loginName;
    if (!seams().serverChosenByRootOnly)
        seams().serverChosenByRootOnly = [this] { return onlyRootChoosesTheServer(config().fileName()); };
    if (!seams().endProgram)
        seams().endProgram = [this] {
            q->hide();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        };

    if (!seams().lastProgrammingQuery)
        seams().lastProgrammingQuery = [this](int number, int typeId) {
            const DbOutcome<SqlConnection*> db = productionDatabase();
            if (!db.ok())
                throw std::runtime_error(db.error().toStdString());
            const DbOutcome<QDateTime> last = lastProgrammingTime(*db.value(), number, typeId);
            if (!last.ok())
                throw std::runtime_error(last.error().toStdString());
            return last.value();
        };
    if (!seams().queryMaxSql)
        seams().queryMaxSql = [this](int typeId) -> DbOutcome<DbRows> {
            const DbOutcome<SqlConnection*> db = productionDatabase();
            if (!db.ok())
                return db.status();
            return smallestUnprogrammedNumber(*db.value(), typeId);
        };
    if (!seams().syncClockFromServer)
        seams().syncClockFromServer = [this] {
            // Nothing is programmed for a workstation the database does not know: the
            // write could not be recorded. Identification syncs the clock itself.
            if (!station_->identified()) {
                if (!ensureWorkstationIdentified())
                    throw std::runtime_error("Рабочее место не опознано, запись не начата");
                return;
            }
            if (const DbStatus synced = SyncClockFromServer(); !synced.ok())
                throw std::runtime_error(QStringLiteral("Время сервера БД не получено, запись не начата: %1")
                                             .arg(synced.error())
                                             .toStdString());
        };

    // Which window the operator was in before the main window became active again: a
    // window of the program counts, another application does not. Message boxes are
    // part of the action that showed them.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, q, [this](QWindow* focus) {
        QWidget* active = QApplication::activeWindow();
        if (focus && active && active != q && !qobject_cast<QMessageBox*>(active)
            && active->windowType() != Qt::Popup && active->windowType() != Qt::ToolTip)
            otherWindowActivated_ = true;
    });
}

std::unique_ptr<ProductionStation> TFormMain::Private::makeStation()
{
    StationEnvironment env;
    env.configFile = config().fileName();
    env.settings = [this]() -> DbOutcome<SqlSettings> {
        if (const std::unique_ptr<QSettings> key = config().open(false))
            return sqlSettingsFromConfig(*key);
        return SqlSettings();
    };
    // Through the window's seams, which the program entry and tests set.
    env.computerName = [this] { return seams().computerName(); };
    env.userName = [this] { return seams().userName(); };
    env.setSystemClock = [this](const QDateTime& to) { return seams().setSystemClock(to); };
    env.serverChosenByRootOnly = [this] { return seams().serverChosenByRootOnly(); };
    return std::make_unique<ProductionStation>(std::move(env));
}

bool TFormMain::Private::returnsFromProgramWindow()
{
    const bool returns = !shownBefore_ || otherWindowActivated_;
    shownBefore_ = true;
    otherWindowActivated_ = false;
    return returns;
}

DbOutcome<SqlConnection*> TFormMain::Private::productionDatabase()
{
    if (!station_)
        return DbStatus::failure(QStringLiteral("Рабочее место работает без БД производства"));
    return station_->database();
}

void TFormMain::Private::stopProgram(const QString& text)
{
    ending_ = true;
    presenter().warning(StoppedCaption, text);
    seams().endProgram();
}

std::function<QDateTime()> TFormMain::Private::machineClock() const
{
    return systemClock_ ? systemClock_ : seams().now;
}

void TFormMain::Private::IdentifyWorkstation()
{
    // One identification at a time; none once the program is ending.
    if (!station_ || identifying_ || ending_)
        return;
    identifying_ = true;
    const auto done = qScopeGuard([this] { identifying_ = false; });

    const StationIdentification found = station_->identify(machineClock());
    if (!found.logLine.isEmpty())
        appendLogLine(found.logLine);
    // The plant's port for the next connect; an open connection stays on its port.
    if (found.plantPort) {
        QStringList entries;
        for (int i = 0; i < toolBar().ComboPort->count(); ++i)
            entries.append(toolBar().ComboPort->itemText(i));
        toolBar().ComboPort->setCurrentIndex(plantPortIndex(entries, *found.plantPort));
        if (toolBar().ComboPort->currentIndex() >= 0 && !isConnected())
            ComboPortChange();
    }
    if (found.clock)
        followServerClock(*found.clock);
    if (!found.stopText.isEmpty())
        stopProgram(found.stopText);
}

bool TFormMain::Private::ensureWorkstationIdentified()
{
    const auto identified = [this] { return !ending_ && station_ && station_->identified(); };
    if (identified())
        return true;
    IdentifyWorkstation();
    return identified();
}

DbStatus TFormMain::Private::SyncClockFromServer()
{
    if (!station_)
        return DbStatus::failure(QStringLiteral("Рабочее место работает без БД производства"));
    const DbOutcome<ClockSync> synced = station_->syncClock(machineClock());
    if (!synced.ok())
        return synced.status();
    followServerClock(synced.value());
    return DbStatus::success();
}

void TFormMain::Private::followServerClock(const ClockSync& sync)
{
    // From the first sync on, the window's clock is the machine's plus the offset.
    if (!systemClock_) {
        systemClock_ = seams().now;
        seams().now = [this] { return systemClock_().addMSecs(station_->clockOffsetMs()); };
    }
    if (sync.machineClockOff && !statusPanels().StatusBarClock) {
        // Said once, and kept: the other panels of the status bar stay as they are.
        statusPanels().StatusBarClock = plainLabel(new QLabel(ClockNotSetText, statusPanels().StatusBar1));
        statusPanels().StatusBarClock->setObjectName(QStringLiteral("StatusBarClock"));
        statusPanels().StatusBarClock->setAccessibleName(QStringLiteral("Часы компьютера"));
        statusPanels().StatusBarClock->setToolTip(ClockNotSetDetail);
        statusPanels().StatusBar1->addPermanentWidget(statusPanels().StatusBarClock);
    }
}

void TFormMain::Private::databaseError(const QString& caption, const QString& whatToDo, const QString& engineText)
{
    appendLogLine(withPasswordsHidden(whatToDo + QLatin1Char(' ') + engineText));
    presenter().error(caption, databaseBoxText(whatToDo, engineText));
}

QString TFormMain::Private::databaseBoxText(const QString& whatToDo, const QString& engineText)
{
    return station_ ? station_->boxText(whatToDo, engineText) : ::databaseBoxText(whatToDo, engineText);
}
