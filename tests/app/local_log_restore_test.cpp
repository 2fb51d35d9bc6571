// Start-up with the local settings log: a missing Setting.DBF is created and said in
// the log; the newest row of the newest day comes back into the schedule, password and
// display set; a table that cannot be read shows its error and start-up goes on.
#include "page_drivers.h"
#include "local_log_rows.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include "setup_page_driver.h"

namespace {

// Rows on the Older day must never come back, even one appended after rows of the Newest day.
const QDate Older(2024, 1, 10);
const QDate Newest(2024, 2, 20);
// The schedule the setup page shows when nothing is restored: start times and tariff texts for
// zones 0 to 5.
const QTime DesignTimes[6] = {QTime(0, 0), QTime(6, 30), QTime(8, 30), QTime(11, 30), QTime(17, 30), QTime(20, 30)};
const QString DesignTariffs[6] = {"1", "2", "3", "2", "3", "2"};

// Builds a logged write with schedule, password, display and clock ticked; its billing day 15,
// hour 7 and correction 9 are values the restore must not bring back.
LocalWriteInput scheduleWrite(qint64 number, const QDateTime& at, const QString& password,
                              std::array<const char*, 6> tariffs, std::array<QTime, 6> times)
{
    LocalWriteInput in = loggedWrite(number, at);
    in.checkShedule = in.checkPassword = in.checkIndi = in.checkTime = true;
    in.password = password;
    in.date = at.date();
    in.time = at.time();
    // Second and fourth display items set, which the restore shows as CheckBox2 and CheckBox4
    // ticked.
    in.displaySet = {false, true, false, true};
    for (int zone = 0; zone < 6; ++zone)
        in.zoneTariffTexts[std::size_t(zone)] = QString::fromLatin1(tariffs[std::size_t(zone)]);
    in.zoneTimes = times;
    in.billingDay = 15;
    in.billingHour = 7;
    in.correction = 9;
    return in;
}

// Zone tariffs are read as text from column 1 of ValueListEditor1, one row per zone.
QString tariffOf(const TFormMain& w, int zone)
{
    return setupPage(w).ValueListEditor1->item(zone, 1)->text();
}

// Compares all six zones against the design schedule, naming the zone on failure.
void expectDesignSchedule(const TFormMain& w)
{
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(setupPage(w).Picker_Zone[zone]->time(), DesignTimes[zone]) << "zone " << zone;
        EXPECT_EQ(tariffOf(w, zone), DesignTariffs[zone]) << "zone " << zone;
    }
}

} // namespace

TEST(LocalLogStartUp, AMissingTableIsCreatedEmptyAndSaid)
{
    WindowFixture f;
    auto w = f.start();
    const QJsonObject table = readWithDbfread(settingPath(f));
    // A created table has 34 fields and no records.
    EXPECT_EQ(table.value("fields").toArray().size(), 34);
    EXPECT_EQ(table.value("records").toArray().size(), 0);
    EXPECT_TRUE(logPage(*w).Memo_Terminal->toPlainText().contains(QStringLiteral("Создана таблица Setting.DBF")));
    // An empty table restores one-tariff operation and nothing else.
    EXPECT_TRUE(setupPage(*w).CheckOneTarif->isChecked());
    expectDesignSchedule(*w);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    // The first window is destroyed before the second starts on the same folder, whose table now
    // exists, so no creation line is logged.
    w.reset();
    w = f.start();  // the table is there now
    EXPECT_FALSE(logPage(*w).Memo_Terminal->toPlainText().contains(QStringLiteral("Создана")));
}

// Rows 1 and 4 are on the Older day, rows 2 and 3 on Newest; row 4 is appended last and row 3 has
// the later time of the newest day, so row 3 wins: password "007aZ9", tariffs 2,3,1,3,2,1 and the
// spread start times.
TEST(LocalLogStartUp, TheNewestRowOfTheNewestDayComesBack)
{
    WindowFixture f;
    const std::array<QTime, 6> times = {QTime(0, 0), QTime(4, 10), QTime(9, 20), QTime(13, 30), QTime(19, 40),
                                        QTime(23, 50)};
    const std::array<QTime, 6> morning = {QTime(0, 0), QTime(5, 0), QTime(6, 0), QTime(7, 0), QTime(8, 0),
                                          QTime(9, 0)};
    appendRow(f, scheduleWrite(1, QDateTime(Older, QTime(8, 0)), "111111", {"3", "3", "3", "3", "3", "3"}, times));
    appendRow(f, scheduleWrite(2, QDateTime(Newest, QTime(8, 0)), "999999", {"1", "1", "1", "1", "1", "1"}, morning));
    appendRow(f, scheduleWrite(3, QDateTime(Newest, QTime(9, 0)), "007aZ9", {"2", "3", "1", "3", "2", "1"}, times));
    appendRow(f, scheduleWrite(4, QDateTime(Older, QTime(10, 0)), "222222", {"1", "1", "1", "1", "1", "1"}, morning));

    auto w = f.start();

    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    // A restored multi-tariff schedule unticks one-tariff operation.
    EXPECT_FALSE(setupPage(*w).CheckOneTarif->isChecked());
    EXPECT_EQ(setupPage(*w).LabeledPass1->text(), QStringLiteral("007aZ9"));
    const char* tariffs[6] = {"2", "3", "1", "3", "2", "1"};
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(tariffOf(*w, zone), QLatin1String(tariffs[zone])) << "zone " << zone;
        EXPECT_EQ(setupPage(*w).Picker_Zone[zone]->time(), times[std::size_t(zone)]) << "zone " << zone;
        EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).Picker_Zone[zone]), zone);  // the zone slots are untouched
    }
    const std::array<QCheckBox*, 4> display = {setupPage(*w).CheckBox1, setupPage(*w).CheckBox2, setupPage(*w).CheckBox3, setupPage(*w).CheckBox4};
    for (std::size_t i = 0; i < display.size(); ++i) {
        // Only the second and fourth display boxes are ticked, as the row's display set has it.
        EXPECT_EQ(display[i]->isChecked(), i == 1 || i == 3) << "CheckBox" << i + 1;
        EXPECT_EQ(setupPage(*w).marks().mark(display[i]), 0) << "start-up values carry no edit mark";
    }
    // Clock, correction, billing day and hour and the write ticks keep the values of a
    // start-up without a table.
    WindowFixture plain;
    // A second window started with no table gives the reference values for the controls the
    // restore must leave alone.
    const auto reference = plain.start();
    const SetupPageDriver restored = setupPage(*w);
    const SetupPageDriver plainPage = setupPage(*reference);
    // Member pointers pick the same spin box from both drivers, so each pair is compared by name.
    for (QSpinBox* SetupPageDriver::*spin : {&SetupPageDriver::SpinDay, &SetupPageDriver::SpinHour, &SetupPageDriver::SpinClock})
        EXPECT_EQ((restored.*spin)->value(), (plainPage.*spin)->value()) << (restored.*spin)->objectName().toStdString();
    for (QCheckBox* SetupPageDriver::*box : {&SetupPageDriver::CheckTime, &SetupPageDriver::CheckShedule, &SetupPageDriver::CheckPassword,
                                       &SetupPageDriver::CheckIndi, &SetupPageDriver::CheckCorrect, &SetupPageDriver::CheckBoxClock})
        EXPECT_EQ((restored.*box)->isChecked(), (plainPage.*box)->isChecked()) << (restored.*box)->objectName().toStdString();
}

TEST(LocalLogStartUp, AOneTariffDayLeavesTheZonesAsTheyWere)
{
    WindowFixture f;
    // A one-tariff row ticks the schedule and one-tariff but no password.
    LocalWriteInput oneTariff = loggedWrite(5, QDateTime(Newest, QTime(8, 0)));
    oneTariff.checkShedule = oneTariff.checkOneTarif = true;
    appendRow(f, oneTariff);

    auto w = f.start();

    EXPECT_TRUE(setupPage(*w).CheckOneTarif->isChecked());
    expectDesignSchedule(*w);
    EXPECT_TRUE(setupPage(*w).LabeledPass1->text().isEmpty());  // no password written that day
}

TEST(LocalLogStartUp, RestoredStartTimesPushNoOtherZone)
{
    // A row of another installation holding only zones 0 to 2: zone 2 at 21:00 lies
    // after the design starts of zones 3 to 5, which must stay where they are.
    WindowFixture f;
    // The row is inserted straight through the table, not through the log's append, so it can hold
    // only the number, date and zones 0 to 2.
    const SettingTable table = SettingTable::inDirectory(f.dir.path());
    ASSERT_TRUE(table.createIfMissing().ok());
    DbParams row = settingInsertParams();
    row.set("c_number", 7.0);
    row.set("date_rec", Newest);
    // Pairs of zone tariff number and start time text for zones 0 to 2.
    const std::pair<double, const char*> zones[3] = {{3, "00:00"}, {1, "20:00"}, {2, "21:00"}};
    for (int zone = 0; zone < 3; ++zone) {
        row.set(QStringLiteral("zone_%1").arg(zone), zones[zone].first);
        row.set(QStringLiteral("time_%1").arg(zone), QString::fromLatin1(zones[zone].second));
    }
    ASSERT_TRUE(table.QueryInsert(row).ok());

    auto w = f.start();

    EXPECT_FALSE(setupPage(*w).CheckOneTarif->isChecked());
    // Zones 0 to 2 come from the row; zones 3 to 5 keep their design starts 11:30, 17:30, 20:30
    // and tariffs 2, 3, 2, though 21:00 lies after them.
    const QTime expectedTimes[6] = {QTime(0, 0), QTime(20, 0), QTime(21, 0), QTime(11, 30), QTime(17, 30), QTime(20, 30)};
    const char* expectedTariffs[6] = {"3", "1", "2", "2", "3", "2"};
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(setupPage(*w).Picker_Zone[zone]->time(), expectedTimes[zone]) << "zone " << zone;
        EXPECT_EQ(tariffOf(*w, zone), QLatin1String(expectedTariffs[zone])) << "zone " << zone;
    }
}

TEST(LocalLogStartUp, AnUnreadableTableShowsItsErrorAndStartUpGoesOn)
{
    WindowFixture f;
    // 4096 bytes of 'x' replace the whole table before start-up.
    const QByteArray damaged(4096, 'x');  // not a dBase file at all
    {
        QFile file(settingPath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    auto w = f.start();

    // Exactly one box: the damaged table is reported once.
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка БД"));
    EXPECT_TRUE(f.presenter.boxes[0].text.contains(QStringLiteral("Таблица Setting.DBF повреждена"))) << f.presenter.boxes[0].text.toStdString();
    // With the table unreadable, the page keeps the same state as after an empty table.
    EXPECT_TRUE(setupPage(*w).CheckOneTarif->isChecked());
    expectDesignSchedule(*w);
    EXPECT_EQ(pages(*w).PageControl1->currentWidget(), pages(*w).TabSheet1);  // start-up ran to its end
    // The damaged file is neither rewritten nor created anew: its bytes are unchanged.
    EXPECT_EQ(fileBytes(settingPath(f)), damaged);
}
