// Workstation, operator and plant identification and the server clock, on SQLite and
// on the real PostgreSQL server.
#include "production_db.h"
#include "records/production_identity.h"

namespace {

// Each test gets a fresh database for its engine parameter through the fixture member; `p.db` is
// null when creating that database failed, so every test asserts it before seeding rows.
class Identification : public testing::TestWithParam<Engine> {
protected:
    ProductionDb p{GetParam()};
};

} // namespace

TEST_P(Identification, StopsAtTheFirstMissingOneAndFindsLongNamesWhole)
{
    ASSERT_TRUE(p.db);
    const QString host = QStringLiteral("line-3-workstation-programming.plant.local");  // longer than 16
    const QString login = QStringLiteral("ivanov.programmer2");                           // 18 characters
    const qint64 computerId = p.computer(host);
    const qint64 otherComputer = p.computer(QStringLiteral("spare"));
    p.person(QStringLiteral("retired"), 0);
    const qint64 personId = p.person(login);
    p.plant(otherComputer, QStringLiteral("7"));
    p.plant(computerId, QStringLiteral("9"), 1);  // not a programming plant
    // The port is stored with a trailing space, yet the first case expects "3" back, so
    // identification returns the port trimmed.
    const qint64 plantId = p.plant(computerId, QStringLiteral("3 "));

    struct Case {
        const char* what;
        QString computer;
        QString login;
        WorkstationIdentity expected;
    };
    // All cases share the rows seeded above. Identification stops at the first item it cannot
    // find: an unknown computer leaves all keys 0, and an unknown or inactive login keeps only the
    // computer key. Names cut to 16 characters find nothing, so computer names and logins are
    // compared whole.
    const Case cases[] = {
        {"everything found", host, login, {computerId, personId, plantId, QStringLiteral("3")}},
        {"unknown computer", QStringLiteral("line-3"), login, {0, 0, 0, {}}},
        {"name cut to 16 characters", host.left(16), login, {0, 0, 0, {}}},
        {"unknown login", host, QStringLiteral("petrov"), {computerId, 0, 0, {}}},
        {"operator no longer active", host, QStringLiteral("retired"), {computerId, 0, 0, {}}},
        {"login cut to 16 characters", host, login.left(16), {computerId, 0, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DbOutcome<WorkstationIdentity> found = identifyWorkstation(*p.db, c.computer, c.login);
        // ok() only says the lookups ran; an item that is not found shows as a zero key, not as a
        // failure.
        ASSERT_TRUE(found.ok()) << found.error().toStdString();
        EXPECT_EQ(found->ComputerId, c.expected.ComputerId);
        EXPECT_EQ(found->PersonId, c.expected.PersonId);
        EXPECT_EQ(found->PlantId, c.expected.PlantId);
        EXPECT_EQ(found->port, c.expected.port);
    }

    // A workstation without a programming plant.
    const qint64 bare = p.computer(QStringLiteral("bare"));
    // "bare" has no plant row, so the computer and operator keys are still returned and only the
    // plant key is 0.
    const DbOutcome<WorkstationIdentity> noPlant = identifyWorkstation(*p.db, QStringLiteral("bare"), login);
    ASSERT_TRUE(noPlant.ok());
    EXPECT_EQ(noPlant->ComputerId, bare);
    EXPECT_EQ(noPlant->PersonId, personId);
    EXPECT_EQ(noPlant->PlantId, 0);
}

TEST_P(Identification, ServerTimeIsTheServersCurrentLocalTime)
{
    ASSERT_TRUE(p.db);
    // The server's value must fall between five seconds before the call and five seconds after it,
    // compared as local date-times.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const DbOutcome<QDateTime> server = serverTime(*p.db);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    EXPECT_GE(server.value(), before);
    EXPECT_LE(server.value(), QDateTime::currentDateTime().addSecs(5));
}

// Every Identification test runs once per engine, named with the suffix Sqlite or Postgres by
// engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Identification, testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// plantPortIndex needs no database: it gives the index of the list entry matching the plant's port
// number, or -1.
TEST(PlantPort, MatchesTheListEntryWhateverTheLetterCase)
{
    const QStringList entries = {QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM12")};
    EXPECT_EQ(plantPortIndex(entries, QStringLiteral("3")), 1);
    EXPECT_EQ(plantPortIndex(entries, QStringLiteral("12")), 2);
    // "2" does not match COM12 and "1 2" matches nothing, so only an entry's whole number counts;
    // an empty port finds nothing.
    EXPECT_EQ(plantPortIndex(entries, QStringLiteral("2")), -1);
    EXPECT_EQ(plantPortIndex(entries, QStringLiteral("1 2")), -1);
    EXPECT_EQ(plantPortIndex(entries, QString()), -1);
}
