#include "records/production_connection.h"

DbStatus reconnectIfLost(SqlConnection& db)
{
    if (db.isOpen()) {
        SqlStatement probe(db, QStringLiteral("probe"), QStringLiteral("SELECT 1"));
        if (probe.open().ok())
            return DbStatus::success();
        db.close();
    }
    return db.open();
}

DbStatus inTransaction(SqlConnection& db, const std::function<DbStatus()>& work)
{
    for (int attempt = 0;; ++attempt) {
        if (DbStatus begun = db.beginTransaction(); !begun.ok())
            return begun;
        DbStatus done = work();
        if (done.ok())
            break;
        db.rollback();  // a connection that broke meanwhile has rolled back on the server
        // A statement whose plan went stale under a schema change spoiled the
        // transaction: the work runs once more with every statement prepared anew.
        if (attempt > 0 || !isStalePreparedStatement(done))
            return done;
        db.forgetPrepared();
    }
    if (DbStatus committed = db.commit(); !committed.ok()) {
        db.rollback();
        return committed;
    }
    return DbStatus::success();
}
