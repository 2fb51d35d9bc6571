#pragma once
// Administration of the production database: creating the schema and loading the
// plant's reference rows from CSV files - workstations, operators, plants and the
// registered meter numbers. Used by the lentar-db command.
//
// CSV: one row per line, fields separated by ',' or ';' (the first line decides; the
// other one outside quotes refuses the file), fields may be double-quoted ("" for a
// quote). An optional first line naming the columns is checked against the kind of
// file and skipped; a header of another kind refuses the file, and so does a line
// with fewer or more columns than its kind has. Blank lines are skipped.
//   workstations: name
//   operators:    login[,operating]            operating 1 (default) or 0
//   plants:       computer name,port[,type_id[,plant name]]   type_id 3 by default
//   meters:       number,type_id               or  first-last,type_id  for a range
// Rows already in the database (same workstation name, login in the same state, plant
// of that workstation and type, meter number of that type) are left as they are, so a file
// can be loaded again after it grew. A file loads whole or not at all.
#include "records/db_outcome.h"
#include "records/sql_database.h"
#include <QString>
#include <QStringList>
#include <vector>

enum class AdminTable { Workstations, Operators, Plants, Meters };

struct CsvRow {
    int line = 0;  // 1-based line in the file
    QStringList fields;
};

// The rows of a CSV text; a failure names the line that cannot be read.
DbOutcome<std::vector<CsvRow>> parseCsv(const QString& text);

struct LoadResult {
    int added = 0;
    int present = 0;  // already in the database
};

// Loads the rows into `table` in one transaction. A failure (in Russian) names the
// line and what is wrong with it, or gives the database's message.
DbOutcome<LoadResult> loadRows(SqlConnection& db, AdminTable table, const std::vector<CsvRow>& rows);
