// Translation of the Transact-SQL statements per dialect: the two server functions are
// rewritten, everything else (parameters, quoted texts, table names) is left alone.
#include "records/sql_dialect.h"
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* tsql;
    const char* postgres;
    const char* sqlite;
};

const Case Cases[] = {
    {"SELECT getdate()", "SELECT LOCALTIMESTAMP", "SELECT strftime('%Y-%m-%dT%H:%M:%f','now','localtime')"},
    {"SELECT GetDate ( )", "SELECT LOCALTIMESTAMP", "SELECT strftime('%Y-%m-%dT%H:%M:%f','now','localtime')"},
    {"AND DATEDIFF(DAY,date_operation,getdate()) = 0",
     "AND (CAST(LOCALTIMESTAMP AS date) - CAST(date_operation AS date)) = 0",
     "AND CAST(julianday(date(strftime('%Y-%m-%dT%H:%M:%f','now','localtime'))) - julianday(date(date_operation)) AS "
     "INTEGER) = 0"},
    {"datediff(dd, :a, :b)", "(CAST(:b AS date) - CAST(:a AS date))",
     "CAST(julianday(date(:b)) - julianday(date(:a)) AS INTEGER)"},
    // Nested calls and a comma inside a quoted argument.
    {"DATEDIFF(DAY, COALESCE(x, ','), f(y, z))", "(CAST(f(y, z) AS date) - CAST(COALESCE(x, ',') AS date))",
     "CAST(julianday(date(f(y, z))) - julianday(date(COALESCE(x, ','))) AS INTEGER)"},
    // Other units are not translated; the engine reports them.
    {"DATEDIFF(HOUR, a, b)", "DATEDIFF(HOUR, a, b)", "DATEDIFF(HOUR, a, b)"},
    // Quoted texts, comments, parameter and column names that look like the functions.
    {"SELECT 'getdate()' FROM t -- getdate()\nWHERE x = :getdate AND getdate_col = 1",
     "SELECT 'getdate()' FROM t -- getdate()\nWHERE x = :getdate AND getdate_col = 1",
     "SELECT 'getdate()' FROM t -- getdate()\nWHERE x = :getdate AND getdate_col = 1"},
    // A 0 or 1 written into a column is quoted for PostgreSQL, where the column may be
    // boolean; compared in a condition, or any other number, it stays as written.
    {"UPDATE operation SET success = 0\nWHERE operation_id = :operation_id AND success = 1",
     "UPDATE operation SET success = '0'\nWHERE operation_id = :operation_id AND success = 1",
     "UPDATE operation SET success = 0\nWHERE operation_id = :operation_id AND success = 1"},
    {"INSERT INTO operation(type_id,electro_id,success)\nVALUES(3,:electro_id, 0)",
     "INSERT INTO operation(type_id,electro_id,success)\nVALUES(3,:electro_id, '0')",
     "INSERT INTO operation(type_id,electro_id,success)\nVALUES(3,:electro_id, 0)"},
    {"UPDATE t SET a = 10, b = 1, c = :c WHERE d = 0", "UPDATE t SET a = 10, b = '1', c = :c WHERE d = 0",
     "UPDATE t SET a = 10, b = 1, c = :c WHERE d = 0"},
    // The meter table keeps its name: "electrometer" is a view in the schema.
    {"SELECT * FROM electrometer\nWHERE number = :number\nAND type_id = :type_id",
     "SELECT * FROM electrometer\nWHERE number = :number\nAND type_id = :type_id",
     "SELECT * FROM electrometer\nWHERE number = :number\nAND type_id = :type_id"},
};

} // namespace

TEST(SqlDialect, TranslatesServerFunctionsOnlyAndKeepsTransactSqlAsWritten)
{
    for (const Case& c : Cases) {
        const QString tsql = QString::fromUtf8(c.tsql);
        EXPECT_EQ(translateSql(tsql, SqlDialect::TransactSql), tsql);
        EXPECT_EQ(translateSql(tsql, SqlDialect::PostgreSql), QString::fromUtf8(c.postgres)) << c.tsql;
        EXPECT_EQ(translateSql(tsql, SqlDialect::Sqlite), QString::fromUtf8(c.sqlite)) << c.tsql;
    }
}

TEST(SqlDialect, DialectFromDriverAndFromItsName)
{
    EXPECT_EQ(dialectForDriver(QStringLiteral("QPSQL")), SqlDialect::PostgreSql);
    EXPECT_EQ(dialectForDriver(QStringLiteral("QSQLITE")), SqlDialect::Sqlite);
    EXPECT_EQ(dialectForDriver(QStringLiteral("QODBC")), SqlDialect::TransactSql);
    EXPECT_EQ(parseSqlDialect(QStringLiteral(" postgresql ")), SqlDialect::PostgreSql);
    EXPECT_EQ(parseSqlDialect(QStringLiteral("TRANSACTSQL")), SqlDialect::TransactSql);
    EXPECT_EQ(parseSqlDialect(QStringLiteral("sqlite")), SqlDialect::Sqlite);
    EXPECT_FALSE(parseSqlDialect(QStringLiteral("mysql")).has_value());
}

TEST(SqlDialect, InsertReturningTheNewId)
{
    const QString insert = QStringLiteral("INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)\n"
                                          "VALUES(:type_id,:electro_id,:plant_id,:person_id,:success);");
    const QString body = insert.chopped(1);
    EXPECT_EQ(insertReturningIdSql(insert, QStringLiteral("operation_id"), SqlDialect::PostgreSql),
              body + QStringLiteral("\nRETURNING operation_id"));
    EXPECT_EQ(insertReturningIdSql(insert, QStringLiteral("operation_id"), SqlDialect::Sqlite),
              body + QStringLiteral("\nRETURNING operation_id"));
    // SQL Server: OUTPUT ... INTO a table variable, which a table with an enabled
    // trigger accepts (a bare OUTPUT it refuses), and the id selected from it in the
    // same batch, with no row count coming back ahead of it.
    EXPECT_EQ(insertReturningIdSql(insert, QStringLiteral("operation_id"), SqlDialect::TransactSql),
              QStringLiteral("SET NOCOUNT ON;\nDECLARE @inserted TABLE (id bigint);\n"
                             "INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)\n"
                             "OUTPUT INSERTED.operation_id INTO @inserted\n"
                             "VALUES(:type_id,:electro_id,:plant_id,:person_id,:success);\n"
                             "SELECT id FROM @inserted;"));
    // A parameter named like the keyword is not the keyword.
    EXPECT_EQ(insertReturningIdSql(QStringLiteral("INSERT INTO t(a) SELECT :values"), QStringLiteral("id"),
                                   SqlDialect::TransactSql),
              QStringLiteral("SET NOCOUNT ON;\nDECLARE @inserted TABLE (id bigint);\n"
                             "INSERT INTO t(a) OUTPUT INSERTED.id INTO @inserted\nSELECT :values;\n"
                             "SELECT id FROM @inserted;"));
    // Only a plain column name is ever put into a statement.
    EXPECT_TRUE(insertReturningIdSql(insert, QStringLiteral("id; DROP TABLE operation"), SqlDialect::PostgreSql).isEmpty());
    EXPECT_TRUE(insertReturningIdSql(QStringLiteral("INSERT INTO t DEFAULT"), QStringLiteral("id"),
                                     SqlDialect::TransactSql).isEmpty());
}
