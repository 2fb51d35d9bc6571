#pragma once
// The production schema shipped with the program (schema/postgresql.sql and
// schema/sqlite.sql, built into the program) and loading it into a database.
#include "records/db_outcome.h"
#include "records/sql_database.h"
#include <QString>
#include <QStringList>

// The script for an engine: PostgreSql or Sqlite. Transact-SQL has none (a SQL Server
// plant keeps its own database); empty then.
QString productionSchemaSql(SqlDialect dialect);

// The statements of a script, split at the semicolons that end them (not those inside
// quoted texts or comments); comments and blank statements dropped.
QStringList sqlScriptStatements(const QString& script);

// Creates every table of the production database on `connection`, in one transaction:
// on failure nothing of it stays (where the engine can roll back its DDL).
DbStatus createProductionSchema(SqlConnection& connection);
