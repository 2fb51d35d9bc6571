// The production database in the window: the connection from [Database], workstation
// identification at activation, the server clock, the boxes of database failures, and
// the queries behind the number field and "+" (recording itself: ProductionRecorder).
#include "app/formmain.h"
#include "app/machine_clock.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "records/hidden_passwords.h"
#include "records/production_identity.h"
#include "records/production_queries.h"
#include "records/server_message.h"
#include "records/sql_config.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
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
// Closer than this, the workstation's clock counts as the server's: a time service
// keeps it within milliseconds.
constexpr qint64 ClockAgreesWithinMs = 1000;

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

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

void TFormMain::WireDatabase()
{
    seams().computerName = hostName;
    seams().userName = loginName;
    seams().serverChosenByRootOnly = [this] { return onlyRootChoosesTheServer(config().fileName()); };
    seams().endProgram = [this] {
        hide();
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };

    seams().lastProgrammingQuery = [this](int number, int typeId) {
        const DbOutcome<SqlConnection*> db = productionDatabase();
        if (!db.ok())
            throw std::runtime_error(db.error().toStdString());
        const DbOutcome<QDateTime> last = lastProgrammingTime(*db.value(), number, typeId);
        if (!last.ok())
            throw std::runtime_error(last.error().toStdString());
        return last.value();
    };
    seams().queryMaxSql = [this](int typeId) -> DbOutcome<DbRows> {
        const DbOutcome<SqlConnection*> db = productionDatabase();
        if (!db.ok())
            return db.status();
        return smallestUnprogrammedNumber(*db.value(), typeId);
    };
    seams().syncClockFromServer = [this] {
        // Nothing is programmed for a workstation the database does not know: the write
        // could not be recorded. Identification syncs the clock itself.
        if (production().ComputerId == 0 || production().PersonId == 0 || production().PlantId == 0) {
            if (!ensureWorkstationIdentified())
                throw std::runtime_error("Рабочее место не опознано, запись не начата");
            return;
        }
        if (const DbStatus synced = SyncClockFromServer(); !synced.ok())
            throw std::runtime_error(
                QStringLiteral("Время сервера БД не получено, запись не начата: %1").arg(synced.error()).toStdString());
    };

    // Which window the operator was in before the main window became active again: a
    // window of the program counts, another application does not. Message boxes are
    // part of the action that showed them.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        QWidget* active = QApplication::activeWindow();
        if (focus && active && active != this && !qobject_cast<QMessageBox*>(active)
            && active->windowType() != Qt::Popup && active->windowType() != Qt::ToolTip)
            otherWindowActivated_ = true;
    });
}

bool TFormMain::returnsFromProgramWindow()
{
    const bool returns = !shownBefore_ || otherWindowActivated_;
    shownBefore_ = true;
    otherWindowActivated_ = false;
    return returns;
}

DbOutcome<SqlConnection*> TFormMain::productionDatabase()
{
    if (production().Database1)
        return production().Database1.get();
    SqlSettings settings;
    if (const std::unique_ptr<QSettings> key = config().open(false)) {
        DbOutcome<SqlSettings> configured = sqlSettingsFromConfig(*key);
        if (!configured.ok())
            return configured.status();
        settings = configured.value();
    }
    production().Database1 = std::make_unique<SqlConnection>(settings);
    return production().Database1.get();
}

void TFormMain::stopProgram(const QString& text)
{
    ending_ = true;
    presenter().warning(StoppedCaption, text);
    seams().endProgram();
}

void TFormMain::IdentifyWorkstation()
{
    // One identification at a time; none once the program is ending.
    if (identifying_ || ending_)
        return;
    identifying_ = true;
    const auto done = qScopeGuard([this] { identifying_ = false; });

    const QString computer = seams().computerName();
    const QString login = seams().userName();
    DbOutcome<WorkstationIdentity> found = DbStatus::failure(QString());
    if (const DbOutcome<SqlConnection*> db = productionDatabase(); db.ok())
        found = identifyWorkstation(*db.value(), computer, login);
    else
        found = db.status();
    // Without the database nothing the operator does could be recorded.
    if (!found.ok()) {
        appendLogLine(QStringLiteral("Рабочее место не опознано, ошибка БД: ") + found.error());
        stopProgram(databaseBoxText(QStringLiteral("Рабочее место не опознано: запрос к БД не выполнен. Проверьте "
                                                       "сервер БД, затем запустите программу снова."),
                                        found.error()));
        return;
    }

    // 1-2.
    production().ComputerId = found->ComputerId;
    if (production().ComputerId == 0) {
        stopProgram(QStringLiteral("Компьютер ") + quoted(computer) + QStringLiteral(" не описан в БД."));
        return;
    }
    // 3-4.
    production().PersonId = found->PersonId;
    if (production().PersonId == 0) {
        stopProgram(QStringLiteral("Пользователь ") + quoted(login) + QStringLiteral(" не описан в БД."));
        return;
    }
    // 5. The plant's port for the next connect; an open connection stays on its port.
    production().PlantId = found->PlantId;
    QStringList entries;
    for (int i = 0; i < toolBar().ComboPort->count(); ++i)
        entries.append(toolBar().ComboPort->itemText(i));
    toolBar().ComboPort->setCurrentIndex(plantPortIndex(entries, found->port));
    if (toolBar().ComboPort->currentIndex() >= 0 && !isConnected())
        ComboPortChange();
    // 6.
    if (production().PlantId == 0) {
        stopProgram(QStringLiteral("Установка не описана в БД."));
        return;
    }
    // 7.
    if (const DbStatus synced = SyncClockFromServer(); !synced.ok())
        stopProgram(QStringLiteral("Время сервера БД не получено: %1\nПроверьте сервер БД, затем запустите "
                                   "программу снова.")
                        .arg(synced.error()));
}

bool TFormMain::ensureWorkstationIdentified()
{
    const auto identified = [this] { return !ending_ && production().ComputerId != 0 && production().PersonId != 0 && production().PlantId != 0; };
    if (identified())
        return true;
    IdentifyWorkstation();
    return identified();
}

DbStatus TFormMain::SyncClockFromServer()
{
    const DbOutcome<SqlConnection*> db = productionDatabase();
    if (!db.ok())
        return db.status();
    const DbOutcome<QDateTime> server = serverTime(*db.value());
    if (!server.ok())
        return server.status();

    // From the first sync on, the window's clock is the machine's plus the offset.
    if (!systemClock_) {
        systemClock_ = seams().now;
        seams().now = [this] { return systemClock_().addMSecs(serverClockOffsetMs_); };
    }
    // The machine's clock is set only to the time of a server no one but root can have
    // chosen; otherwise the window keeps the server's offset for itself.
    if (seams().serverChosenByRootOnly() && seams().setSystemClock(server.value())) {
        serverClockOffsetMs_ = 0;
    } else {
        serverClockOffsetMs_ = systemClock_().msecsTo(server.value());
        if (!statusPanels().StatusBarClock && qAbs(serverClockOffsetMs_) >= ClockAgreesWithinMs) {
            // Said once, and kept: the other panels of the status bar stay as they are.
            statusPanels().StatusBarClock = plainLabel(new QLabel(ClockNotSetText, statusPanels().StatusBar1));
            statusPanels().StatusBarClock->setObjectName(QStringLiteral("StatusBarClock"));
            statusPanels().StatusBarClock->setAccessibleName(QStringLiteral("Часы компьютера"));
            statusPanels().StatusBarClock->setToolTip(ClockNotSetDetail);
            statusPanels().StatusBar1->addPermanentWidget(statusPanels().StatusBarClock);
        }
    }
    return DbStatus::success();
}

void TFormMain::databaseError(const QString& caption, const QString& whatToDo, const QString& engineText)
{
    appendLogLine(withPasswordsHidden(whatToDo + QLatin1Char(' ') + engineText));
    presenter().error(caption, databaseBoxText(whatToDo, engineText));
}

QString TFormMain::databaseBoxText(const QString& whatToDo, const QString& engineText)
{
    const QString server = serverMessageForBox(engineText);
    if (!production().Database1 || production().Database1->isOpen())
        return whatToDo + QStringLiteral("\nСообщение сервера: ") + server;
    // The connection itself could not be opened.
    const SqlSettings& tried = production().Database1->settings();
    QString where = tried.host.isEmpty() ? QStringLiteral("локальном сервере") : QStringLiteral("сервере ") + tried.host;
    if (tried.port > 0)
        where += QStringLiteral(", порт %1").arg(tried.port);
    return QStringLiteral("Программа работает в режиме БД производства и без этой БД работать не может. "
                          "Не удалось подключиться к БД %1 на %2 (драйвер %3): %4\n"
                          "Подключение задается в группе [Database] файла настроек %5.")
        .arg(quoted(withPasswordsHidden(tried.name)), where, tried.driver, server, config().fileName());
}
