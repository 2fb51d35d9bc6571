// The shipped production schema on the real engines (SQLite in a temporary file, a real
// PostgreSQL server): every column the statements use, keys assigned by the server and
// rising, date_operation stamped by the server, foreign keys, a meter number unique per
// type, and the reject statements' Transact-SQL translated and run.
#include "pg_sql_settings.h"
#include "pg_test_server.h"
#include "records/sql_database.h"
#include "records/sql_schema.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test runs once per dialect on a fresh database: a SQLite file in a temporary directory, or
// a database named schema_test on the test PostgreSQL server.
class ProductionSchema : public ::testing::TestWithParam<SqlDialect> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<SqlConnection> db;

    void SetUp() override
    {
        SqlSettings settings;
        if (GetParam() == SqlDialect::PostgreSql) {
            PgTestServer& pg = testPostgres();
            // A PostgreSQL run stops here when the test server did not start, with the server's
            // error as the message.
            ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
            ASSERT_TRUE(pg.createDatabase(QStringLiteral("schema_test"))) << pg.error().toStdString();
            settings = pgTestSettings(pg, QStringLiteral("schema_test"));
        } else {
            settings.driver = QStringLiteral("QSQLITE");
            // The file lives in dir, so it goes away with the fixture.
            settings.name = dir.filePath(QStringLiteral("duzezerezudu.sqlite"));
            db = std::make_unique<SqlConnection>(settings);
            // On SQLite the production schema is built on the empty file before each test.
            ASSERT_TRUE(createProductionSchema(*db).ok());
            return;
        }
        db = std::make_unique<SqlConnection>(settings);
    }

    // Parameters are declared with their types and then given values by name, so a test can pair
    // an SQL text with typed values in one call.
    DbStatus exec(const QString& sql, DbParams params = {}, std::initializer_list<std::pair<const char*, QVariant>> values = {})
    {
        SqlStatement s(*db, QStringLiteral("test"), sql, std::move(params));
        for (const auto& [name, value] : values)
            s.setParam(QLatin1String(name), value);
        return s.execute();
    }
    // EXPECT rather than ASSERT is used because gtest's fatal assertions only work in functions
    // returning void; on a failed open the test is marked failed and field 0 is still read.
    qint64 scalar(const QString& sql, DbParams params = {}, std::initializer_list<std::pair<const char*, QVariant>> values = {})
    {
        SqlStatement s(*db, QStringLiteral("test"), sql, std::move(params));
        for (const auto& [name, value] : values)
            s.setParam(QLatin1String(name), value);
        const DbStatus status = s.open();
        EXPECT_TRUE(status.ok()) << sql.toStdString() << ": " << status.error().toStdString();
        return s.field(0).asInteger();
    }
    // One workstation, operator, plant and meter 12345 of type 8; ids 1.
    void seed()
    {
        // In a fresh database the server gives the first computer, operator, plant and meter id 1,
        // which is why the plant can name computer 1 and insertOperation can use ids 1.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO computer(name) VALUES('ws-1')")).ok());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO operator(login, operating) VALUES('ivanov', 1)")).ok());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO plant(computer_id, type_id, port) VALUES(1, 3, '1')")).ok());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(12345, 8)")).ok());
    }
    // Records a successful type 3 operation of plant 1 and operator 1 and returns the operation_id
    // the server assigned; an electroId with no meter, such as 999, makes the foreign key refuse
    // it.
    DbOutcome<qint64> insertOperation(int electroId = 1)
    {
        SqlStatement op(*db, QStringLiteral("QueryOperation"),
                        QStringLiteral("INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)\n"
                                       "VALUES(:type_id,:electro_id,:plant_id,:person_id,:success)"),
                        {{"type_id", DbType::Integer}, {"electro_id", DbType::Integer}, {"plant_id", DbType::Integer},
                         {"person_id", DbType::Integer}, {"success", DbType::Boolean}});
        op.setParam(QStringLiteral("type_id"), 3);
        op.setParam(QStringLiteral("electro_id"), electroId);
        op.setParam(QStringLiteral("plant_id"), 1);
        op.setParam(QStringLiteral("person_id"), 1);
        op.setParam(QStringLiteral("success"), true);
        return op.insertReturningId(QStringLiteral("operation_id"));
    }
};

} // namespace

TEST_P(ProductionSchema, EveryColumnTheStatementsUseExists)
{
    // Opening each SELECT fails when any listed table or column is missing; electrometer is read
    // with the same columns as duzezerezudu and, further down, shows the rows inserted into it.
    const char* selects[] = {
        "SELECT electro_id, number, type_id FROM duzezerezudu",
        "SELECT electro_id, number, type_id FROM electrometer",
        "SELECT computer_id, name FROM computer",
        "SELECT person_id, login, operating FROM operator",
        "SELECT plant_id, computer_id, type_id, port FROM plant",
        "SELECT operation_id, type_id, electro_id, plant_id, person_id, success, date_operation FROM operation",
        "SELECT operation_id, version, turn_on, date_time, summer, correct, password, t_1_1, t_2_1, t_3_1, t_1_c, "
        "t_2_c, t_3_c, zone_0, zone_1, zone_2, zone_3, zone_4, zone_5, time_0, time_1, time_2, time_3, time_4, time_5, "
        "ncorrect, indicator, secperday, count_day, count_hour FROM set_lentar_dm",
        "SELECT operation_id, version, plm_group, plm_address, plm_number FROM set_dm",
        "SELECT type_id, electro_id, person_id, code, operation_id FROM spoilage",
    };
    // EXPECT keeps the loop going, so every missing column is reported in one run.
    for (const char* sql : selects) {
        SqlStatement s(*db, QStringLiteral("columns"), QLatin1String(sql));
        const DbStatus status = s.open();
        EXPECT_TRUE(status.ok()) << sql << ": " << status.error().toStdString();
    }
}

TEST_P(ProductionSchema, ServerAssignsRisingOperationIdsAndStampsTheTime)
{
    seed();
    // Two seconds of slack on either side keep clock rounding between the test and the server from
    // failing the time check.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const DbOutcome<qint64> first = insertOperation();
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    const DbOutcome<qint64> second = insertOperation();
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_GT(second.value(), first.value());
    // The highest id of the plant is the later insert, so ids rise with insertion order.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(operation_id) FROM operation WHERE plant_id = 1")), second.value());

    SqlStatement op(*db, QStringLiteral("op"),
                    QStringLiteral("SELECT success, date_operation FROM operation WHERE operation_id = :id"),
                    {{"id", DbType::Integer}});
    op.setParam(QStringLiteral("id"), first.value());
    ASSERT_TRUE(op.open().ok());
    EXPECT_TRUE(op.field(QStringLiteral("success")).asBoolean());
    const QDateTime stamped = op.field(QStringLiteral("date_operation")).asDateTime();
    EXPECT_GE(stamped, before) << stamped.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LE(stamped, QDateTime::currentDateTime().addSecs(2));

    // The server clock the workstation is set from is the same local time.
    SqlStatement now(*db, QStringLiteral("QueryTime"), QStringLiteral("SELECT getdate()"));
    ASSERT_TRUE(now.open().ok()) << now.translatedText().toStdString();
    // The server time must be within two seconds of the local clock, so it is local time and not a
    // shifted zone.
    EXPECT_LE(qAbs(now.field(0).asDateTime().secsTo(QDateTime::currentDateTime())), 2);
}

TEST_P(ProductionSchema, RejectStatementsRunTranslated)
{
    seed();
    ASSERT_TRUE(insertOperation().ok());
    // DATEDIFF(DAY, date_operation, getdate()) = 0 keeps only operations of today's calendar day,
    // so with operation 1 just inserted the maximum is 1.
    const QString select = QStringLiteral("SELECT MAX(operation_id) FROM operation\n"
                                          "WHERE electro_id = :electro_id\n"
                                          "AND DATEDIFF(DAY,date_operation,getdate()) = 0\n"
                                          "AND type_id = 3");
    EXPECT_EQ(scalar(select, {{"electro_id", DbType::Integer}}, {{"electro_id", 1}}), 1);
    // An operation of an earlier day is not today's.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE operation SET date_operation = :d WHERE operation_id = 1"),
                     {{"d", DbType::DateTime}}, {{"d", QDateTime::currentDateTime().addDays(-1)}})
                    .ok());
    // After moving operation 1 to yesterday no operation qualifies; the NULL maximum reads as 0.
    EXPECT_EQ(scalar(select, {{"electro_id", DbType::Integer}}, {{"electro_id", 1}}), 0);

    // The literal 0s of the reject statements go into the 0/1 column.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)\n"
                                    "VALUES(3,:electro_id,:plant_id,:person_id,0)"),
                     {{"electro_id", DbType::Integer}, {"plant_id", DbType::Integer}, {"person_id", DbType::Integer}},
                     {{"electro_id", 1}, {"plant_id", 1}, {"person_id", 1}})
                    .ok());
    EXPECT_EQ(scalar(select, {{"electro_id", DbType::Integer}}, {{"electro_id", 1}}), 2);
    // Operation 1 marked unsuccessful as well, so both rows now hold 0 and the count is 2.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE operation SET success = 0\nWHERE operation_id = :operation_id"),
                     {{"operation_id", DbType::Integer}}, {{"operation_id", 1}})
                    .ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM operation WHERE success = 0")), 2);
    // The reject row refers to operation 2, so its foreign key to operation must accept an
    // existing id.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO spoilage(type_id,electro_id,person_id,code,operation_id)\n"
                                    "VALUES(1,:electro_id,:person_id,:code,:operation_id)"),
                     {{"electro_id", DbType::Integer}, {"person_id", DbType::Integer}, {"code", DbType::Text},
                      {"operation_id", DbType::Integer}},
                     {{"electro_id", 1}, {"person_id", 1}, {"code", QStringLiteral("12")}, {"operation_id", 2}})
                    .ok());
}

TEST_P(ProductionSchema, KeysRefuseUnknownRowsAndDuplicateNumbers)
{
    seed();
    // Meter 999 does not exist, so the operation is refused and, since seed adds no operation, the
    // table stays empty.
    const DbOutcome<qint64> orphan = insertOperation(999);
    EXPECT_FALSE(orphan.ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM operation")), 0);

    // The same number with the same type is refused, the same number with type 6 is accepted, and
    // electrometer then lists both rows.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(12345, 8)")).ok());
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(12345, 6)")).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM electrometer WHERE number = 12345")), 2);

    // No operation 42 exists, so the settings row's foreign key refuses it.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO set_lentar_dm(operation_id) VALUES(42)")).ok());
}

// Each instance is named after its dialect.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionSchema, ::testing::Values(SqlDialect::Sqlite, SqlDialect::PostgreSql),
                         [](const auto& info) { return sqlDialectName(info.param).toStdString(); });
