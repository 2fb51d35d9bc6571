// The "База данных" page: the grid's columns and titles, the date and number filter,
// the row count, the open and closed states, and closing on any filter change.
#include "page_drivers.h"
#include "local_log_rows.h"
#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Three days of May 2024 with a gap on May 7, so a range of May 7 alone matches no stored row
// while May 5 and May 8 are the outer ends of what is stored.
const QDate May5(2024, 5, 5);
const QDate May6(2024, 5, 6);
const QDate May8(2024, 5, 8);

// Setting.DBF gets four rows before start-up: meter 101 on May 5, 102 and 101 on May 6, 103 on May
// 8; the grid lists them in this appending order.
struct BrowseWindow : WindowFixture {
    std::unique_ptr<TFormMain> w;

    BrowseWindow()
    {
        // The first row ticks the clock with summer time on, the second ticks it with summer time
        // off, the third leaves the clock unticked; these three give the "да", "нет" and empty
        // cells of the summer time column.
        LocalWriteInput first = loggedWrite(101, QDateTime(May5, QTime(8, 5)));
        first.checkTime = first.summer = true;
        first.date = May5;
        first.time = QTime(8, 4);
        LocalWriteInput second = loggedWrite(102, QDateTime(May6, QTime(9, 0)));
        second.checkTime = true;  // summer time off
        second.date = May6;
        second.time = QTime(9, 0);
        // The rows are appended before start(), so the window starts on a table that already holds
        // all four.
        appendRow(*this, first);
        appendRow(*this, second);
        appendRow(*this, loggedWrite(101, QDateTime(May6, QTime(10, 0))));  // clock not written
        appendRow(*this, loggedWrite(103, QDateTime(May8, QTime(11, 0))));
        w = start();
    }
    // The model behind DBGrid1; it has no rows while the view is closed.
    QAbstractItemModel* grid() const { return databasePage(*w).DBGrid1->model(); }
    QString cell(int row, int column) const { return grid()->index(row, column).data().toString(); }
    // Column 2 is "Номер", so this returns the meter number of each shown row in grid order.
    QStringList numbers() const
    {
        QStringList out;
        for (int row = 0; row < grid()->rowCount(); ++row)
            out << cell(row, 2);
        return out;
    }
    // The closed state: Open available, Close not, an empty grid and an empty row count label.
    void expectClosed() const
    {
        EXPECT_TRUE(WindowDriver(*w).action("ActionOpen")->isEnabled());
        EXPECT_FALSE(WindowDriver(*w).action("ActionClose")->isEnabled());
        EXPECT_EQ(grid()->rowCount(), 0);
        EXPECT_TRUE(databasePage(*w).StatusBar2Panel0->text().isEmpty());
    }
    // The filter is set first and Open is triggered last, because any filter change closes an open
    // view; number 0 shows every meter, as the first filter case returns all four rows.
    void open(int number, QDate from, QDate to)
    {
        databasePage(*w).SpinFilter->setValue(number);
        databasePage(*w).DTP1->setDate(from);
        databasePage(*w).DTP2->setDate(to);
        WindowDriver(*w).action("ActionOpen")->trigger();
    }
};

} // namespace

TEST(LocalLogBrowse, TheGridHasItsColumnsInOrderAndStartsClosed)
{
    BrowseWindow f;
    const QStringList titles = {
        "Дата зап.", "Время зап.", "Номер", "Версия", "Время вкл.", "Счет. корр.", "Дата", "Время", "Статус",
        "Летн. время", "Коррекция", "Пароль", "Индикатор", "Т1 (1 число)", "Т1 (тек.)", "Т2 (1 число)",
        "Т2 (тек.)", "Т3 (1 число)", "Т3 (тек.)", "Зона", "Время", "Зона", "Время", "Зона", "Время", "Зона",
        "Вреия", "Зона", "Время", "Зона", "Время", "Расч. день", "Расч. час"};
    QStringList shown;
    // Reads each horizontal header title in column order, so the comparison checks the titles,
    // their count and their order at once.
    for (int column = 0; column < f.grid()->columnCount(); ++column)
        shown << f.grid()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(shown, titles);
    f.expectClosed();
    // At start both dates are today and the number filter is 0.
    EXPECT_EQ(databasePage(*f.w).DTP1->date(), QDate::currentDate());
    EXPECT_EQ(databasePage(*f.w).DTP2->date(), QDate::currentDate());
    EXPECT_EQ(databasePage(*f.w).SpinFilter->value(), 0);
}

// Whole range gives all four rows, May 6 alone gives 102 then 101, number 101 over the month gives
// its two rows, while May 7, a reversed range and unknown number 999 give none; even an empty
// result opens the view.
TEST(LocalLogBrowse, TheFilterKeepsTheDateRangeInclusiveAndOneNumber)
{
    struct Case {
        int number;
        QDate from, to;
        QStringList numbers;
    };
    const Case cases[] = {
        {0, May5, May8, {"101", "102", "101", "103"}},
        {0, May6, May6, {"102", "101"}},
        {101, QDate(2024, 5, 1), QDate(2024, 5, 31), {"101", "101"}},
        {0, QDate(2024, 5, 7), QDate(2024, 5, 7), {}},
        {0, May8, May5, {}},  // first date after the last
        {999, May5, May8, {}},
    };
    // One window serves every case; the next open changes the filter, which closes the previous
    // view first.
    BrowseWindow f;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2..%3").arg(c.number).arg(c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate)).toStdString());
        // Going back to TabSheet1 before each open makes the page check prove that opening
        // switches to TabSheet5 each time.
        pages(*f.w).PageControl1->setCurrentWidget(pages(*f.w).TabSheet1);
        f.open(c.number, c.from, c.to);
        EXPECT_EQ(f.numbers(), c.numbers);
        // The count label has a leading space and shows the number of shown rows, " Записей: 0"
        // for an empty result.
        EXPECT_EQ(databasePage(*f.w).StatusBar2Panel0->text(), QStringLiteral(" Записей: %1").arg(c.numbers.size()));
        EXPECT_FALSE(WindowDriver(*f.w).action("ActionOpen")->isEnabled());
        EXPECT_TRUE(WindowDriver(*f.w).action("ActionClose")->isEnabled());
        EXPECT_EQ(pages(*f.w).PageControl1->currentWidget(), pages(*f.w).TabSheet5);
    }
    // An empty result shows no message box.
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(LocalLogBrowse, CellsShowDatesNumbersAndTheSummerTimeColumn)
{
    BrowseWindow f;
    // May 5 to May 6 selects the first three appended rows, so row 0 has the summer time on, row 1
    // off and row 2 no clock written.
    f.open(0, May5, May6);
    ASSERT_EQ(f.grid()->rowCount(), 3);
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("05.05.2024"));  // date_rec, short date
    EXPECT_EQ(f.cell(0, 1), QStringLiteral("08:05"));
    // "2.1" is the version every loggedWrite row carries.
    EXPECT_EQ(f.cell(0, 3), QStringLiteral("2.1"));
    EXPECT_EQ(f.cell(0, 6), QStringLiteral("05.05.2024"));  // c_date
    EXPECT_EQ(f.cell(0, 7), QStringLiteral("08:04"));
    EXPECT_EQ(f.cell(0, 14), QStringLiteral("1,5"));         // t_1_c, decimal comma
    // "2" is the second current reading loggedWrite stores, shown without a decimal part.
    EXPECT_EQ(f.cell(0, 16), QStringLiteral("2"));
    EXPECT_EQ(f.cell(0, 11), QString());                     // no password written
    // "Летн. время": yes, no, and empty where the clock was not written.
    EXPECT_EQ(f.cell(0, 9), QStringLiteral("да"));
    EXPECT_EQ(f.cell(1, 9), QStringLiteral("нет"));
    EXPECT_EQ(f.cell(2, 9), QString());
}

TEST(LocalLogBrowse, AnyFilterChangeClosesTheView)
{
    BrowseWindow f;
    // Each change sets a value different from what open() set, so the control really changes; the
    // fourth closes through the action itself.
    const std::function<void()> changes[] = {
        [&] { databasePage(*f.w).SpinFilter->setValue(101); },
        [&] { databasePage(*f.w).DTP1->setDate(May6); },
        [&] { databasePage(*f.w).DTP2->setDate(May6); },
        [&] { WindowDriver(*f.w).action("ActionClose")->trigger(); },
    };
    for (const auto& change : changes) {
        // Reopened on each pass, since the previous change closed the view.
        f.open(0, May5, May8);
        ASSERT_EQ(f.grid()->rowCount(), 4);
        change();
        f.expectClosed();
    }
}

TEST(LocalLogBrowse, ARowLoggedWhileOpenShowsAtOnceWithinTheFilter)
{
    BrowseWindow f;
    f.open(0, May5, May8);
    pages(*f.w).PageControl1->setCurrentWidget(pages(*f.w).TabSheet1);  // the operator goes on writing
    // The new write is meter 104 with readings given, dated May 8 12:00, inside the open May 5 to
    // May 8 range.
    f.w->session().data().readings.emplace().currentText = {"1", "2", "3"};
    setupPage(*f.w).SpinEdit_Number->setValue(104);
    f.clock = QDateTime(May8, QTime(12, 0));
    // The write inputs are taken from the window before the finished write is logged, the order
    // every logging test here uses.
    takeWriteInputs(*f.w);
    f.w->session().logFinishedWrite();
    // The new row is added at the end of the open view without reopening it, and the count label
    // follows.
    EXPECT_EQ(f.numbers(), (QStringList{"101", "102", "101", "103", "104"}));
    EXPECT_EQ(databasePage(*f.w).StatusBar2Panel0->text(), QStringLiteral(" Записей: 5"));
    EXPECT_TRUE(WindowDriver(*f.w).action("ActionClose")->isEnabled());
    EXPECT_EQ(pages(*f.w).PageControl1->currentWidget(), pages(*f.w).TabSheet1);  // the page stays where it was

    // A row outside the filter changes nothing shown.
    f.clock = QDateTime(May8.addDays(1), QTime(12, 0));
    // May 9 lies after the last filter date, so this row is stored but not shown.
    takeWriteInputs(*f.w);
    f.w->session().logFinishedWrite();
    EXPECT_EQ(f.grid()->rowCount(), 5);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(LocalLogBrowse, NotOfferedInProductionDatabaseMode)
{
    WindowFixture f;
    // A configuration with an Sql key puts the window in production database mode.
    f.writeConfig("Sql=\n");
    auto w = f.start();
    const WindowDriver d{*w};
    EXPECT_FALSE(d.action("ActionOpen")->isEnabled());  // also after the filter dates were set at start-up
    EXPECT_FALSE(d.action("ActionClose")->isEnabled());
}
