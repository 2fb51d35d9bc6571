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
    if (DbStatus begun = db.beginTransaction(); !begun.ok())
        return begun;
    if (DbStatus done = work(); !done.ok()) {
        db.rollback();  // a connection that broke meanwhile has rolled back on the server
        return done;
    }
    if (DbStatus committed = db.commit(); !committed.ok()) {
        db.rollback();
        return committed;
    }
    return DbStatus::success();
}
