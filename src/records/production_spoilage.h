#pragma once
// Recording a meter as a reject: its programming operation of the server's current day
// is marked unsuccessful (or an unsuccessful one is created) and a reject row with the
// operator's code points to it.
#include "records/db_outcome.h"
#include "records/sql_database.h"
#include <QString>
#include <QStringList>

// The code as it is stored: without leading and trailing blanks and control characters.
QString rejectCode(const QString& typed);

struct RejectRecord {
    qint64 electroId = 0;  // the meter
    qint64 plantId = 0;    // PlantId, for an operation created here
    qint64 personId = 0;   // PersonId
    QString code;          // as typed
};

// The whole store in one transaction: on any failure nothing of it stays. Gives the
// operation the reject row points to.
DbOutcome<qint64> storeReject(SqlConnection& db, const RejectRecord& reject);

// The reject codes recorded before, most used first (ties in code order), at most `limit`.
DbOutcome<QStringList> usedRejectCodes(SqlConnection& db, int limit = 100);
