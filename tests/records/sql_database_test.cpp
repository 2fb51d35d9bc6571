// The Qt SQL side of the access layer on SQLite in a temporary file: named typed
// parameters, NULLs and how they read, results of aggregates and empty selects,
// transactions, and engine messages.
#include "records/sql_database.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only the driver and the database file are set; every other connection field keeps its default.
SqlSettings sqliteIn(const QTemporaryDir& dir)
{
    SqlSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.name = dir.filePath(QStringLiteral("duzezerezudu.sqlite"));
    return settings;
}

// Each entry pairs a placeholder of InsertText with the type its value is bound as, covering every
// DbType the table uses.
DbParams insertParams()
{
    return {{"id", DbType::Integer}, {"version", DbType::Text}, {"secperday", DbType::Float},
            {"day", DbType::Date},   {"date_time", DbType::DateTime}, {"time_0", DbType::Time},
            {"summer", DbType::Boolean}};
}

const char* InsertText =
    "INSERT INTO set_lentar_dm(id, version, secperday, day, date_time, time_0, summer)\n"
    "VALUES(:id, :version, :secperday, :day, :date_time, :time_0, :summer)";

// Declaration order matters: dir is initialised before db, which uses its path, and db before the
// statements that take it. Each test works on a fresh database file.
class SqlLayer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SqlConnection db{sqliteIn(dir)};
    SqlStatement insert{db, QStringLiteral("QueryIns"), QString::fromLatin1(InsertText), insertParams()};
    SqlStatement select{db, QStringLiteral("QueryOp"), QStringLiteral("SELECT * FROM set_lentar_dm WHERE id = :id"),
                        {{"id", DbType::Integer}}};

    // A fatal failure in SetUp keeps the test body from running, so no test works against a
    // missing table.
    void SetUp() override
    {
        SqlStatement create(db, QStringLiteral("create"),
                            QStringLiteral("CREATE TABLE set_lentar_dm(id INTEGER, version TEXT, secperday REAL, "
                                           "day DATE, date_time TIMESTAMP, time_0 TIME, summer BOOLEAN)"));
        ASSERT_TRUE(create.execute().ok());
    }
    // Builds a new statement on each call, so the count shows the table as it is now, including
    // after a rollback.
    int count()
    {
        SqlStatement q(db, QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) FROM set_lentar_dm"));
        EXPECT_TRUE(q.open().ok());
        return int(q.field(0).asInteger());
    }
};

} // namespace

// Sets one value of each type, including the leap day 2024-02-29, 23:59:58 and -0.25, which is
// exact in binary, then reads each back by name or position.
TEST_F(SqlLayer, TypedParametersRoundTrip)
{
    insert.clearParams();
    insert.setParam(QStringLiteral("id"), 7);
    insert.setParam(QStringLiteral("version"), QStringLiteral("1.5"));
    insert.setParam(QStringLiteral("secperday"), -0.25);
    insert.setParam(QStringLiteral("day"), QDate(2024, 2, 29));
    insert.setParam(QStringLiteral("date_time"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    insert.setParam(QStringLiteral("time_0"), QTime(7, 30));
    insert.setParam(QStringLiteral("summer"), true);
    ASSERT_TRUE(insert.execute().ok());

    select.setParam(QStringLiteral("id"), 7);
    ASSERT_TRUE(select.open().ok());
    ASSERT_EQ(select.recordCount(), 1);
    EXPECT_EQ(select.field(QStringLiteral("ID")).asInteger(), 7);  // names in any case
    EXPECT_EQ(select.field(1).asText(), QStringLiteral("1.5"));    // or by position
    EXPECT_DOUBLE_EQ(select.field(QStringLiteral("secperday")).asFloat(), -0.25);
    EXPECT_EQ(select.field(QStringLiteral("day")).asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(select.field(QStringLiteral("date_time")).asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(select.field(QStringLiteral("time_0")).asTime(), QTime(7, 30));
    EXPECT_TRUE(select.field(QStringLiteral("summer")).asBoolean());
}

// After clearParams only id is set, so the other six columns are stored as NULL. Reading them as
// values gives 0, empty text or an invalid date-time, not an error.
TEST_F(SqlLayer, ClearedParametersInsertNullsThatReadAsZeroAndEmpty)
{
    insert.clearParams();
    insert.setParam(QStringLiteral("id"), 1);
    ASSERT_TRUE(insert.execute().ok());
    select.setParam(QStringLiteral("id"), 1);
    ASSERT_TRUE(select.open().ok());
    for (const char* column : {"version", "secperday", "day", "date_time", "time_0", "summer"})
        EXPECT_TRUE(select.field(QLatin1String(column)).isNull()) << column;
    EXPECT_EQ(select.field(QStringLiteral("secperday")).asFloat(), 0.0);
    EXPECT_EQ(select.field(QStringLiteral("version")).asText(), QString());
    EXPECT_FALSE(select.field(QStringLiteral("date_time")).asDateTime().isValid());

    // Filling a statement again after clearParams leaves no value of the last use behind.
    insert.setParam(QStringLiteral("version"), QStringLiteral("9.9"));
    insert.clearParams();
    EXPECT_TRUE(insert.params().isNull(QStringLiteral("version")));
}

// MAX over no matching rows still yields one row holding NULL. A select with no rows has zero
// records, yet its fields read as 0 or empty text.
TEST_F(SqlLayer, AggregateAndEmptySelectReadAsNull)
{
    SqlStatement max(db, QStringLiteral("QueryMaxOper"),
                     QStringLiteral("SELECT MAX(id) FROM set_lentar_dm\nWHERE version = :version"),
                     {{"version", DbType::Text}});
    max.setParam(QStringLiteral("version"), QStringLiteral("1.0"));
    ASSERT_TRUE(max.open().ok());
    EXPECT_EQ(max.recordCount(), 1);
    EXPECT_TRUE(max.field(0).isNull());
    EXPECT_EQ(max.field(0).asInteger(), 0);

    select.setParam(QStringLiteral("id"), 12345);
    ASSERT_TRUE(select.open().ok());
    EXPECT_EQ(select.recordCount(), 0);
    EXPECT_EQ(select.field(QStringLiteral("id")).asInteger(), 0);
    EXPECT_EQ(select.field(QStringLiteral("version")).asText(), QString());
    select.close();
    EXPECT_FALSE(select.isOpen());
}

// The text is bound as a value. count() still finding the table with one row shows the DROP was
// never run.
TEST_F(SqlLayer, ParameterTextIsNeverPartOfTheStatement)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE set_lentar_dm; --");
    insert.clearParams();
    insert.setParam(QStringLiteral("id"), 2);
    insert.setParam(QStringLiteral("version"), hostile);
    ASSERT_TRUE(insert.execute().ok());
    select.setParam(QStringLiteral("id"), 2);
    ASSERT_TRUE(select.open().ok());
    EXPECT_EQ(select.field(QStringLiteral("version")).asText(), hostile);
    EXPECT_EQ(count(), 1);
}

// set_dm was never created in this database, so the second insert fails. The rollback removes the
// first insert, which the count of 0 confirms. The second transaction reuses id 1, still bound
// from before, and commits.
TEST_F(SqlLayer, RolledBackTransactionLeavesNothing)
{
    insert.clearParams();
    insert.setParam(QStringLiteral("id"), 1);
    ASSERT_TRUE(db.beginTransaction().ok());
    ASSERT_TRUE(insert.execute().ok());
    // A failing statement inside the transaction carries the engine's message.
    SqlStatement bad(db, QStringLiteral("QueryInsPlm"), QStringLiteral("INSERT INTO set_dm(plm_number) VALUES(:n)"),
                     {{"n", DbType::Integer}});
    const DbStatus failed = bad.execute();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(QStringLiteral("set_dm"))) << failed.error().toStdString();
    ASSERT_TRUE(db.rollback().ok());
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(db.beginTransaction().ok());
    ASSERT_TRUE(insert.execute().ok());
    ASSERT_TRUE(db.commit().ok());
    EXPECT_EQ(count(), 1);
}

// ":other" is used in the statement but has no declared parameter, so open is refused and the
// error names it. setParam reports false for non-numeric text and for an unknown name.
TEST_F(SqlLayer, ParameterErrors)
{
    SqlStatement undeclared(db, QStringLiteral("q"), QStringLiteral("SELECT * FROM set_lentar_dm WHERE id = :other"));
    const DbStatus status = undeclared.open();
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(QStringLiteral("other")));
    // A text that is not a number is refused by a numeric parameter, not turned into 0.
    EXPECT_FALSE(insert.setParam(QStringLiteral("secperday"), QStringLiteral("abc")));
    EXPECT_FALSE(insert.setParam(QStringLiteral("nosuch"), 1));
}

// The quoted ':no' and the cast in x::int are not placeholders. The repeated :number is listed
// once, in order of first appearance.
TEST(SqlPlaceholders, SkipsQuotedTextAndCasts)
{
    EXPECT_EQ(sqlPlaceholders(QStringLiteral("SELECT ':no', x::int FROM t WHERE a = :number AND b = :type_id "
                                             "AND c = :number")),
              (QStringList{QStringLiteral("number"), QStringLiteral("type_id")}));
}

// The unreachable connection is never opened directly; opening the statement reports its failure
// with a non-empty message.
TEST(SqlConnectionErrors, UnknownDriverAndUnreachableDatabaseAreErrors)
{
    SqlSettings missingDriver;
    missingDriver.driver = QStringLiteral("QNOSUCHDRIVER");
    SqlConnection none(missingDriver);
    EXPECT_FALSE(none.open().ok());

    SqlSettings badPath;
    badPath.driver = QStringLiteral("QSQLITE");
    badPath.name = QStringLiteral("/nonexistent-dir/x/db.sqlite");
    SqlConnection unreachable(badPath);
    SqlStatement q(unreachable, QStringLiteral("q"), QStringLiteral("SELECT 1"));
    const DbStatus status = q.open();
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.error().isEmpty());
}
