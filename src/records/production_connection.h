#pragma once
// A production-database connection lost under the program (server restarted, network
// cut, the session ended by the administrator) fails the next statement sent on it.
// Every operation of the production database therefore starts with
// reconnectIfLost: a connection that no longer answers is opened again, once, before
// the operation's first statement, so the operator never sees a stale "connection
// closed" for a write made after the server is back.
#include "records/sql_database.h"
#include <functional>

// Opens the connection, or opens it again when it no longer answers; the failure to
// (re)open it otherwise.
DbStatus reconnectIfLost(SqlConnection& db);

// Runs `work` inside one transaction: commits when it succeeds, rolls back on any
// failure, so nothing of it stays. Work spoiled by a statement whose plan went stale
// (isStalePreparedStatement) runs once more with every statement prepared anew.
DbStatus inTransaction(SqlConnection& db, const std::function<DbStatus()>& work);
