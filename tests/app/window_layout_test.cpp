// The main window as laid out: size, pages, group boxes, actions, menus, defaults,
// timers, accessible names and the other windows.
#include "page_drivers.h"
#include "app/about_box.h"
#include "app/form_help.h"
#include "app/page_visibility.h"
#include "app/secondary_windows.h"
#include "window_fixture.h"
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Each test gets a fresh fixture and a window started from it. Members are initialised in
// declaration order, so `f` must stay declared before `w`; otherwise `start()` would run on an
// unconstructed fixture.
struct WindowLayout : ::testing::Test {
    WindowFixture f;
    std::unique_ptr<TFormMain> w = f.start();
};

} // namespace

TEST_F(WindowLayout, ClientAreaAndPages)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Программирование Коврел 480 (ЛЕНТАР-3ДМ)"));
    // As large as its contents, never less than the client area of 633 x 437, and not
    // resizable.
    EXPECT_GE(w->width(), 633);
    // The menu bar's hinted height is taken off the window height, so the 437 bound applies to the
    // area under the menu. For example, with a 22 px menu bar, a window 459 px tall is the least
    // that passes.
    EXPECT_GE(w->height() - WindowDriver(*w).get<QMenuBar>("MainMenu1")->sizeHint().height(), 437);
    // A window whose minimum and maximum sizes are equal cannot be resized, so this one comparison
    // checks that the size is fixed.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());

    const PagesDriver p = pages(*w);
    // Both the page widgets and their captions are compared by position. A page with the right
    // caption at the wrong index therefore fails, as does a correct page under another caption.
    const QList<QWidget*> inOrder{p.TabSheet1, p.TabSheet6, p.TabSheet3, p.TabSheet4, p.TabSheet5};
    const QStringList captions{"Установка", "Plc-модем", "Журнал", "Протокол", "База данных"};
    ASSERT_EQ(p.PageControl1->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.PageControl1->widget(i), inOrder[i]);
        EXPECT_EQ(p.PageControl1->tabText(i), captions[i]);
    }
    // The journal page holds an inner tab widget of its own, with the yearly journal first and the
    // consumption journal second.
    EXPECT_EQ(journalPage(*w).PageControl2->tabText(0), QStringLiteral("Годовой журнал"));
    EXPECT_EQ(journalPage(*w).PageControl2->tabText(1), QStringLiteral("Журнал потребления"));
}

TEST_F(WindowLayout, GroupBoxesOfTheSetupPage)
{
    struct Group {
        QGroupBox* box;
        const char* caption;
    };
    // Captions are compared exactly, including their leading and trailing spaces and the colons.
    // The literals are UTF-8 bytes, so they are turned into QString with `fromUtf8` before
    // comparing.
    const Group groups[] = {
        {setupPage(*w).GroupBox1, " О счетчике "},
        {setupPage(*w).GroupStatus, " Статус : "},
        {setupPage(*w).GroupCalendar, " Календарь : "},
        {setupPage(*w).GroupBox2, " Установки для записи "},
        {setupPage(*w).GroupBoxCounts, " Показания (на расч. день/тек.) : "},
        {setupPage(*w).GroupSchedule, " Расписание : "},
        {setupPage(*w).GroupBox4, " Индикация "},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.caption);
        // Each of these seven boxes must be a direct child of the setup page. The correction box
        // and the two PLC boxes below are checked only by title.
        EXPECT_EQ(g.box->parentWidget(), pages(*w).TabSheet1);
        EXPECT_EQ(g.box->title(), QString::fromUtf8(g.caption));
    }
    EXPECT_EQ(setupPage(*w).GroupBox3->title(), QStringLiteral(" Пересчет коррекции "));
    EXPECT_EQ(plcPage(*w).GroupBox5->title(), QStringLiteral(" Группа и адрес "));
    EXPECT_EQ(plcPage(*w).GroupBox13->title(), QStringLiteral(" Маршруты ретрансляции "));

    // Three columns: the meter over its status; the calendar over the write settings,
    // with the display set under both; the readings over the schedule.
    w->show();
    // Geometries are final only after the window is shown and its pending layout events have run.
    // Read before this, the comparisons below would see default rectangles.
    QCoreApplication::processEvents();
    auto g = [](const QWidget* box) { return box->geometry(); };
    // The first two comparisons put the three columns left to right. The next three stack each
    // column's upper box above its lower one.
    EXPECT_LT(g(setupPage(*w).GroupBox1).right(), g(setupPage(*w).GroupCalendar).left());
    EXPECT_LT(g(setupPage(*w).GroupCalendar).right(), g(setupPage(*w).GroupBoxCounts).left());
    EXPECT_LT(g(setupPage(*w).GroupBox1).bottom(), g(setupPage(*w).GroupStatus).top());
    EXPECT_LT(g(setupPage(*w).GroupCalendar).bottom(), g(setupPage(*w).GroupBox2).top());
    EXPECT_LT(g(setupPage(*w).GroupBoxCounts).bottom(), g(setupPage(*w).GroupSchedule).top());
    EXPECT_LT(g(setupPage(*w).GroupStatus).bottom(), g(setupPage(*w).GroupBox4).top());
    EXPECT_LT(g(setupPage(*w).GroupBox2).bottom(), g(setupPage(*w).GroupBox4).top());
    // The display box spans two columns: it starts at the meter box's left edge and ends at the
    // calendar's right edge.
    EXPECT_EQ(g(setupPage(*w).GroupBox4).left(), g(setupPage(*w).GroupBox1).left());
    EXPECT_EQ(g(setupPage(*w).GroupBox4).right(), g(setupPage(*w).GroupCalendar).right());
    // The display box and the schedule share a bottom edge, so the three columns end level.
    EXPECT_EQ(g(setupPage(*w).GroupSchedule).bottom(), g(setupPage(*w).GroupBox4).bottom());
}

TEST_F(WindowLayout, EverythingFitsTheFixedWindow)
{
    // The scanner panel and the reject action are hidden outside production-database mode. They
    // are shown here so that the widest tool bar is the one measured.
    WindowDriver(*w).widget("Panel5")->setVisible(true);  // the widest tool bar: scanner panel and indicator
    WindowDriver(*w).action("ActionSpoilage")->setVisible(true);
    w->show();  // local mode: activation identifies nobody
    w->session().writeOutcome(true);
    QCoreApplication::processEvents();
    // Only direct children are taken. `QRect::contains` with a rectangle demands that the whole
    // box lie inside the page, not just overlap it.
    for (QGroupBox* box : pages(*w).TabSheet1->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(pages(*w).TabSheet1->rect().contains(box->geometry())) << box->objectName().toStdString();
    // The indicator at the right end of the tool bar is not pushed into an overflow menu.
    EXPECT_TRUE(WindowDriver(*w).indicator()->isVisible());
    // The indicator's right edge is mapped into tool bar coordinates. For example, an indicator 40
    // px wide at x = 580 ends at 620, and that must not exceed the tool bar's width.
    EXPECT_LE(WindowDriver(*w).indicator()->mapTo(WindowDriver(*w).get<QToolBar>("ToolBar1"), QPoint(WindowDriver(*w).indicator()->width(), 0)).x(), WindowDriver(*w).get<QToolBar>("ToolBar1")->width());
}

TEST_F(WindowLayout, ActionsInOrderWithCaptionsHintsKeysAndState)
{
    struct Action {
        const char* name;
        const char* caption;
        const char* hint;
        QKeySequence key;
        bool enabled;
    };
    const Action actions[] = {
        {"ActionConnect", "&Установить", "Установить связь", {}, true},
        {"ActionDisconnect", "&Разорвать", "Разорвать связь", {}, false},
        {"ActionSetting", "&Записать", "Записать установки", QKeySequence(Qt::Key_F12), false},
        {"ActionReset", "&Сброс изменений", "Сброс изменений", {}, true},
        {"ActionOpen", "&Открыть", "открыть таблицу", {}, true},
        {"ActionClose", "&Закрыть", "Закрыть таблицу", {}, false},
        {"ActionSpoilage", "&Брак", "Брак", QKeySequence(Qt::Key_F4), true},
        {"ActionFocusCorrect", "", "", QKeySequence(Qt::Key_F8), true},
        {"ActionCountCorrect", "", "Пересчет коррекции", QKeySequence(Qt::Key_F9), false},
    };
    // The window's own action list must hold exactly these nine, in this order. Adding or
    // reordering an action fails here before any field is compared.
    ASSERT_EQ(w->actions().size(), 9);
    for (int i = 0; i < 9; ++i) {
        const Action& a = actions[i];
        QAction* action = w->actions()[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(action->objectName(), QLatin1String(a.name));
        EXPECT_EQ(action->text(), QString::fromUtf8(a.caption));
        // An empty hint skips the tooltip check. This applies to `ActionFocusCorrect`, which has
        // neither caption nor hint and exists only for its F8 key.
        if (*a.hint) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(a.hint));
        }
        // A default-constructed `QKeySequence` in the table means the action must have no shortcut
        // at all.
        EXPECT_EQ(action->shortcut(), a.key);
        // A hidden action (the reject action outside production-database mode) is off.
        EXPECT_EQ(action->isEnabled(), a.enabled && action->isVisible());
    }
    // Tool buttons show the hints; the open button its own.
    EXPECT_EQ(WindowDriver(*w).toolButton("ToolButton5")->toolTip(), QStringLiteral("Записать установки"));
    // Disabling and re-enabling the open action, then reading the tooltip again, checks that the
    // button keeps its own capitalised tip rather than falling back to the action's hint.
    EXPECT_EQ(WindowDriver(*w).toolButton("ToolButton9")->toolTip(), QStringLiteral("Открыть таблицу"));
    WindowDriver(*w).action("ActionOpen")->setEnabled(false);
    WindowDriver(*w).action("ActionOpen")->setEnabled(true);
    EXPECT_EQ(WindowDriver(*w).toolButton("ToolButton9")->toolTip(), QStringLiteral("Открыть таблицу"));
    // These two buttons take their caption, icon and state from their default action, which is why
    // hiding the reject action also hides its button.
    EXPECT_EQ(WindowDriver(*w).toolButton("ToolButton1")->defaultAction(), WindowDriver(*w).action("ActionConnect"));
    EXPECT_EQ(WindowDriver(*w).toolButton("ToolButton11")->defaultAction(), WindowDriver(*w).action("ActionSpoilage"));
}

TEST_F(WindowLayout, MenusAndTheirItems)
{
    // This collects a menu's entries as text, with each separator written as "-", so a whole menu
    // compares as one list.
    auto texts = [](const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(texts(WindowDriver(*w).menu("N1")), (QStringList{"&Порт", "&Скорость", "-", "&Установить", "&Разорвать", "-", "С&тенд…", "-", "В&ыход"}));
    EXPECT_EQ(texts(WindowDriver(*w).menu("NBaud")), (QStringList{"1200", "2400", "4800", "9600"}));
    // The item texts carry their keys after a tab, such as "&Записать\tF12"; without the tab, the
    // key would not show in the menu's key column.
    EXPECT_EQ(texts(WindowDriver(*w).menu("N6")), (QStringList{"&Записать\tF12", "&Брак\tF4", "&Сброс изменений"}));
    EXPECT_EQ(texts(WindowDriver(*w).menu("N11")), (QStringList{"&Открыть", "&Закрыть", "&Расшифровка статуса"}));
    EXPECT_EQ(texts(WindowDriver(*w).menu("N14")), (QStringList{"&Справка", "-", "&О программе"}));
    EXPECT_EQ(WindowDriver(*w).menu("N1")->title(), QStringLiteral("&Связь"));
    EXPECT_EQ(WindowDriver(*w).menu("N6")->title(), QStringLiteral("&Установки"));
    EXPECT_EQ(WindowDriver(*w).menu("N11")->title(), QStringLiteral("&База данных"));
    EXPECT_EQ(WindowDriver(*w).menu("N14")->title(), QStringLiteral("&?"));
    // The port menu is empty because the fixture starts the window with no serial ports listed.
    EXPECT_TRUE(WindowDriver(*w).menu("NPort")->actions().isEmpty());

    // 4800 is the rate checked at start. Triggering 9600 must uncheck it, so the rate items behave
    // as one exclusive group.
    EXPECT_TRUE(WindowDriver(*w).action("N48001")->isChecked());
    WindowDriver(*w).action("N96001")->trigger();
    EXPECT_TRUE(WindowDriver(*w).action("N96001")->isChecked());
    EXPECT_FALSE(WindowDriver(*w).action("N48001")->isChecked());
    // The item's data is its rate's index in the list above, counting from 0: 1200 is 0 and 9600
    // is 3.
    EXPECT_EQ(WindowDriver(*w).action("N96001")->data().toInt(), 3);

    // A bound item follows its action and runs it.
    EXPECT_FALSE(WindowDriver(*w).action("N4")->isEnabled());
    WindowDriver(*w).action("ActionDisconnect")->setEnabled(true);
    EXPECT_TRUE(WindowDriver(*w).action("N4")->isEnabled());
    int runs = 0;
    // The counter counts `ActionReset` triggers. Triggering the bound item N10 once must run the
    // action exactly once.
    QObject::connect(WindowDriver(*w).action("ActionReset"), &QAction::triggered, [&runs] { ++runs; });
    WindowDriver(*w).action("N10")->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(WindowLayout, ControlDefaults)
{
    struct Spin {
        QSpinBox* box;
        int minimum, maximum, value;
    };
    // Each spin box is checked for its minimum, maximum and start value. The filter spin box takes
    // any non-negative int, up to `INT_MAX`.
    const Spin spins[] = {
        {setupPage(*w).SpinEdit_Number, 0, 131071, 0}, {setupPage(*w).SpinClock, -31, 31, 1}, {setupPage(*w).SpinDay, 1, 31, 1},
        {setupPage(*w).SpinHour, 0, 23, 0},            {plcPage(*w).SpinGroup, 0, 255, 0},  {plcPage(*w).SpinAddress, 0, 255, 0},
        {plcPage(*w).SpinRoute, 0, 3, 0},            {plcPage(*w).SpinAddr, 0, 255, 0},   {databasePage(*w).SpinFilter, 0, INT_MAX, 0},
    };
    for (const Spin& s : spins) {
        SCOPED_TRACE(s.box->objectName().toStdString());
        EXPECT_EQ(s.box->minimum(), s.minimum);
        EXPECT_EQ(s.box->maximum(), s.maximum);
        EXPECT_EQ(s.box->value(), s.value);
    }
    // CheckOneTarif: ticked by the restore of the last settings at start-up.
    const QList<QCheckBox*> checked{setupPage(*w).CheckBoxClock, setupPage(*w).CheckTime, setupPage(*w).CheckReadTarif, setupPage(*w).CheckNoIndi, WindowDriver(*w).get<QCheckBox>("CheckBox5"),
                                    setupPage(*w).CheckOneTarif};
    // Every check box not in the list is expected unchecked, so a newly added box that starts
    // ticked fails this loop until it is listed.
    for (QCheckBox* box : w->findChildren<QCheckBox*>()) {
        if (box == setupPage(*w).CheckCorrect || box == logPage(*w).CheckBox_Terminal)
            continue;  // these follow the mode
        EXPECT_EQ(box->isChecked(), checked.contains(box)) << box->objectName().toStdString();
    }
    // The summer-time box starts disabled, and the indicator and both journal gauges start hidden.
    EXPECT_FALSE(setupPage(*w).CheckSummer->isEnabled());
    EXPECT_TRUE(WindowDriver(*w).indicator()->isHidden());
    EXPECT_TRUE(journalPage(*w).Gauge1->isHidden());
    EXPECT_TRUE(journalPage(*w).Gauge2->isHidden());

    // The two password fields take at most six characters and show the same fixed tooltip.
    for (QLineEdit* pass : {setupPage(*w).LabeledPass1, setupPage(*w).LabeledPass2}) {
        EXPECT_EQ(pass->maxLength(), 6);
        EXPECT_EQ(pass->toolTip(), QStringLiteral("00 00 00 00 00 00"));
    }
    // The meter's read-back values and the PLC group and address are shown in read-only line edits
    // that the operator cannot type into.
    for (QLineEdit* field : {setupPage(*w).LabeledCurTime, setupPage(*w).LabeledVersion, setupPage(*w).EditType, setupPage(*w).LabeledNCorrect, setupPage(*w).LabeledOff,
                             setupPage(*w).LabeledDelta, setupPage(*w).LabeledTariff1, setupPage(*w).LabeledTariff2, setupPage(*w).LabeledTariff3, setupPage(*w).EditTariff1,
                             setupPage(*w).EditTariff2, setupPage(*w).EditTariff3, plcPage(*w).EditGroup, plcPage(*w).EditAddress})
        EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
    EXPECT_EQ(setupPage(*w).LabeledCurTimeLabel->text(), QStringLiteral("Время : "));
    EXPECT_EQ(setupPage(*w).LabeledTariff2Label->text(), QStringLiteral("2-й тариф "));
    // The baud combo box holds four entries, the same count as the baud menu.
    EXPECT_EQ(WindowDriver(*w).combo("ComboBaud")->count(), 4);
}

TEST_F(WindowLayout, ScheduleEditor)
{
    QTableWidget* table = setupPage(*w).ValueListEditor1;
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Зона"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Тариф"));
    // The six zones' expected tariffs and start times, row by row. Row 0 starts at 00:00 on tariff
    // 1.
    const QStringList tariffs{"1", "2", "3", "2", "3", "2"};
    const QStringList times{"00:00", "06:30", "08:30", "11:30", "17:30", "20:30"};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(table->item(row, 0)->text(), QString::number(row));
        EXPECT_FALSE(table->item(row, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(table->item(row, 1)->text(), tariffs[row]);
        // Each row's time is held by a separate time editor in `Picker_Zone`. The time is read
        // back in 24-hour "HH:mm" format, as is its display format.
        EXPECT_EQ(setupPage(*w).Picker_Zone[row]->time().toString(QStringLiteral("HH:mm")), times[row]);
        EXPECT_EQ(setupPage(*w).Picker_Zone[row]->displayFormat(), QStringLiteral("HH:mm"));
        // Each time editor is marked with its own row number, from 0 to 5.
        EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).Picker_Zone[row]), row);
    }
    // The named editor for zone 3 is the same object as the fourth entry of the array, not a
    // second editor.
    EXPECT_EQ(setupPage(*w).Picker_Zone3, setupPage(*w).Picker_Zone[3]);

    // Tariff cells: picked from a fixed list, never typed.
    QAbstractItemDelegate* delegate = table->itemDelegateForColumn(1);
    ASSERT_NE(delegate, nullptr);
    // The editor for the tariff cell in row 2 is made straight from the column's delegate, without
    // opening it in the view, so the test controls its whole life.
    QWidget* editor = delegate->createEditor(table->viewport(), {}, table->model()->index(2, 1));
    auto* combo = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    // Loading row 2's value "3" must select "3" in the combo box. Writing back index 0 must store
    // "1", so the first entry is tariff 1.
    delegate->setEditorData(combo, table->model()->index(2, 1));
    EXPECT_EQ(combo->currentText(), QStringLiteral("3"));
    combo->setCurrentIndex(0);
    delegate->setModelData(combo, table->model(), table->model()->index(2, 1));
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("1"));
    // An editor made by hand is not owned by the view's editing, so the test deletes it itself.
    delete editor;
}

TEST_F(WindowLayout, JournalRouteAndLogTables)
{
    const QStringList months{"янв.", "фев.", "март", "апр.", "май", "июнь", "июль", "авг.", "сент.", "окт.", "нояб.", "дек."};
    const QStringList titles{"месяц", "1 тариф", "2 тариф", "3 тариф", "наработка"};
    // Row 0 holds the column titles as ordinary items, not as header items, so 12 months need 13
    // rows.
    ASSERT_EQ(journalPage(*w).GridJour->rowCount(), 13);
    ASSERT_EQ(journalPage(*w).GridJour->columnCount(), 5);
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(journalPage(*w).GridJour->item(row, 0)->text(), months[row - 1]);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(journalPage(*w).GridJour->item(0, column)->text(), titles[column]);

    // The route list has four rows numbered 0 to 3 in the first column, and a click selects a
    // whole row.
    ASSERT_EQ(plcPage(*w).ListRoute->rowCount(), 4);
    EXPECT_EQ(plcPage(*w).ListRoute->horizontalHeaderItem(0)->text(), QStringLiteral("№"));
    EXPECT_EQ(plcPage(*w).ListRoute->horizontalHeaderItem(1)->text(), QStringLiteral("Адрес"));
    EXPECT_EQ(plcPage(*w).ListRoute->horizontalHeaderItem(2)->text(), QStringLiteral("Номер"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(plcPage(*w).ListRoute->item(row, 0)->text(), QString::number(row));
    EXPECT_EQ(plcPage(*w).ListRoute->selectionBehavior(), QAbstractItemView::SelectRows);

    // The consumption journal is a tree widget with seven columns, whose titles come from its
    // header item.
    const QStringList diary{"Страница", "Запись", "Время", "1 тариф", "2 тариф", "3 тариф", "Наработка"};
    ASSERT_EQ(journalPage(*w).ListView1->columnCount(), 7);
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(journalPage(*w).ListView1->headerItem()->text(column), diary[column]);
}

TEST_F(WindowLayout, Timers)
{
    struct Timer {
        const QTimer* timer;
        int interval;
        bool running;
    };
    // Intervals are in milliseconds. Right after start, only `Timer3`, at 500 ms, is running; the
    // engine's and session's timers wait for a connection or a start.
    const Timer timers[] = {{&w->session().engine().timer1(), 50, false},     {&w->session().engine().timer2(), 200, false},    {w->findChild<QTimer*>(QStringLiteral("Timer3")), 500, true},
                            {&w->session().startTimer(), 100, false}, {&w->session().engine().timerShape(), 2000, false}};
    for (const Timer& t : timers) {
        SCOPED_TRACE(t.timer->objectName().toStdString());
        EXPECT_EQ(t.timer->interval(), t.interval);
        EXPECT_EQ(t.timer->isActive(), t.running);
    }
}

TEST_F(WindowLayout, EveryControlHasAnAccessibleName)
{
    int checked = 0;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;  // Qt's own parts of composite widgets
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        // The interface is looked up for every named widget. A missing interface fails at once
        // with the widget's name, before its name text is read.
        ASSERT_NE(iface, nullptr) << name.toStdString();
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << name.toStdString();
        ++checked;
    }
    // This requires more than 100 named widgets, so a loop that found almost nothing would not
    // pass unnoticed.
    EXPECT_GT(checked, 100);
    for (QAction* action : w->findChildren<QAction*>()) {
        // Unnamed actions are skipped. `ActionFocusCorrect` is exempt because it carries only its
        // F8 key.
        if (!action->objectName().isEmpty() && action != WindowDriver(*w).action("ActionFocusCorrect")) {
            EXPECT_FALSE(action->text().isEmpty() && action->toolTip().isEmpty()) << action->objectName().toStdString();
        }
    }
}

TEST_F(WindowLayout, HiddenPageKeepsItsPlace)
{
    // Hiding the PLC page must not remove it: the database page keeps index 4, and showing the PLC
    // page again finds it back at index 1.
    setPageVisible(pages(*w).PageControl1, pages(*w).TabSheet6, false);
    EXPECT_FALSE(isPageVisible(pages(*w).PageControl1, pages(*w).TabSheet6));
    EXPECT_EQ(pages(*w).PageControl1->indexOf(pages(*w).TabSheet5), 4);
    setPageVisible(pages(*w).PageControl1, pages(*w).TabSheet6, true);
    EXPECT_TRUE(isPageVisible(pages(*w).PageControl1, pages(*w).TabSheet6));
    EXPECT_EQ(pages(*w).PageControl1->indexOf(pages(*w).TabSheet6), 1);
}

TEST(WindowOthers, MenuItemsOpenTheirWindowsModally)
{
    WindowFixture f;
    // The reject window opens only for a meter the production database lists: its own
    // tests open it.
    auto w = f.start();
    const WindowDriver d{*w};
    // Only the about, status and help windows are given to the main window here.
    const TFormMain::Windows windows{.AboutBox = new TAboutBox(w.get()),
                                     .FormStatus = createStatusWindow(w.get()),
                                     .FormHelp = new TFormHelp(w.get())};
    w->setWindows(windows);

    struct Case {
        QAction* trigger;
        QDialog* window;
        const char* caption;
    };
    const Case cases[] = {
        {d.action("N15"), windows.AboutBox, "О программе"},
        {d.action("N17"), windows.FormStatus, "Расшифровка статуса"},
        {d.action("N19"), windows.FormHelp, "Справка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QWidget* seen = nullptr;
        // Closes the window once it runs modally, so the trigger returns.
        QTimer::singleShot(0, [&seen] {
            // The zero-delay timer fires inside the dialog's own event loop, so the active modal
            // widget read here is the dialog that the trigger opened.
            seen = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(seen))
                dialog->reject();
        });
        // `trigger` returns only after the timer above has rejected the dialog. Without that
        // timer, the test would block at this line.
        c.trigger->trigger();
        // The dialog seen must be the very object passed in through `setWindows`, not a window
        // created on demand.
        EXPECT_EQ(seen, c.window);
        EXPECT_EQ(c.window->windowTitle(), QString::fromUtf8(c.caption));
    }
}
