#pragma once
// The production statements are written in Transact-SQL (getdate(), DATEDIFF(DAY, a, b)).
// translateSql() rewrites those two functions for the engine at hand and leaves
// everything else - table names, ":name" parameters, quoted texts - as it stands.
// SqlStatement applies it to every statement before preparing it, so the statement
// texts in the program are written once, in Transact-SQL.
//
// The statements' `electrometer` is not translated: the shipped schemas create a view
// `electrometer` over the meter table `duzezerezudu`, so every statement also runs
// unchanged on a server whose database was built by other means.
#include <QString>
#include <optional>

enum class SqlDialect {
    TransactSql,  // SQL Server (through QODBC): statements go through as written
    PostgreSql,   // QPSQL: getdate() -> LOCALTIMESTAMP, DATEDIFF(DAY,a,b) -> date difference,
                  // a 0 or 1 written into a column quoted (it may be boolean there)
    Sqlite,       // QSQLITE: local time as ISO text, DATEDIFF(DAY,a,b) via julianday()
};

// The dialect a driver speaks unless the configuration says otherwise:
// QPSQL -> PostgreSql, QSQLITE -> Sqlite, anything else (QODBC) -> TransactSql.
SqlDialect dialectForDriver(const QString& driver);

// A character that may stand in an SQL name or a named parameter: letter, digit or "_".
bool isSqlIdentifierChar(QChar c);

// "TransactSql", "PostgreSql", "Sqlite" in any letter case; nothing for another text.
std::optional<SqlDialect> parseSqlDialect(const QString& text);
QString sqlDialectName(SqlDialect dialect);

// The statement for `dialect`. DATEDIFF with a unit other than DAY is left as written
// (the engine then reports it), as is anything inside quotes.
QString translateSql(const QString& tsql, SqlDialect dialect);

// The insert with a clause that makes it return the new row's `idColumn` as a one-row,
// one-column result: "RETURNING" for PostgreSQL and SQLite; for Transact-SQL a batch
// that puts "OUTPUT INSERTED.<id> INTO" a table variable (placed before VALUES or
// SELECT) and selects it, which works on a table with triggers too. Empty when `idColumn` is not a plain
// identifier or the Transact-SQL insert has no VALUES/SELECT part to put it before.
QString insertReturningIdSql(const QString& insert, const QString& idColumn, SqlDialect dialect);
