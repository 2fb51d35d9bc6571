#pragma once
// The production database's connection from the configuration group [Database]:
//   Driver   Qt SQL driver: QPSQL (default), QSQLITE or QODBC
//   Host     server host or, for PostgreSQL, a Unix socket directory
//   Port     server port
//   Name     database name (default "duzezerezudu"); for SQLite the file; for ODBC a
//            DSN or a whole connection string ("DRIVER={...};SERVER=...;DATABASE=...")
//   User, Password
//   Options  the driver's connect options (QSqlDatabase::setConnectOptions)
//   Dialect  TransactSql, PostgreSql or Sqlite; default from the driver (QPSQL ->
//            PostgreSql, QSQLITE -> Sqlite, QODBC -> TransactSql)
// Empty fields are not passed to the driver, so for PostgreSQL the libpq environment
// (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGSERVICE ...) and ~/.pgpass fill them in. The
// password is never part of any message.
#include "records/db_outcome.h"
#include "records/sql_database.h"
#include <QSettings>

// The settings of [Database]; a failure (in Russian, for the operator) names a Port or
// Dialect value that cannot be used. A missing group gives the defaults.
DbOutcome<SqlSettings> sqlSettingsFromConfig(QSettings& config);
