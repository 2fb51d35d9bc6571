#pragma once
// The production database's answers to the window: the date of a meter's last
// programming, the next unprogrammed number of a type, and the last schedule and
// display set written anywhere in the plant.
#include "records/db_outcome.h"
#include "records/db_rows.h"
#include "records/local_log.h"
#include "records/sql_database.h"
#include <QDateTime>

// QueryDelta: the newest `date_time` recorded for the meter with this number and type;
// null when none is (a write without the clock records none).
DbOutcome<QDateTime> lastProgrammingTime(SqlConnection& db, qint64 number, int typeId);

// QueryMaxSql: one row holding the smallest number of this type that has no
// programming operation yet (NULL when every one has).
DbOutcome<DbRows> smallestUnprogrammedNumber(SqlConnection& db, int typeId);

// The database branch of RestoreLastSettings: the schedule of the newest settings row
// that has one, and the display set of the newest that has one. The password is not
// restored. An empty optional leaves that control as it is.
DbOutcome<RestoredSettings> restoreLastSettingsSql(SqlConnection& db);
