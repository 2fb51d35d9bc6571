// Recording a reject: which operation it belongs to, one transaction, the stored code
// and the codes offered again, on SQLite and on the real PostgreSQL server.
#include "production_db.h"
#include "records/production_spoilage.h"

namespace {

// Every test gets a fresh production database of its engine with workstation ws1, plant 1 of it,
// operator op and meter 4242, made in SetUp.
class Rejects : public testing::TestWithParam<Engine> {
protected:
    ProductionDb p{GetParam()};
    qint64 plantId = 0;
    qint64 personId = 0;
    qint64 electroId = 0;

    void SetUp() override
    {
        ASSERT_TRUE(p.db);
        plantId = p.plant(p.computer(QStringLiteral("ws1")), QStringLiteral("1"));
        personId = p.person(QStringLiteral("op"));
        electroId = p.meter(4242);
    }
    // Inserts a successful type 3 operation of the meter and returns its id; the server stamps
    // date_operation with now, so a nonzero daysAgo moves it back that many days afterwards.
    qint64 programmed(int daysAgo)
    {
        const qint64 id = p.insert(QStringLiteral("INSERT INTO operation(type_id,electro_id,plant_id,person_id,success) "
                                                  "VALUES(3,%1,%2,%3,1)")
                                       .arg(electroId)
                                       .arg(plantId)
                                       .arg(personId),
                                   "operation_id");
        if (daysAgo != 0) {
            SqlStatement back(*p.db, QStringLiteral("back"),
                              QStringLiteral("UPDATE operation SET date_operation = :d WHERE operation_id = :id"),
                              {{"d", DbType::DateTime}, {"id", DbType::Integer}});
            back.setParam(QStringLiteral("d"), QDateTime::currentDateTime().addDays(-daysAgo));
            back.setParam(QStringLiteral("id"), id);
            EXPECT_TRUE(back.execute().ok());
        }
        return id;
    }
    // A person of 0 means the fixture's operator; any other value is stored as given, which lets a
    // test name an unknown operator.
    DbOutcome<qint64> reject(const QString& code, qint64 person = 0)
    {
        return storeReject(*p.db, RejectRecord{electroId, plantId, person ? person : personId, code});
    }
    qint64 success(qint64 operationId)
    {
        return p.value(QStringLiteral("SELECT success FROM operation WHERE operation_id = %1").arg(operationId));
    }
};

} // namespace

TEST_P(Rejects, MeterProgrammedTodayIsMarkedAndTwoRejectsShareTheOperation)
{
    // Two operations today: the reject must pick the later, higher id and leave the earlier one
    // successful.
    const qint64 morning = programmed(0);
    const qint64 latest = programmed(0);
    // Leading and trailing blanks of the code are dropped before storing, as the check on the
    // stored row below shows.
    const DbOutcome<qint64> first = reject(QStringLiteral("  К12 "));
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    EXPECT_EQ(first.value(), latest);
    EXPECT_EQ(success(latest), 0);
    EXPECT_EQ(success(morning), 1);

    const DbOutcome<qint64> second = reject(QStringLiteral("К7"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), latest);
    // The second reject reuses the marked operation and creates none, so there are still two.
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 2);

    const DbRows rows = p.rows(QStringLiteral("SELECT type_id, electro_id, person_id, code, operation_id "
                                              "FROM spoilage ORDER BY code"));
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.field(0, QStringLiteral("code")).asText(), QStringLiteral("К12"));  // blanks dropped
    // The reject row is stored with type_id 1.
    EXPECT_EQ(rows.field(0, QStringLiteral("type_id")).asInteger(), 1);
    EXPECT_EQ(rows.field(0, QStringLiteral("electro_id")).asInteger(), electroId);
    EXPECT_EQ(rows.field(0, QStringLiteral("person_id")).asInteger(), personId);
    EXPECT_EQ(rows.field(1, QStringLiteral("operation_id")).asInteger(), latest);
}

TEST_P(Rejects, MeterNotProgrammedTodayGetsAnUnsuccessfulOperation)
{
    for (const int daysAgo : {-1, 1}) {  // never programmed, then programmed yesterday
        SCOPED_TRACE(daysAgo);
        // With -1 no earlier operation exists and earlier stays 0, so the inequality below only
        // compares against a real id on the yesterday pass.
        const qint64 earlier = daysAgo > 0 ? programmed(daysAgo) : 0;
        const qint64 before = p.value(QStringLiteral("SELECT COUNT(*) FROM operation"));
        const DbOutcome<qint64> stored = reject(QStringLiteral("Д1"));
        ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
        EXPECT_NE(stored.value(), earlier);
        EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM operation")), before + 1);
        const DbRows op = p.rows(QStringLiteral("SELECT * FROM operation WHERE operation_id = %1").arg(stored.value()));
        EXPECT_EQ(op.first(QStringLiteral("type_id")).asInteger(), 3);
        EXPECT_EQ(op.first(QStringLiteral("plant_id")).asInteger(), plantId);
        // The operation the reject creates is a type 3 operation of the workstation's plant with
        // success 0.
        EXPECT_EQ(op.first(QStringLiteral("success")).asInteger(), 0);
        if (earlier) {
            EXPECT_EQ(success(earlier), 1);
        }
        // The next reject of the day points to the operation just created.
        const DbOutcome<qint64> again = reject(QStringLiteral("Д2"));
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.value(), stored.value());
        // Rejects are deleted before operations because they refer to them, and clearing both lets
        // the second pass start without the first pass's operation.
        p.exec(QStringLiteral("DELETE FROM spoilage"));
        p.exec(QStringLiteral("DELETE FROM operation"));
    }
}

TEST_P(Rejects, AFailureLeavesNothingOfTheStore)
{
    const qint64 today = programmed(0);
    // The reject row cannot be stored for the unknown operator; the marking done before it in the
    // same transaction must be rolled back too.
    const DbOutcome<qint64> failed = reject(QStringLiteral("К1"), 999999);  // no such operator
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().isEmpty());
    EXPECT_EQ(success(today), 1);  // not left marked unsuccessful without its reject row
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM spoilage")), 0);
    // And the connection takes the next try.
    EXPECT_TRUE(reject(QStringLiteral("К1")).ok());
}

TEST_P(Rejects, CodesUsedBeforeMostFrequentFirst)
{
    // No reject stored yet: the list is empty.
    EXPECT_TRUE(usedRejectCodes(*p.db)->isEmpty());
    programmed(0);
    // K2 is used three times, K1 twice and Б9 once, which gives the expected order; a limit of 2
    // keeps only the first two.
    for (const char* code : {"К2", "К1", "К2", "Б9", "К2", "К1"})
        ASSERT_TRUE(reject(QString::fromUtf8(code)).ok());
    const DbOutcome<QStringList> codes = usedRejectCodes(*p.db);
    ASSERT_TRUE(codes.ok()) << codes.error().toStdString();
    EXPECT_EQ(codes.value(), (QStringList{QStringLiteral("К2"), QStringLiteral("К1"), QStringLiteral("Б9")}));
    EXPECT_EQ(usedRejectCodes(*p.db, 2)->size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Rejects, testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

TEST(RejectCode, BlanksAndControlCharactersAroundTheCodeAreDropped)
{
    // Only the ends are trimmed: the inner space of "К 12" stays, and a string of nothing but
    // blanks and control characters, like a null string, becomes empty.
    EXPECT_EQ(rejectCode(QStringLiteral("  К 12\t")), QStringLiteral("К 12"));
    EXPECT_EQ(rejectCode(QStringLiteral("\x01К1\r\n")), QStringLiteral("К1"));
    EXPECT_TRUE(rejectCode(QStringLiteral(" \t \x02 ")).isEmpty());
    EXPECT_TRUE(rejectCode(QString()).isEmpty());
}
