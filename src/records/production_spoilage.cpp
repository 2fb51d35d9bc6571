/*
 * Records a rejected meter in the production database. rejectCode trims what the operator typed.
 * storeReject ties a spoilage row to a programming operation of the server's current day inside
 * one transaction. usedRejectCodes lists codes already on record.
 */
#include "records/production_spoilage.h"
#include "records/production_connection.h"
#include "records/production_statements.h"

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

// Trims only the ends: blanks, Unicode spaces and control characters go while inner ones stay, so
// " \t12A\r\n" becomes "12A" and text made only of blanks becomes empty.
QString rejectCode(const QString& typed)
{
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && isBlankOrControl(typed.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(typed.at(end - 1)))
        --end;
    return typed.mid(begin, end - begin);
}

DbOutcome<qint64> storeReject(SqlConnection& db, const RejectRecord& reject)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    qint64 operationId = 0;
    const DbStatus done = inTransaction(db, [&]() -> DbStatus {
        // The meter's newest programming of the server's current day, if any.
        SqlStatement today = QuerySelect(db);
        today.setParam(QStringLiteral("electro_id"), reject.electroId);
        if (DbStatus opened = today.open(); !opened.ok())
            return opened;
        // 0 when the meter has no programming today.
        operationId = today.field(0).asInteger();

        // An existing programming of today has QueryFail run on it; otherwise a new unsuccessful
        // one is inserted, so the spoilage row gets an operation id either way.
        if (operationId != 0) {
            SqlStatement fail = QueryFail(db);
            fail.setParam(QStringLiteral("operation_id"), operationId);
            if (DbStatus status = fail.execute(); !status.ok())
                return status;
        } else {
            // An unsuccessful programming of today; its id is the one the server gave it.
            SqlStatement insert = QueryInsert(db);
            insert.setParam(QStringLiteral("electro_id"), reject.electroId);
            insert.setParam(QStringLiteral("plant_id"), reject.plantId);
            insert.setParam(QStringLiteral("person_id"), reject.personId);
            const DbOutcome<qint64> inserted = insert.insertReturningId(QStringLiteral("operation_id"));
            if (!inserted.ok())
                return inserted.status();
            operationId = inserted.value();
        }

        SqlStatement spoilage = QuerySpoilage(db);
        spoilage.setParam(QStringLiteral("electro_id"), reject.electroId);
        spoilage.setParam(QStringLiteral("person_id"), reject.personId);
        // The code is trimmed here, so callers may pass the raw typed text.
        spoilage.setParam(QStringLiteral("code"), rejectCode(reject.code));
        spoilage.setParam(QStringLiteral("operation_id"), operationId);
        return spoilage.execute();
    });
    if (!done.ok())
        return done;
    return operationId;
}

DbOutcome<QStringList> usedRejectCodes(SqlConnection& db, int limit)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    SqlStatement used = QueryUsedCodes(db);
    if (DbStatus opened = used.open(); !opened.ok())
        return opened;
    QStringList codes;
    // Empty codes are skipped and do not count toward limit: with limit 2 and rows A, empty, B, C,
    // the list is A, B.
    for (int row = 0; row < used.recordCount() && codes.size() < limit; ++row) {
        const QString code = used.rows().field(row, 0).asText();
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}
