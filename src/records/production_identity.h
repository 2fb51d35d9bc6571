#pragma once
// Who and where: the workstation, the logged-in operator and the programming plant
// attached to the workstation, as the production database knows them; and the
// server's clock, which the workstation follows.
#include "records/db_outcome.h"
#include "records/sql_database.h"
#include <QDateTime>
#include <QString>
#include <QStringList>

struct WorkstationIdentity {
    qint64 ComputerId = 0;  // 0: the computer name is not in `computer`
    qint64 PersonId = 0;    // 0: no active operator with this login
    qint64 PlantId = 0;     // 0: no programming plant (type 3) for this computer
    QString port;           // the plant's `port`: the number of the meter's serial port
};

// Looks the three up in turn and stops at the first one missing, whose id stays 0 (as
// do the ones after it). Names are compared whole, whatever their length.
DbOutcome<WorkstationIdentity> identifyWorkstation(SqlConnection& db, const QString& computerName,
                                                   const QString& login);

// The entry of a port list ("COM1", "COM3", ...) that is "Com" followed by the plant's
// port, letter case aside; -1 when there is none.
int plantPortIndex(const QStringList& entries, const QString& port);

// QueryTime: the server's current local date and time.
DbOutcome<QDateTime> serverTime(SqlConnection& db);
