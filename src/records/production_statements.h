#pragma once
// The statements of the production database, each under its own name and in the
// Transact-SQL text the plant's server runs; SqlStatement turns that text into the
// connection's dialect. Each function gives a fresh statement on `db` with its
// parameters declared and NULL.
#include "records/sql_database.h"

// Identification and the server clock.
SqlStatement QueryComputer(SqlConnection& db);      // :name
SqlStatement QueryPerson(SqlConnection& db);        // :login
SqlStatement QueryPlant(SqlConnection& db);         // :computer_id
SqlStatement QueryTime(SqlConnection& db);

// Number checks.
SqlStatement QueryCheckNumber(SqlConnection& db);   // :number, :type_id
SqlStatement QueryDoubleNumber(SqlConnection& db);  // :number

// The programming record.
SqlStatement QueryOperation(SqlConnection& db);     // :type_id, :electro_id, :plant_id, :person_id, :success
SqlStatement QueryIns(SqlConnection& db);           // the settings row, one parameter per column
SqlStatement QueryInsPlm(SqlConnection& db);        // the modem row
// Their parameters, declared and NULL, for filling before the statement is made.
DbParams queryInsParams();
DbParams queryInsPlmParams();

// Queries of the window.
SqlStatement QueryDelta(SqlConnection& db);         // :number, :type_id
SqlStatement QueryMaxSql(SqlConnection& db);        // :type_id
SqlStatement QueryMaxTarif(SqlConnection& db);
SqlStatement QueryMaxIndi(SqlConnection& db);
SqlStatement QueryOp(SqlConnection& db);            // :operation_id

// The reject window.
SqlStatement QuerySelect(SqlConnection& db);        // :electro_id
SqlStatement QueryFail(SqlConnection& db);          // :operation_id
SqlStatement QueryInsert(SqlConnection& db);        // :electro_id, :plant_id, :person_id
SqlStatement QuerySpoilage(SqlConnection& db);      // :electro_id, :person_id, :code, :operation_id
// The reject codes recorded so far with the number of their uses, most used first.
SqlStatement QueryUsedCodes(SqlConnection& db);
