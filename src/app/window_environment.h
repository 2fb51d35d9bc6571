#pragma once
// What the program entry and tests give the main window besides its configuration and
// working directory: where its serial ports come from, and what it asks of the machine
// and of the production database. A function left empty takes the window's own: the
// system's beep and clock, the host and login names, the station's queries, ending the
// program. Setting the machine's clock is refused unless the program entry gives the
// real setter, so that no test can ever change the machine's clock.
#include "records/db_outcome.h"
#include "records/db_rows.h"
#include <QDateTime>
#include <QString>
#include <functional>

// Where the serial ports of the machine come from; tests give a tree of their own so
// that nothing depends on, or touches, the machine's ports.
struct PortSource {
    QString sysClassTty = QStringLiteral("/sys/class/tty");
    // The device tried for port n (1..8) when the machine lists no port at all.
    std::function<QString(int n)> probeDevice = [](int n) { return QStringLiteral("/dev/ttyS%1").arg(n - 1); };
};

struct WindowEnvironment {
    PortSource ports{};
    // The system's default beep; tests count calls instead.
    std::function<void()> beep{};
    // The workstation clock as the pickers' tick reads it; with the production database
    // it follows the server's from the first sync on.
    std::function<QDateTime()> now{};
    // Sets the machine's clock; false when the system refuses.
    std::function<bool(const QDateTime&)> setSystemClock = [](const QDateTime&) { return false; };
    // Whether no one but root can have chosen the database server, and with it the time:
    // only then is the machine's clock set (onlyRootChoosesTheServer on the
    // configuration file).
    std::function<bool()> serverChosenByRootOnly{};
    // Ends the program at once after a failed identification, without the closing steps.
    std::function<void()> endProgram{};
    // The names the workstation and the operator are known by in the database.
    std::function<QString()> computerName{};
    std::function<QString()> userName{};
    // The last-programming query, run with the production database when a number reply
    // changes the shown number: the date-time of the meter's last recorded programming,
    // null when there is none. May throw when the database fails.
    std::function<QDateTime(int number, int typeId)> lastProgrammingQuery{};
    // Before a settings write with the production database: the workstation clock from
    // the server; throws on failure, and then nothing is queued.
    std::function<void()> syncClockFromServer{};
    // The smallest unprogrammed number of `type_id` ("+"): one row, or no row.
    std::function<DbOutcome<DbRows>(int typeId)> queryMaxSql{};
};
