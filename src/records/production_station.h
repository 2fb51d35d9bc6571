#pragma once
// The workstation in production-database mode: the connection to the plant's database
// (made on first use), who works here (the computer, the operator and the programming
// plant, found by the computer's name and the login) and the server's clock, which the
// workstation follows. It shows nothing: what the operator must be told comes back as
// values, and the window shows them.
#include "records/db_outcome.h"
#include "records/sql_database.h"
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the station needs from the machine and the configuration: the program entry
// gives the real ones, tests their own.
struct StationEnvironment {
    // The settings of the configuration group [Database]; a failure when the group
    // cannot be used.
    std::function<DbOutcome<SqlSettings>()> settings = [] { return DbOutcome<SqlSettings>(SqlSettings()); };
    // Where those settings are kept, for the boxes that name it.
    QString configFile;
    // The names the workstation and the operator are known by in the database.
    std::function<QString()> computerName = [] { return QString(); };
    std::function<QString()> userName = [] { return QString(); };
    // Sets the machine's clock; false when the system refuses.
    std::function<bool(const QDateTime&)> setSystemClock = [](const QDateTime&) { return false; };
    // Whether no one but root can have chosen the database server, and with it the
    // time: only then is the machine's clock set.
    std::function<bool()> serverChosenByRootOnly = [] { return false; };
};

// Who works here, as the database knows them; 0 while not known.
struct WorkstationIds {
    qint64 ComputerId = 0;
    qint64 PersonId = 0;
    qint64 PlantId = 0;
};

// The server's time taken over by the workstation.
struct ClockSync {
    qint64 offsetMs = 0;          // the server's clock ahead of the machine's (0 once the machine's was set)
    bool machineClockOff = false;  // the machine's clock was not set and is off the server's by a second or more
};

// What an identification found, in the order the operator learns it.
struct StationIdentification {
    QString logLine;                   // a terminal log line, when the database could not be asked
    std::optional<QString> plantPort;  // the plant's port, once the computer and operator are known
    std::optional<ClockSync> clock;    // the server's time, once the plant is known
    QString stopText;                  // the box the program stops with; empty: identified
};

class ProductionStation {
public:
    explicit ProductionStation(StationEnvironment environment);
    ~ProductionStation();

    // The connection, made on first use; a failure when [Database] cannot be used.
    DbOutcome<SqlConnection*> database();
    // Identifies the workstation, operator and plant, then takes the server's time;
    // `machineClock` is the machine's clock the offset is kept against.
    StationIdentification identify(const std::function<QDateTime()>& machineClock);
    bool identified() const { return ids_.ComputerId != 0 && ids_.PersonId != 0 && ids_.PlantId != 0; }
    WorkstationIds& ids() { return ids_; }
    const WorkstationIds& ids() const { return ids_; }

    // The server's time onto the workstation: the machine's clock is set only to the
    // time of a server no one but root can have chosen; otherwise the offset is kept.
    DbOutcome<ClockSync> syncClock(const std::function<QDateTime()>& machineClock);
    qint64 clockOffsetMs() const { return clockOffsetMs_; }

    // The text of a database box: `whatToDo` and the server's message; when the
    // connection itself could not be opened, that this mode needs its database, which
    // server and database were tried, the system's reason and where their settings are.
    QString boxText(const QString& whatToDo, const QString& engineText) const;

private:
    StationEnvironment env_;
    std::unique_ptr<SqlConnection> connection_;
    WorkstationIds ids_;
    qint64 clockOffsetMs_ = 0;
};

// A database box's text without a production connection: what to do and the server's message.
QString databaseBoxText(const QString& whatToDo, const QString& engineText);
