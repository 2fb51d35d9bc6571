/*
 * Holds the production-mode workstation's connection, its identifiers and the clock offset it
 * keeps against the server. database() opens the connection on first use, and every other method
 * reaches the server through it. identify() fills ids_ one step at a time and stops at the first
 * unknown; only then does it call syncClock(), which stores clockOffsetMs_. boxText() reads the
 * connection's state to tell a failed statement from a connection that never opened.
 */
#include "records/production_station.h"
#include "records/hidden_passwords.h"
#include "records/production_identity.h"
#include "records/server_message.h"

namespace {

// Closer than this, the workstation's clock counts as the server's: a time service
// keeps it within milliseconds.
constexpr qint64 ClockAgreesWithinMs = 1000;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString databaseBoxText(const QString& whatToDo, const QString& engineText)
{
    // The server's text is shortened for the operator by serverMessageForBox and follows whatToDo
    // on its own line.
    return whatToDo + QStringLiteral("\nСообщение сервера: ") + serverMessageForBox(engineText);
}

ProductionStation::ProductionStation(StationEnvironment environment) : env_(std::move(environment)) {}

ProductionStation::~ProductionStation() = default;

DbOutcome<SqlConnection*> ProductionStation::database()
{
    // Once made, the connection is kept and reused by every later call.
    if (connection_)
        return connection_.get();
    const DbOutcome<SqlSettings> settings = env_.settings();
    // On failure connection_ stays empty, so the next call reads the settings again.
    if (!settings.ok())
        return settings.status();
    connection_ = std::make_unique<SqlConnection>(settings.value());
    return connection_.get();
}

StationIdentification ProductionStation::identify(const std::function<QDateTime()>& machineClock)
{
    StationIdentification out;
    const QString computer = env_.computerName();
    const QString login = env_.userName();
    // Starts as a failure with empty text, which one of the two branches below always replaces.
    DbOutcome<WorkstationIdentity> found = DbStatus::failure(QString());
    if (const DbOutcome<SqlConnection*> db = database(); db.ok())
        found = identifyWorkstation(*db.value(), computer, login);
    else
        found = db.status();
    // Without the database nothing the operator does could be recorded.
    if (!found.ok()) {
        out.logLine = QStringLiteral("Рабочее место не опознано, ошибка БД: ") + found.error();
        out.stopText = boxText(QStringLiteral("Рабочее место не опознано: запрос к БД не выполнен. Проверьте "
                                              "сервер БД, затем запустите программу снова."),
                               found.error());
        return out;
    }

    // 1-2.
    ids_.ComputerId = found->ComputerId;
    if (ids_.ComputerId == 0) {
        out.stopText = QStringLiteral("Компьютер ") + quoted(computer) + QStringLiteral(" не описан в БД.");
        return out;
    }
    // 3-4.
    ids_.PersonId = found->PersonId;
    if (ids_.PersonId == 0) {
        out.stopText = QStringLiteral("Пользователь ") + quoted(login) + QStringLiteral(" не описан в БД.");
        return out;
    }
    // 5. The plant's port for the next connect.
    ids_.PlantId = found->PlantId;
    // The port is taken before PlantId is checked, so a plant that is not known still returns its
    // port along with the stop text.
    out.plantPort = found->port;
    // 6.
    if (ids_.PlantId == 0) {
        out.stopText = QStringLiteral("Установка не описана в БД.");
        return out;
    }
    // 7.
    const DbOutcome<ClockSync> synced = syncClock(machineClock);
    if (!synced.ok()) {
        out.stopText = QStringLiteral("Время сервера БД не получено: %1\nПроверьте сервер БД, затем запустите "
                                      "программу снова.")
                           .arg(synced.error());
        return out;
    }
    // The clock is returned only when the time was obtained. An empty stopText tells the caller
    // identification succeeded.
    out.clock = synced.value();
    return out;
}

DbOutcome<ClockSync> ProductionStation::syncClock(const std::function<QDateTime()>& machineClock)
{
    const DbOutcome<SqlConnection*> db = database();
    if (!db.ok())
        return db.status();
    const DbOutcome<QDateTime> server = serverTime(*db.value());
    if (!server.ok())
        return server.status();
    ClockSync sync;
    // setSystemClock is called only for a root-chosen server. If it refuses, the offset branch
    // runs instead, as it does for any other server.
    if (env_.serverChosenByRootOnly() && env_.setSystemClock(server.value())) {
        clockOffsetMs_ = 0;
    } else {
        // Example: machine 12:00:00.000, server 12:00:01.500 gives +1500 ms, which is at least
        // 1000, so the clock counts as off; -999 ms would not.
        clockOffsetMs_ = machineClock().msecsTo(server.value());
        sync.machineClockOff = qAbs(clockOffsetMs_) >= ClockAgreesWithinMs;
    }
    sync.offsetMs = clockOffsetMs_;
    return sync;
}

QString ProductionStation::boxText(const QString& whatToDo, const QString& engineText) const
{
    // No connection yet, or an open one, means the failure came from a statement, so the short
    // text is used.
    if (!connection_ || connection_->isOpen())
        return databaseBoxText(whatToDo, engineText);
    // The connection itself could not be opened.
    const QString server = serverMessageForBox(engineText);
    const SqlSettings& tried = connection_->settings();
    // An empty host reads as the local server. The port is named only when it is positive.
    QString where = tried.host.isEmpty() ? QStringLiteral("локальном сервере") : QStringLiteral("сервере ") + tried.host;
    if (tried.port > 0)
        where += QStringLiteral(", порт %1").arg(tried.port);
    return QStringLiteral("Программа работает в режиме БД производства и без этой БД работать не может. "
                          "Не удалось подключиться к БД %1 на %2 (драйвер %3): %4\n"
                          "Подключение задается в группе [Database] файла настроек %5.")
        .arg(quoted(withPasswordsHidden(tried.name)), where, tried.driver, server, env_.configFile);
}
