// The local settings log end to end: a settings write to the virtual meter appends
// exactly one row to Setting.DBF holding what the window showed and was told to write,
// and the "База данных" page shows that row, at once when it is open.
#include "page_drivers.h"
#include "../records/dbf_reader.h"
#include "app/indicator_shape.h"
#include "e2e_fixture.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Parses a displayed number with the default locale, so decimal commas are accepted. A failed
// parse is reported as a test failure naming the field.
double shownNumber(const QLineEdit* field)
{
    bool ok = false;
    const double value = QLocale().toDouble(field->text(), &ok);
    EXPECT_TRUE(ok) << field->objectName().toStdString() << ": " << field->text().toStdString();
    return value;
}

} // namespace

TEST(LocalLogE2e, ASettingsWriteLogsOneRowOfWhatTheWindowHeldAndTheBrowsePageShowsIt)
{
    // Distinct meter values let each logged column be traced back to its source.
    MeterState meter = defaultMeterState();
    meter.factoryNumber = 31415;
    meter.versionMajor = 2;
    meter.versionMinor = 7;
    meter.corrections = 4;
    meter.billingReadings = TariffEnergy{400, 800, 1200};
    meter.password = toCp1251(QStringLiteral("ab12cd"));
    E2eFixture f(meter);
    TFormMain& w = f.start();
    const WindowDriver d{w};
    ASSERT_TRUE(f.connect());
    // One more frame than a full cycle ensures every poll step has been answered at least once.
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps + 1));
    ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionSetting")->isEnabled() && setupPage(w).SpinEdit_Number->value() == 31415; }));
    const QString logPath = SettingTable::inDirectory(f.dir.path()).path();
    // The log must start empty so that exactly one new row can be attributed to the write.
    ASSERT_EQ(dbfreadRecords(logPath).size(), 0);

    // What to write: clock, password, schedule and display set.
    const std::array<int, 6> tariffs = {1, 3, 2, 3, 2, 1};
    const std::array<std::optional<QTime>, 6> starts = {QTime(0, 0), QTime(6, 0), QTime(9, 0), QTime(13, 0), QTime(19, 0), QTime(22, 30)};
    // The access password matches the meter's, so the write is accepted.
    chooseWrite(setupPage(w), {.accessPassword = QStringLiteral("ab12cd"),
                               .writePassword = true,
                               .newPassword = QStringLiteral("0Zx9y8"),
                               .writeClock = true,
                               .date = QDate::currentDate(),
                               .time = QTime(12, 34),
                               .summerTimeSwitch = false,
                               .writeSchedule = true,
                               .oneTariff = false,
                               .tariffs = tariffs,
                               .starts = starts,
                               .billingDay = 20,
                               .billingHour = 5,
                               .writeDisplay = true,
                               .display = {true, true, false, false}});

    // What the window shows of the meter as the write starts.
    const QString version = setupPage(w).LabeledVersion->text();
    // These values are captured before the write so the logged row can be compared with what was
    // shown.
    const int corrections = setupPage(w).LabeledNCorrect->text().toInt();
    const std::uint8_t status = w.session().data().StatusByte;
    const std::uint32_t operating = w.session().data().OperatingSeconds;
    const double billing[3] = {shownNumber(setupPage(w).LabeledTariff1), shownNumber(setupPage(w).LabeledTariff2), shownNumber(setupPage(w).LabeledTariff3)};
    const double current[3] = {shownNumber(setupPage(w).EditTariff1), shownNumber(setupPage(w).EditTariff2), shownNumber(setupPage(w).EditTariff3)};
    // The version is built from the major and minor parts set above, 2 and 7.
    ASSERT_EQ(version, QStringLiteral("2.7"));

    // The browse view is open on today while the write runs.
    d.action("ActionOpen")->trigger();
    // Today's view starts empty.
    ASSERT_EQ(databasePage(w).StatusBar2Panel0->text(), QStringLiteral(" Записей: 0"));

    d.action("ActionSetting")->trigger();
    // A green indicator marks the write as finished successfully.
    ASSERT_TRUE(f.waitUntil([&] { return !d.indicator()->isHidden() && d.indicator()->fill() == QColor(0, 255, 0); }, 10000));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    // The open view lists the new row as soon as it is logged.
    EXPECT_EQ(databasePage(w).StatusBar2Panel0->text(), QStringLiteral(" Записей: 1"));
    // Column 2 of the browse grid holds the factory number.
    ASSERT_EQ(databasePage(w).DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(databasePage(w).DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("31415"));
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));  // polling again: no second row

    // The log file is read directly, independent of the browse page.
    const QJsonArray rows = dbfreadRecords(logPath);
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.value("c_number").toDouble(), 31415);
    EXPECT_EQ(row.value("version").toString(), version);
    EXPECT_EQ(row.value("ncorrect").toInt(), corrections);
    EXPECT_EQ(row.value("status").toInt(), status);
    // The operating counter runs on; the row holds it as of the last counter reply.
    EXPECT_GE(row.value("turn_on").toDouble(), double(operating));
    // The upper bound allows ten seconds for the counter to advance between its last reply and the
    // logging.
    EXPECT_LE(row.value("turn_on").toDouble(), double(operating) + 10);
    const char* billingColumns[3] = {"t_1_1", "t_2_1", "t_3_1"};
    const char* currentColumns[3] = {"t_1_c", "t_2_c", "t_3_c"};
    for (int t = 0; t < 3; ++t) {
        // The default of -1 makes a missing column fail instead of reading as zero.
        EXPECT_DOUBLE_EQ(row.value(billingColumns[t]).toDouble(-1), billing[t]) << billingColumns[t];
        EXPECT_DOUBLE_EQ(row.value(currentColumns[t]).toDouble(-1), current[t]) << currentColumns[t];
    }
    EXPECT_EQ(row.value("c_date").toString(), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(row.value("c_time").toString(), QStringLiteral("12:34"));
    EXPECT_EQ(row.value("summer"), QJsonValue(false));
    EXPECT_EQ(row.value("pass").toString(), QStringLiteral("0Zx9y8"));
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(row.value(QStringLiteral("zone_%1").arg(zone)).toInt(), tariffs[zone]) << zone;
        EXPECT_EQ(row.value(QStringLiteral("time_%1").arg(zone)).toString(), starts[zone]->toString("HH:mm")) << zone;
    }
    EXPECT_EQ(row.value("account_d").toInt(), 20);
    EXPECT_EQ(row.value("account_h").toInt(), 5);
    // Only the first two of the four display flags are set. This is consistent with them forming
    // the low two bits of 3.
    EXPECT_EQ(row.value("indicator").toInt(), 3);
    EXPECT_TRUE(row.value("correct").isNull());  // not ticked
    EXPECT_EQ(row.value("report"), QJsonValue(false));
    // The record date is the day of the write, separate from the clock date that was written.
    EXPECT_EQ(row.value("date_rec").toString(), QDate::currentDate().toString(Qt::ISODate));

    // The browse page lists it.
    databasePage(w).DTP1->setDate(QDate::currentDate().addDays(-1));
    databasePage(w).DTP2->setDate(QDate::currentDate().addDays(1));
    databasePage(w).SpinFilter->setValue(31415);
    d.action("ActionOpen")->trigger();
    // Opening the log also switches to its tab.
    EXPECT_EQ(pages(w).PageControl1->currentWidget(), pages(w).TabSheet5);
    EXPECT_EQ(databasePage(w).StatusBar2Panel0->text(), QStringLiteral(" Записей: 1"));
    ASSERT_EQ(databasePage(w).DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(databasePage(w).DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("31415"));
    // Column 11 shows the new password as plain text.
    EXPECT_EQ(databasePage(w).DBGrid1->model()->index(0, 11).data().toString(), QStringLiteral("0Zx9y8"));
    EXPECT_EQ(databasePage(w).DBGrid1->model()->index(0, 9).data().toString(), QStringLiteral("нет"));
}
