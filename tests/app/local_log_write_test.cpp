// Logging a finished settings write from the window into Setting.DBF: each control into
// its column, the "Установки для записи" ticks deciding which columns are filled, and
// the error boxes. The file is read back with dbfread.
#include "page_drivers.h"
#include "local_log_rows.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include "setup_page_driver.h"

namespace {

// The window starts at once; its clock is set to 2024-04-01 09:41:30, which gives the row's
// date_rec and time_rec, the time kept to the minute as 09:41.
struct LoggingWindow : WindowFixture {
    std::unique_ptr<TFormMain> w = start();

    LoggingWindow()
    {
        clock = QDateTime(QDate(2024, 4, 1), QTime(9, 41, 30));
    }
    QJsonArray rows() { return dbfreadRecords(settingPath(*this)); }
    // Clears every write tick, so a test or case ticks only what it needs.
    void untickAll()
    {
        chooseWrite(setupPage(*w), {.writePassword = false,
                                    .writeClock = false,
                                    .writeCorrection = false,
                                    .writeSchedule = false,
                                    .oneTariff = false,
                                    .writeDisplay = false,
                                    .reset = false});
    }
    // The window as a finished write of meter 4711 leaves it.
    void fillControls()
    {
        // The session's data, not the page fields, is what the log takes for version, operating
        // time, status, correction count and readings.
        MeterData& meter = w->session().data();  // what the meter reported
        meter.identity.emplace().versionText = QStringLiteral("2.15");
        meter.OperatingSeconds = 4000000000u;  // above the signed 32-bit range
        // 0x60 is 96, the value the status column gets.
        meter.StatusByte = 0x60;
        meter.counters.emplace().correctionCountText = QStringLiteral("12");
        meter.readings.emplace();
        meter.readings->billingText = {QStringLiteral("12,5"), QStringLiteral("0,125"), QStringLiteral("3")};
        meter.readings->currentText = {QStringLiteral("100,25"), QStringLiteral("200"), QStringLiteral("0")};
        // Date and time with seconds 9, which the row keeps to the minute as 07:05; display true,
        // false, true, true gives indicator 1 + 4 + 8 = 13.
        chooseWrite(setupPage(*w), {.newPassword = QStringLiteral("0a12B3"),
                                    .date = QDate(2024, 3, 31),
                                    .time = QTime(7, 5, 9),
                                    .summerTimeSwitch = true,
                                    .number = 4711,
                                    .correction = -7,
                                    .tariffs = {{3, 1, 2, 3, 1, 2}},
                                    // rising: no zone is pushed
                                    .starts = {{QTime(0, 0), QTime(5, 0), QTime(7, 0), QTime(12, 0), QTime(18, 0), QTime(22, 15)}},
                                    .billingDay = 15,
                                    .billingHour = 23,
                                    .display = {true, false, true, true}});
    }
};

// The columns a row holds values in, sorted. NULL ones are left out: dbfread reads
// a NULL text column as empty text.
std::string filledColumns(const QJsonObject& record)
{
    // Keys of a record whose value is neither NULL nor empty text, joined with spaces after
    // sorting so two sets compare as one string.
    QStringList filled;
    for (auto it = record.begin(); it != record.end(); ++it)
        if (!it.value().isNull() && it.value() != QJsonValue(QString()))
            filled << it.key();
    filled.sort();
    return filled.join(' ').toStdString();
}

std::string sorted(const QSet<QString>& columns)
{
    // Sorts the set's values in the same way, so it compares equal to filledColumns of a record
    // with exactly these columns.
    QStringList list = columns.values();
    list.sort();
    return list.join(' ').toStdString();
}

} // namespace

TEST(LocalLogWrite, EveryControlGoesIntoItsColumn)
{
    LoggingWindow f;
    f.fillControls();
    f.untickAll();
    // Ticks every write group but one-tariff and reset, so the row fills every column.
    chooseWrite(setupPage(*f.w),
                {.writePassword = true, .writeClock = true, .writeCorrection = true, .writeSchedule = true, .writeDisplay = true});

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();  // the engine's seam; SqlMode is off

    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    const QJsonArray rows = f.rows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    // Commas in the reported texts become decimal points, "12,5" as 12.5; turn_on keeps 4000000000
    // unsigned and status 0x60 becomes 96.
    const std::pair<const char*, QJsonValue> expected[] = {
        {"c_number", 4711},     {"version", "2.15"},    {"turn_on", 4000000000.0}, {"status", 96},
        {"c_date", "2024-03-31"}, {"c_time", "07:05"},  {"summer", true},          {"correct", -7},
        {"pass", "0a12B3"},     {"t_1_1", 12.5},        {"t_1_c", 100.25},         {"t_2_1", 0.125},
        {"t_2_c", 200},         {"t_3_1", 3},           {"t_3_c", 0},              {"zone_0", 3},
        {"time_0", "00:00"},    {"zone_1", 1},          {"time_1", "05:00"},       {"zone_2", 2},
        {"time_2", "07:00"},    {"zone_3", 3},          {"time_3", "12:00"},       {"zone_4", 1},
        {"time_4", "18:00"},    {"zone_5", 2},          {"time_5", "22:15"},       {"report", false},
        {"date_rec", "2024-04-01"}, {"time_rec", "09:41"}, {"ncorrect", 12},       {"indicator", 1 + 4 + 8},
        {"account_d", 15},      {"account_h", 23},
    };
    // The row has exactly these 34 columns, the same count as the created table's fields.
    EXPECT_EQ(row.size(), int(std::size(expected)));
    for (const auto& [column, value] : expected) {
        const QJsonValue stored = row.value(QLatin1String(column));
        if (value.isDouble())
            EXPECT_DOUBLE_EQ(stored.toDouble(-1), value.toDouble()) << column;
        else
            EXPECT_EQ(stored, value) << column << " = " << stored.toVariant().toString().toStdString();
    }
}

TEST(LocalLogWrite, TheTicksDecideWhichColumnsAreFilled)
{
    // These 14 columns are filled whatever is ticked: identity, status, readings, record date and
    // time and correction count.
    const QSet<QString> always = {"c_number", "version", "turn_on", "status", "t_1_1", "t_1_c", "t_2_1",
                                  "t_2_c", "t_3_1", "t_3_c", "report", "date_rec", "time_rec", "ncorrect"};
    const QSet<QString> zones = {"zone_0", "zone_1", "zone_2", "zone_3", "zone_4", "zone_5",
                                 "time_0", "time_1", "time_2", "time_3", "time_4", "time_5"};
    struct Case {
        const char* ticked;
        WriteChoices tick;
        QSet<QString> columns;  // besides those always filled
    };
    // One-tariff fills only zone_0 of the zone columns; a full schedule fills all six zones and
    // six times; both also fill the billing day and hour.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"reset only", {.reset = true}, {}},
        {"display set", {.writeDisplay = true}, {"indicator"}},
        {"clock", {.writeClock = true}, {"c_date", "c_time", "summer"}},
        {"correction", {.writeCorrection = true}, {"correct"}},
        {"password", {.writePassword = true}, {"pass"}},
        {"one-tariff schedule", {.writeSchedule = true, .oneTariff = true}, {"zone_0", "account_d", "account_h"}},
        {"schedule", {.writeSchedule = true}, zones + QSet<QString>{"account_d", "account_h"}},
    };

    // All cases are logged into one table in turn, so row i belongs to case i.
    LoggingWindow f;
    f.fillControls();
    for (const Case& c : cases) {
        f.untickAll();
        chooseWrite(setupPage(*f.w), c.tick);
        takeWriteInputs(*f.w);
        f.w->session().logFinishedWrite();
    }
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    const QJsonArray rows = f.rows();
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(filledColumns(rows[i].toObject()), sorted(always + cases[i].columns)) << cases[i].ticked;
    // Row 6 is the one-tariff case; its zone_0 holds 0 instead of the page's first tariff 3.
    EXPECT_EQ(rows[6].toObject().value("zone_0"), QJsonValue(0));  // one tariff
}

TEST(LocalLogWrite, ACurrentReadingThatIsNoNumberWritesNoRow)
{
    LoggingWindow f;
    f.fillControls();
    // "12.5.1" is no number, so logging stops before any row is written.
    f.w->session().data().readings->currentText[1] = QStringLiteral("12.5.1");

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();

    EXPECT_EQ(f.rows().size(), 0);
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
    // The error box carries the program's caption and quotes the bad reading.
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Программирование Коврел 480"));
    EXPECT_TRUE(f.presenter.boxes[0].text.contains(QStringLiteral("12.5.1"))) << f.presenter.boxes[0].text.toStdString();
}

TEST(LocalLogWrite, MissingBillingDayReadingsStayNullAndTheRowIsWritten)
{
    LoggingWindow f;
    f.fillControls();
    // Billing reading 1 becomes 7; reading 3 keeps its text "3" yet still comes out NULL after the
    // empty reading 2.
    f.w->session().data().readings->billingText[0] = QStringLiteral("7");
    f.w->session().data().readings->billingText[1].clear();  // not reported: this one and the next stay NULL

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();

    const QJsonArray rows = f.rows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.value("t_1_1"), QJsonValue(7));
    EXPECT_TRUE(row.value("t_2_1").isNull());
    EXPECT_TRUE(row.value("t_3_1").isNull());
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(LocalLogWrite, ATableRemovedSinceStartUpIsCreatedAgainAndSaidInTheLog)
{
    LoggingWindow f;
    f.fillControls();
    // The table is removed after start-up and the log page cleared, so the log afterwards holds
    // only what logging the write adds.
    ASSERT_TRUE(QFile::remove(settingPath(f)));
    logPage(*f.w).Memo_Terminal->clear();

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();

    EXPECT_EQ(f.rows().size(), 1);
    // The log holds exactly one line: the table's creation.
    EXPECT_EQ(logPage(*f.w).Memo_Terminal->toPlainText(), QStringLiteral("Создана таблица Setting.DBF"));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(LocalLogWrite, UnknownCurrentReadingsAreLoggedEmptyAndNamedInTheLog)
{
    // F12 came before the first readings reply: the meter is programmed all the same.
    LoggingWindow f;
    f.fillControls();
    // All three current readings cleared, as before the first readings reply.
    for (QString& reading : f.w->session().data().readings->currentText)
        reading.clear();
    logPage(*f.w).Memo_Terminal->clear();

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();

    const QJsonArray rows = f.rows();
    ASSERT_EQ(rows.size(), 1);
    for (const char* column : {"t_1_c", "t_2_c", "t_3_c"})
        EXPECT_TRUE(rows[0].toObject().value(QLatin1String(column)).isNull()) << column;
    // The rest of the row is written as usual, here the meter number 4711.
    EXPECT_EQ(rows[0].toObject().value("c_number"), QJsonValue(4711));
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    // One log line names the three unknown readings and says they are empty in the log.
    EXPECT_EQ(logPage(*f.w).Memo_Terminal->toPlainText(),
              QStringLiteral("Текущие показания Т1, Т2, Т3 не были считаны со счетчика: в журнале они пустые"));
}

TEST(LocalLogWrite, LogLinesFollowTheTerminalSwitch)
{
    // With "Включен" off nothing reaches the log and nothing beeps.
    LoggingWindow f;
    f.fillControls();
    setupPage(*f.w).EditTariff2->clear();
    // The table removed and EditTariff2 cleared, so the write would otherwise add lines, such as
    // the creation line, to the log.
    ASSERT_TRUE(QFile::remove(settingPath(f)));
    logPage(*f.w).Memo_Terminal->clear();
    logPage(*f.w).CheckBox_Terminal->setChecked(false);
    // The beep count before the write, to show that the write adds none with the terminal switch
    // off.
    const int beeps = f.beeps;

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();

    EXPECT_EQ(f.rows().size(), 1);
    EXPECT_TRUE(logPage(*f.w).Memo_Terminal->toPlainText().isEmpty()) << logPage(*f.w).Memo_Terminal->toPlainText().toStdString();
    EXPECT_EQ(f.beeps, beeps);
}

// What the meter reported is logged from the session's values, never parsed back from
// the fields that show it: a field showing something else (another meter's reading
// before the first poll, a text the program did not put there) changes nothing.
TEST(LocalLogWrite, DecodedValuesAreLoggedAsTheMeterReportedThem)
{
    LoggingWindow f;
    f.fillControls();
    // Every field showing a reported value is overwritten with "9", which matches none of the
    // session's values.
    for (QLineEdit* field : {setupPage(*f.w).LabeledVersion, setupPage(*f.w).LabeledNCorrect, setupPage(*f.w).LabeledTariff1, setupPage(*f.w).LabeledTariff2,
                             setupPage(*f.w).LabeledTariff3, setupPage(*f.w).EditTariff1, setupPage(*f.w).EditTariff2, setupPage(*f.w).EditTariff3})
        field->setText(QStringLiteral("9"));

    takeWriteInputs(*f.w);

    f.w->session().logFinishedWrite();

    const QJsonArray rows = f.rows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    const std::pair<const char*, QJsonValue> expected[] = {
        {"version", "2.15"}, {"ncorrect", 12}, {"t_1_1", 12.5}, {"t_2_1", 0.125}, {"t_3_1", 3},
        {"t_1_c", 100.25},   {"t_2_c", 200},   {"t_3_c", 0},
    };
    // Each column still holds the session's value: version "2.15", correction count 12 and the six
    // readings from fillControls.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(row.value(column), value) << column;
}
