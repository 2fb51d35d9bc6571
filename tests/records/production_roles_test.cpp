// The roles of the production database on the real PostgreSQL server: a workstation
// that logs in as a member of lentar_workstation identifies itself, records
// programmings and rejects and reads what the window reads, and can neither delete nor
// change what is recorded, nor touch the reference tables.
#include "production_db.h"
#include "records/production_identity.h"
#include "records/production_programming.h"
#include "records/production_queries.h"
#include "records/production_spoilage.h"
#include <QFile>
#include <QProcess>

namespace {

// A meter without a number, programmed with every group ticked.
ProgrammingInput newMeterWrite(qint64 number, qint64 plantId, qint64 personId)
{
    // Type 8 is the type every query below asks about, so recording this input for 12345 is what
    // moves the smallest unprogrammed number of that type on to 12346.
    ProgrammingInput in;
    in.number = number;
    in.numberMarked = true;
    in.meterTypeId = 8;
    in.plantId = plantId;
    in.personId = personId;
    in.checkIndi = in.checkTime = in.checkShedule = true;
    in.version = QStringLiteral("2.14");
    in.displaySet = {true, false, true, true};
    in.date = QDate::currentDate();
    in.time = QTime(10, 0);
    in.currentTexts = {QStringLiteral("1,5"), QStringLiteral("0"), QStringLiteral("0")};
    in.billingDayTexts = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
    // Six zone tariffs pair one to one with the six zone start times on the next line, from
    // midnight to 23:00.
    in.zoneTariffTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"),
                          QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")};
    in.zoneTimes = {QTime(0, 0), QTime(7, 0), QTime(10, 0), QTime(17, 0), QTime(21, 0), QTime(23, 0)};
    return in;
}

} // namespace

TEST(ProductionRoles, AWorkstationRecordsAndRejectsButCannotDeleteOrChangeHistory)
{
    // p's own connection creates the rows and reads the tables back for comparison; every
    // workstation call goes instead through ws, opened below with the restricted login.
    ProductionDb p(Engine::Postgres);
    ASSERT_TRUE(p.db);
    // The database name is read back so that the command's configuration and the workstation's
    // settings both point at the database p created.
    const QString database = p.rows(QStringLiteral("SELECT current_database()")).first(0).asText();
#ifdef LENTAR_DB_COMMAND
    // As the administrator runs it, through the [Database] group of a configuration.
    const QString conf = p.dir.filePath(QStringLiteral("admin.conf"));
    // Host is the test server's socket directory and User its superuser, so the command reaches
    // the same server with a user able to create roles.
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Database]\nDriver=QPSQL\nHost=%1\nPort=%2\nUser=%3\nName=%4\n")
                   .arg(testPostgres().socketDir())
                   .arg(testPostgres().port())
                   .arg(testPostgres().superuser(), database)
                   .toUtf8());
    file.close();
    QProcess command;
    // Merged channels put the command's error output into the text shown when the exit code or the
    // expected output check fails.
    command.setProcessChannelMode(QProcess::MergedChannels);
    command.start(QStringLiteral(LENTAR_DB_COMMAND), {QStringLiteral("--config"), conf, QStringLiteral("roles")});
    // The command gets up to 60 seconds; a timeout fails the test before its exit code is read.
    ASSERT_TRUE(command.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(command.readAll());
    ASSERT_EQ(command.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("IN ROLE lentar_workstation"))) << said.toStdString();
#endif
    // Creating the roles a second time, after the command or as the first run when no command is
    // built in, must still succeed, so the step can be repeated on a database that already has
    // them.
    const DbStatus again = createProductionRoles(*p.db);  // run again, after a schema update say
    ASSERT_TRUE(again.ok()) << again.error().toStdString();

    // Meter 12345 is programmed below, while 12346 stays unprogrammed; it is the next number
    // proposed and gets the second reject.
    const qint64 computerId = p.computer(QStringLiteral("ws1"));
    const qint64 personId = p.person(QStringLiteral("op"));
    const qint64 plantId = p.plant(computerId, QStringLiteral("3"));
    p.meter(12345);
    const qint64 rejectedUnprogrammed = p.meter(12346);
    // Dropping first lets a role left over from an earlier run not fail the CREATE; membership in
    // lentar_workstation is the only source of the new login's rights.
    p.administer({QStringLiteral("DROP ROLE IF EXISTS roles_line3"),
                  QStringLiteral("CREATE ROLE roles_line3 LOGIN PASSWORD 'line3-pw' IN ROLE lentar_workstation")});

    // Same server and database as p, but logged in as the new member role with its password.
    SqlSettings line3 = pgTestSettings(testPostgres(), database);
    line3.user = QStringLiteral("roles_line3");
    line3.password = QStringLiteral("line3-pw");
    SqlConnection ws(line3);
    ASSERT_TRUE(ws.open().ok());

    // What a workstation does.
    const DbOutcome<WorkstationIdentity> who = identifyWorkstation(ws, QStringLiteral("ws1"), QStringLiteral("op"));
    ASSERT_TRUE(who.ok()) << who.error().toStdString();
    // identifyWorkstation resolves the computer name ws1 and operator op to the plant created for
    // that computer above.
    EXPECT_EQ(who->PlantId, plantId);
    ASSERT_TRUE(serverTime(ws).ok());
    // The returned operationId is compared at the reject below, which must mark this very
    // operation.
    const SqlLogResult recorded = LogWriteSql(ws, newMeterWrite(12345, plantId, personId), Russian);
    ASSERT_EQ(recorded.outcome, SqlLogResult::Outcome::Recorded) << recorded.message.toStdString();
    const DbOutcome<QDateTime> last = lastProgrammingTime(ws, 12345, 8);
    ASSERT_TRUE(last.ok()) << last.error().toStdString();
    EXPECT_TRUE(last->isValid());
    const DbOutcome<DbRows> next = smallestUnprogrammedNumber(ws, 8);
    ASSERT_TRUE(next.ok()) << next.error().toStdString();
    EXPECT_EQ(next->first(0).asInteger(), 12346);
    ASSERT_TRUE(restoreLastSettingsSql(ws).ok());
    // A reject of the meter programmed today marks its operation; one of a meter never
    // programmed creates an unsuccessful one.
    const DbOutcome<qint64> marked = storeReject(ws, {p.value(QStringLiteral("SELECT electro_id FROM duzezerezudu WHERE number = 12345")),
                                                      plantId, personId, QStringLiteral("K1")});
    ASSERT_TRUE(marked.ok()) << marked.error().toStdString();
    EXPECT_EQ(marked.value(), recorded.operationId);
    const DbOutcome<qint64> created = storeReject(ws, {rejectedUnprogrammed, plantId, personId, QStringLiteral("K2")});
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    const DbOutcome<QStringList> codes = usedRejectCodes(ws);
    ASSERT_TRUE(codes.ok()) << codes.error().toStdString();
    // Two distinct codes, K1 and K2, were stored, so two are offered again.
    EXPECT_EQ(codes->size(), 2);

    // What it may not do.
    const QString history = QStringLiteral(
        "SELECT string_agg(concat_ws(',', o.operation_id, o.type_id, o.electro_id, o.plant_id, o.person_id, o.success, "
        "o.date_operation, s.password, s.zone_0, m.plm_number, r.code), ';' ORDER BY o.operation_id) "
        "FROM operation o LEFT JOIN set_lentar_dm s USING (operation_id) LEFT JOIN set_dm m USING (operation_id) "
        "LEFT JOIN spoilage r USING (operation_id)");
    const QString before = p.rows(history).first(0).asText();
    // A second string covering the meter, operator and plant reference tables, checked the same
    // way.
    const QString references = QStringLiteral(
        "SELECT (SELECT string_agg(concat_ws(',', number, type_id), ';') FROM duzezerezudu) || "
        "(SELECT string_agg(concat_ws(',', login, operating), ';') FROM operator) || "
        "(SELECT string_agg(concat_ws(',', computer_id, port), ';') FROM plant)");
    const QString referencesBefore = p.rows(references).first(0).asText();
    // Each statement touches either recorded history, the schema and its row security, or a
    // reference table, and each one must be refused for the workstation.
    for (const char* forbidden : {
             "DELETE FROM operation",
             "UPDATE operation SET success = 1",  // a reject taken back
             "UPDATE operation SET date_operation = date_operation - interval '1 day'",
             "UPDATE operation SET electro_id = 2",
             "UPDATE set_lentar_dm SET password = 'x'",
             "DELETE FROM set_lentar_dm",
             "UPDATE set_dm SET plm_number = 1",
             "DELETE FROM set_dm",
             "UPDATE spoilage SET code = 'x'",
             "DELETE FROM spoilage",
             "TRUNCATE operation CASCADE",
             "DROP TABLE set_lentar_dm",
             "ALTER TABLE operation DISABLE ROW LEVEL SECURITY",
             "INSERT INTO duzezerezudu(number, type_id) VALUES(1, 8)",
             "UPDATE operator SET operating = 0",
             "DELETE FROM plant",
             "CREATE TABLE operation_copy (id integer)",
         }) {
        // Each statement is run on its own through the workstation connection, so every refusal is
        // checked separately.
        const DbStatus refused = p.runAsIs(QString::fromLatin1(forbidden), &ws);
        EXPECT_FALSE(refused.ok()) << forbidden;
    }
    // Even with every statement reported as failed, the tables are compared again to prove that
    // none of them changed a row.
    EXPECT_EQ(p.rows(history).first(0).asText().toStdString(), before.toStdString());
    EXPECT_EQ(p.rows(references).first(0).asText().toStdString(), referencesBefore.toStdString());
    // Still only the two rejects stored above.
    EXPECT_EQ(p.value(QStringLiteral("SELECT count(*) FROM spoilage")), 2);
}

TEST(ProductionRoles, OnlyPostgresHasThem)
{
    ProductionDb p(Engine::Sqlite);
    ASSERT_TRUE(p.db);
    // On SQLite no roles can be made, and the error names PostgreSQL.
    const DbStatus refused = createProductionRoles(*p.db);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("PostgreSQL"))) << refused.error().toStdString();
}

TEST(ProductionRoles, ScriptStatementsKeepDollarQuotedBodiesWhole)
{
    // Semicolons inside a dollar-quoted body with any tag, inside a comment line or inside a
    // string literal must not end a statement; a comment alone yields no statement.
    const QStringList statements = sqlScriptStatements(QStringLiteral(
        "DO $$ BEGIN PERFORM 1; PERFORM 2; END $$;\n"
        "-- a comment; with $$ in it\n"
        "CREATE FUNCTION f(integer) RETURNS integer AS $body$ SELECT $1; $body$ LANGUAGE sql;\n"
        "SELECT '$$;';"));
    // Three statements: the comment line contributes none, and the trailing semicolons are dropped
    // from each.
    ASSERT_EQ(statements.size(), 3) << statements.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(statements[0], QStringLiteral("DO $$ BEGIN PERFORM 1; PERFORM 2; END $$"));
    EXPECT_EQ(statements[1], QStringLiteral("CREATE FUNCTION f(integer) RETURNS integer AS $body$ SELECT $1; $body$ LANGUAGE sql"));
    EXPECT_EQ(statements[2], QStringLiteral("SELECT '$$;'"));
}
