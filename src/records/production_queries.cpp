/*
 * Reads from the production database what the window shows before a write. Each function
 * reconnects when the link was lost, binds its parameters to a prepared statement, opens it and
 * hands back the first field or the rows. A failure at any step comes back as the outcome's status
 * instead of a value. restoreLastSettingsSql makes two passes of one shape: a query names the
 * newest operation with a schedule, then the newest with a display set, 0 meaning none, and
 * settingsRow fetches that operation's settings row.
 */
#include "records/production_queries.h"
#include "records/production_connection.h"
#include "records/production_statements.h"

DbOutcome<QDateTime> lastProgrammingTime(SqlConnection& db, qint64 number, int typeId)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    SqlStatement delta = QueryDelta(db);
    delta.setParam(QStringLiteral("number"), number);
    delta.setParam(QStringLiteral("type_id"), typeId);
    if (DbStatus opened = delta.open(); !opened.ok())
        return opened;
    return delta.field(0).asDateTime();
}

DbOutcome<DbRows> smallestUnprogrammedNumber(SqlConnection& db, int typeId)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    SqlStatement smallest = QueryMaxSql(db);
    smallest.setParam(QStringLiteral("type_id"), typeId);
    if (DbStatus opened = smallest.open(); !opened.ok())
        return opened;
    return smallest.rows();
}

namespace {

// Takes the statement by value, so callers can pass a freshly made query. Its first field is an
// operation id, and the caller treats 0 as none.
DbOutcome<qint64> newestOperation(SqlStatement query)
{
    if (DbStatus opened = query.open(); !opened.ok())
        return opened;
    return query.field(0).asInteger();
}

DbOutcome<DbRows> settingsRow(SqlConnection& db, qint64 operationId)
{
    SqlStatement op = QueryOp(db);
    op.setParam(QStringLiteral("operation_id"), operationId);
    if (DbStatus opened = op.open(); !opened.ok())
        return opened;
    return op.rows();
}

} // namespace

DbOutcome<RestoredSettings> restoreLastSettingsSql(SqlConnection& db)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    RestoredSettings restored;  // one-tariff operation ticked

    const DbOutcome<qint64> withSchedule = newestOperation(QueryMaxTarif(db));
    if (!withSchedule.ok())
        return withSchedule.status();
    if (withSchedule.value() != 0) {
        const DbOutcome<DbRows> row = settingsRow(db, withSchedule.value());
        if (!row.ok())
            return row.status();
        // A one-tariff write stores zone_0 as 0, so only a nonzero zone_0 turns the restored
        // schedule into a multi-zone one; otherwise the one-tariff default stays.
        if (row->first(QStringLiteral("zone_0")).asInteger() != 0) {
            restored.oneTariff = false;
            for (int zone = 0; zone < 6; ++zone) {
                // A zone the row leaves empty keeps what the editor shows.
                const DbField tariff = row->first(QStringLiteral("zone_%1").arg(zone));
                if (!tariff.isNull())
                    restored.zoneTariffs[std::size_t(zone)] = QString::number(tariff.asInteger());
                const QTime start = row->first(QStringLiteral("time_%1").arg(zone)).asTime();
                if (start.isValid())
                    restored.zoneTimes[std::size_t(zone)] = start;
            }
        }
    }

    const DbOutcome<qint64> withDisplay = newestOperation(QueryMaxIndi(db));
    if (!withDisplay.ok())
        return withDisplay.status();
    if (withDisplay.value() != 0) {
        const DbOutcome<DbRows> row = settingsRow(db, withDisplay.value());
        if (!row.ok())
            return row.status();
        const qint64 mask = row->first(QStringLiteral("indicator")).asInteger();
        // The indicator column is a bit mask with bit 0 for the first entry: a mask of 5 restores
        // {true, false, true, false}.
        restored.displaySet = std::array<bool, 4>{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
    }
    return restored;
}
