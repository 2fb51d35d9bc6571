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
// quoted texts, dollar-quoted bodies or comments); comments and blank statements dropped.
QStringList sqlScriptStatements(const QString& script);

// Creates every table of the production database on `connection`, in one transaction:
// on failure nothing of it stays (where the engine can roll back its DDL).
DbStatus createProductionSchema(SqlConnection& connection);

// The roles of the production database on PostgreSQL (schema/postgresql-roles.sql): the
// owner of the tables, lentar_owner, and lentar_workstation, which may only read the
// reference tables, record programmings and rejects and mark an operation unsuccessful.
QString productionRolesSql();

// Creates the two roles (when missing) and gives them the tables and their rights, in
// one transaction. PostgreSQL only: a failure says so for another dialect.
DbStatus createProductionRoles(SqlConnection& connection);
