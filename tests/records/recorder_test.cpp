// The two recorders behind the window, without a window: what each keeps of a finished
// programming and what it tells the operator, on a real Setting.DBF and a real
// production database (SQLite here; the window's tests cover PostgreSQL).
#include "production_db.h"
#include "records/local_recorder.h"
#include "records/production_queries.h"
#include "records/production_recorder.h"
#include "records/setting_table.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Date, time and now are fixed so the results do not depend on the clock; the empty second current
// text is what produces the notice about tariff 2 in the tests below.
FinishedProgramming finishedWrite(qint64 number, quint32 readNumber = 0)
{
    FinishedProgramming done;
    done.number = number;
    done.readNumber = readNumber;
    done.meterTypeId = 8;
    done.checkShedule = done.checkPassword = done.checkTime = true;
    done.version = QStringLiteral("2.14");
    done.date = QDate(2024, 3, 10);
    done.time = QTime(14, 2, 59);
    done.password = QStringLiteral("123456");
    done.currentTexts = {QStringLiteral("15"), QString(), QStringLiteral("7")};  // tariff 2 not reported yet
    done.zoneTariffTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")};
    done.zoneTimes = {QTime(0, 0), QTime(6, 30), QTime(8, 30), QTime(11, 30), QTime(17, 30), QTime(20, 30)};
    done.now = QDateTime(QDate(2024, 3, 10), QTime(14, 3));
    return done;
}

using Kind = RecorderNotice::Kind;

} // namespace

TEST(LocalRecorder, KeepsEachProgrammingInSettingDbfAndProposesTheNextNumber)
{
    QTemporaryDir dir;
    // The recorder keeps Setting.DBF in the temporary directory, removed after the test.
    LocalRecorder recorder(dir.path());

    // Before anything is logged: "+" proposes 1 and does not create the table.
    ProposalOutcome first = recorder.proposeNumber(8);
    EXPECT_EQ(first.proposal, (NumberProposal{NumberProposal::Kind::Proposed, 1}));
    EXPECT_TRUE(first.notices.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SettingTable::inDirectory(dir.path()).path()));

    // Start-up creates the table and says so; an empty table restores one-tariff only.
    const RestoreOutcome restored = recorder.restoreLastSettings();
    ASSERT_EQ(restored.notices.size(), 1);
    EXPECT_EQ(restored.notices[0], (RecorderNotice{Kind::TerminalLine, {}, "Создана таблица Setting.DBF", {}}));
    ASSERT_TRUE(restored.settings);
    EXPECT_TRUE(restored.settings->oneTariff);

    // After number 41 is recorded, the next proposal for type 8 is 42.
    const RecordOutcome recorded = recorder.recordProgramming(finishedWrite(41));
    EXPECT_TRUE(recorded.recorded);
    ASSERT_EQ(recorded.notices.size(), 1);  // the reading of tariff 2 logged as unknown
    EXPECT_EQ(recorded.notices[0].kind, Kind::TerminalLine);
    EXPECT_TRUE(recorded.notices[0].text.contains(QStringLiteral("Т2")));
    EXPECT_EQ(recorder.proposeNumber(8).proposal, (NumberProposal{NumberProposal::Kind::Proposed, 42}));

    // The row comes back at the next start-up.
    const RestoreOutcome again = LocalRecorder(dir.path()).restoreLastSettings();
    EXPECT_TRUE(again.notices.isEmpty());
    ASSERT_TRUE(again.settings);
    EXPECT_EQ(again.settings->password, QStringLiteral("123456"));

    // No history and no rejects are kept here.
    EXPECT_FALSE(recorder.lastProgramming(41, 8).asked);
    EXPECT_FALSE(recorder.startReject(41, 8).offered);
}

TEST(LocalRecorder, ABadReadingOrAnUnusableTableIsAnErrorBoxAndNothingIsRecorded)
{
    QTemporaryDir dir;
    LocalRecorder recorder(dir.path());
    FinishedProgramming bad = finishedWrite(41);
    // "1x" is not a number, so nothing is recorded and the last notice is an error box with the
    // programming caption.
    bad.currentTexts[0] = QStringLiteral("1x");
    const RecordOutcome refused = recorder.recordProgramming(bad);
    EXPECT_FALSE(refused.recorded);
    ASSERT_FALSE(refused.notices.isEmpty());
    EXPECT_EQ(refused.notices.last().kind, Kind::ErrorBox);
    EXPECT_EQ(refused.notices.last().caption, "Программирование Коврел 480");

    // A directory where the table should be: neither restore nor "+" can read it.
    QTemporaryDir blocked;
    // A directory with the table's file name stands where the file should be, so the table exists
    // on disk but cannot be read.
    ASSERT_TRUE(QDir(blocked.path()).mkdir(QLatin1String(SettingTable::FileName)));
    LocalRecorder broken(blocked.path());
    const RestoreOutcome restored = broken.restoreLastSettings();
    EXPECT_FALSE(restored.settings);
    ASSERT_EQ(restored.notices.size(), 1);
    EXPECT_EQ(restored.notices[0].kind, Kind::ErrorBox);
    EXPECT_EQ(restored.notices[0].caption, "Ошибка БД");
    // Without a readable table no number is proposed, and the same database error caption is
    // shown.
    const ProposalOutcome proposal = broken.proposeNumber(8);
    EXPECT_EQ(proposal.proposal.kind, NumberProposal::Kind::NoNumber);
    ASSERT_EQ(proposal.notices.size(), 1);
    EXPECT_EQ(proposal.notices[0].caption, "Ошибка БД");
}

namespace {

// A production recorder on a fresh SQLite database with one workstation; `identified`
// says whether the workstation can be identified.
struct ProductionFixture {
    // The two flags are read by the link's lambdas at each call, so a test can flip them between
    // calls on one recorder.
    ProductionDb db{Engine::Sqlite};
    bool identifiable = true;
    bool connectionFails = false;
    qint64 plantId = 0;
    qint64 personId = 0;

    ProductionFixture()
    {
        const qint64 computer = db.computer(QStringLiteral("ws1"));
        personId = db.person(QStringLiteral("op"));
        plantId = db.plant(computer, QStringLiteral("3"));
    }

    // Each lambda captures this, so the fixture must outlive the recorder; a failed connection
    // returns a failure status, an unidentifiable workstation returns nullopt, and a failed
    // last-programming query is thrown as std::runtime_error.
    ProductionRecorder recorder()
    {
        ProductionLink link;
        link.database = [this]() -> DbOutcome<SqlConnection*> {
            if (connectionFails)
                return DbStatus::failure(QStringLiteral("could not connect to server"));
            return db.db.get();
        };
        link.identified = [this]() -> std::optional<Workstation> {
            if (!identifiable)
                return std::nullopt;
            return Workstation{plantId, personId};
        };
        link.smallestUnprogrammed = [this](int typeId) { return smallestUnprogrammedNumber(*db.db, typeId); };
        link.lastProgramming = [this](int number, int typeId) {
            const DbOutcome<QDateTime> last = lastProgrammingTime(*db.db, number, typeId);
            if (!last.ok())
                throw std::runtime_error(last.error().toStdString());
            return last.value();
        };
        return ProductionRecorder(std::move(link));
    }
};

} // namespace

TEST(ProductionRecorder, RecordsAProgrammingWithThePlantAndOperatorAndKeepsItsDate)
{
    ProductionFixture f;
    ASSERT_TRUE(f.db.db);
    // Meter 500 is inserted first and so gets electro_id 1, which the count below relies on; 501
    // is the next number once 500 is programmed.
    f.db.meter(500);
    f.db.meter(501);
    ProductionRecorder recorder = f.recorder();

    EXPECT_EQ(recorder.proposeNumber(8).proposal, (NumberProposal{NumberProposal::Kind::Proposed, 500}));
    // Asked, with a null time: meter 500 has never been programmed.
    const LastProgramming before = recorder.lastProgramming(500, 8);
    EXPECT_TRUE(before.asked);
    EXPECT_TRUE(before.time.isNull());

    const RecordOutcome recorded = recorder.recordProgramming(finishedWrite(500, 500));
    EXPECT_TRUE(recorded.recorded);
    ASSERT_EQ(recorded.notices.size(), 1);
    EXPECT_EQ(recorded.notices[0].kind, Kind::TerminalLine);  // tariff 2 recorded as unknown
    EXPECT_EQ(f.db.value(QStringLiteral("SELECT COUNT(*) FROM operation WHERE electro_id = 1 AND plant_id = %1 "
                                        "AND person_id = %2")
                             .arg(f.plantId)
                             .arg(f.personId)),
              1);
    EXPECT_FALSE(recorder.lastProgramming(500, 8).time.isNull());
    EXPECT_EQ(recorder.proposeNumber(8).proposal, (NumberProposal{NumberProposal::Kind::Proposed, 501}));

    // The last settings come back at the next start-up.
    const RestoreOutcome restored = recorder.restoreLastSettings();
    EXPECT_TRUE(restored.notices.isEmpty());
    ASSERT_TRUE(restored.settings);
    // The second zone tariff of the recorded programming, "2", comes back.
    EXPECT_EQ(restored.settings->zoneTariffs[1], QStringLiteral("2"));

    // Every meter of the type programmed: the write-result panel says so.
    recorder.recordProgramming(finishedWrite(501, 501));
    const ProposalOutcome none = recorder.proposeNumber(8);
    EXPECT_EQ(none.proposal.kind, NumberProposal::Kind::NoNumber);
    ASSERT_EQ(none.notices.size(), 1);
    EXPECT_EQ(none.notices[0].kind, Kind::WriteResult);
}

TEST(ProductionRecorder, NothingIsRecordedForAnUnidentifiedWorkstationOrWithoutTheDatabase)
{
    ProductionFixture f;
    ASSERT_TRUE(f.db.db);
    f.db.meter(500);
    ProductionRecorder recorder = f.recorder();

    // With no identified workstation nothing is written, no notice is given and no reject is
    // offered.
    f.identifiable = false;  // the window has said why and is ending
    const RecordOutcome unidentified = recorder.recordProgramming(finishedWrite(500, 500));
    EXPECT_FALSE(unidentified.recorded);
    EXPECT_TRUE(unidentified.notices.isEmpty());
    EXPECT_FALSE(recorder.startReject(500, 8).offered);

    f.identifiable = true;
    f.connectionFails = true;
    // A failed connection gives one database box that carries the engine's text unchanged;
    // restoring fails the same way.
    const RecordOutcome failed = recorder.recordProgramming(finishedWrite(500, 500));
    EXPECT_FALSE(failed.recorded);
    ASSERT_EQ(failed.notices.size(), 1);
    EXPECT_EQ(failed.notices[0].kind, Kind::DatabaseBox);
    EXPECT_EQ(failed.notices[0].engineText, "could not connect to server");
    const RestoreOutcome restored = recorder.restoreLastSettings();
    EXPECT_FALSE(restored.settings);
    ASSERT_EQ(restored.notices.size(), 1);
    EXPECT_EQ(restored.notices[0].kind, Kind::DatabaseBox);

    f.connectionFails = false;
    // Neither the unidentified attempt nor the failed connection left an operation.
    EXPECT_EQ(f.db.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 0);

    // A number the database does not list.
    const RecordOutcome unknown = recorder.recordProgramming(finishedWrite(777, 777));
    EXPECT_FALSE(unknown.recorded);
    ASSERT_EQ(unknown.notices.size(), 1);
    EXPECT_EQ(unknown.notices[0], (RecorderNotice{Kind::ErrorBox, "Ошибка записи в БД",
                                                   "Номер прибора не описан в БД. Установите его.", {}}));
}

TEST(ProductionRecorder, ARejectIsOfferedForAListedMeterAndStoredWithTheWorkstation)
{
    ProductionFixture f;
    ASSERT_TRUE(f.db.db);
    const qint64 electro = f.db.meter(500);
    ProductionRecorder recorder = f.recorder();

    // A reject of an unlisted number is not offered and shows a write error.
    const RejectStart unknown = recorder.startReject(777, 8);
    EXPECT_FALSE(unknown.offered);
    ASSERT_EQ(unknown.notices.size(), 1);
    EXPECT_EQ(unknown.notices[0].caption, "Ошибка записи");

    const RejectStart start = recorder.startReject(500, 8);
    ASSERT_TRUE(start.offered);
    EXPECT_TRUE(start.notices.isEmpty());
    EXPECT_EQ(start.electroId, electro);
    // The store and usedCodes returned with the start run on the production database, and the
    // reject row carries the workstation's operator.
    EXPECT_TRUE(start.store(start.electroId, QStringLiteral("12")).ok());
    const DbOutcome<QStringList> codes = start.usedCodes();
    ASSERT_TRUE(codes.ok());
    EXPECT_TRUE(codes->contains(QStringLiteral("12")));
    EXPECT_EQ(f.db.value(QStringLiteral("SELECT COUNT(*) FROM spoilage WHERE electro_id = %1 AND person_id = %2 AND "
                                        "code = '12'")
                             .arg(electro)
                             .arg(f.personId)),
              1);
}
