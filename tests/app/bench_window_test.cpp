// The window "Стенд" as the main window opens it from the menu: its rows from
// [Bench] Positions, its controls, and what it says when it has nothing to work with.
#include "app/bench/bench_log.h"
#include "app/bench/bench_position.h"
#include "app/bench/bench_window.h"
#include "programming/password.h"
#include "session/meter_session.h"
#include "app/pages/setup_page.h"
#include "window_fixture.h"
#include <QApplication>
#include <QGroupBox>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

QString cell(const BenchWindow& bench, int row, int column) { return bench.table()->item(row, column)->text(); }

TEST(BenchWindow, RowsFollowThePositionsAndEveryControlIsNamed)
{
    WindowFixture f;
    f.writeConfig("[Ports]\nCOM3=/nonexistent/bench-a\nCOM4=/nonexistent/bench-b\n[Bench]\nPositions=COM4, COM3,COM9\n");
    auto w = f.start();
    WindowDriver(*w).action("NBench")->trigger();
    BenchWindow* bench = w->benchWindow();
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("Стенд"));
    QStringList headers;
    for (int column = 0; column < bench->table()->columnCount(); ++column)
        headers << bench->table()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, (QStringList{"Позиция", "Порт", "Заводской №", "Версия", "Время счетчика", "Состояние",
                                    "Записано\nсегодня", "Ошибок\nсегодня", "Результат"}));
    ASSERT_EQ(bench->table()->rowCount(), 3);
    EXPECT_EQ(cell(*bench, 0, BenchWindow::ColPort), QStringLiteral("COM4"));
    EXPECT_EQ(cell(*bench, 1, BenchWindow::ColPort), QStringLiteral("COM3"));
    EXPECT_EQ(bench->table()->item(1, BenchWindow::ColPort)->toolTip(), QStringLiteral("/nonexistent/bench-a"));
    // A name without a port says so from the start.
    EXPECT_TRUE(cell(*bench, 2, BenchWindow::ColResult).contains(QStringLiteral("[Ports]")));

    for (QWidget* control : bench->findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(control) || qobject_cast<QCheckBox*>(control) || qobject_cast<QTableWidget*>(control))
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    EXPECT_EQ(bench->writeAllAction()->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(bench->writeAllAction()->shortcutContext(), Qt::WindowShortcut);

    // Ports that cannot be opened: each row says which device and why, no box opens.
    bench->connectAllButton()->click();
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(cell(*bench, row, BenchWindow::ColState), QStringLiteral("Порт не открыт"));
        EXPECT_TRUE(cell(*bench, row, BenchWindow::ColResult).contains(QStringLiteral("/nonexistent/bench-"))) << row;
    }
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    // Nothing answers: "Записать все" says so instead of starting anything.
    bench->writeAllButton()->click();
    EXPECT_TRUE(bench->statusLine()->text().contains(QStringLiteral("Ни один счетчик не отвечает")));
    EXPECT_TRUE(bench->statusLine()->text().contains(QStringLiteral("Записано: 0, ошибок: 0")));
    // Screen readers get the status line as it changes.
    EXPECT_EQ(bench->statusLine()->accessibleDescription(), bench->statusLine()->text());
}

// The operator's controls: automatic mode locks "Установка" and says why, "Стоп" ends
// it at once; a position switched off stays off in the configuration; the shift's
// counts come from the log of the day, so they survive closing the window.
TEST(BenchWindow, AutomaticModeLocksTheSettingsAndStopEndsIt)
{
    WindowFixture f;
    f.writeConfig("[Ports]\nCOM3=/nonexistent/bench-a\nCOM4=/nonexistent/bench-b\n[Bench]\nPositions=COM3,COM4\n");
    auto w = f.start();
    WindowDriver(*w).action("NBench")->trigger();
    BenchWindow* bench = w->benchWindow();
    bench->automaticBox()->setChecked(true);
    EXPECT_FALSE(setupPage(*w).GroupBox2->isEnabled());
    EXPECT_FALSE(setupPage(*w).LockNotice->isHidden());
    EXPECT_TRUE(setupPage(*w).LockNotice->text().contains(QStringLiteral("«Стоп»")));
    bench->stopButton()->click();
    EXPECT_FALSE(bench->automaticBox()->isChecked());
    EXPECT_TRUE(setupPage(*w).GroupBox2->isEnabled());
    EXPECT_TRUE(setupPage(*w).LockNotice->isHidden());
    EXPECT_TRUE(bench->statusLine()->text().contains(QStringLiteral("остановлена")));
    // The program ending with automatic mode on takes the window down with its pages.
    bench->automaticBox()->setChecked(true);
    w.reset();
}

TEST(BenchWindow, APositionSwitchedOffStaysOffAndTheDaysCountsComeFromTheLog)
{
    WindowFixture f;
    f.writeConfig("[Ports]\nCOM3=/nonexistent/bench-a\nCOM4=/nonexistent/bench-b\n[Bench]\nPositions=COM3,COM4\n");
    auto w = f.start();
    const WindowDriver d{*w};
    const QDateTime now = QDateTime::currentDateTime();
    BenchLog log(f.dir.path());
    for (const BenchOutcome outcome : {BenchOutcome::Written, BenchOutcome::Written, BenchOutcome::Failed})
        ASSERT_EQ(log.append({now, QStringLiteral("2"), QStringLiteral("COM4"), 42u, {}, {}, outcome, {}}), QString());
    ASSERT_EQ(log.append({now, SingleWindowPosition, QStringLiteral("COM4"), 43u, {}, {}, BenchOutcome::Failed, {}}), QString());

    d.action("NBench")->trigger();
    BenchWindow* bench = w->benchWindow();
    EXPECT_EQ(cell(*bench, 1, BenchWindow::ColWrittenToday), QStringLiteral("2"));
    EXPECT_EQ(cell(*bench, 1, BenchWindow::ColFailedToday), QStringLiteral("1"));  // the window's line is not the bench's
    EXPECT_TRUE(bench->statusLine()->text().contains(QStringLiteral("Записано: 2, ошибок: 1"))) << bench->statusLine()->text().toStdString();

    bench->table()->item(0, BenchWindow::ColPosition)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(cell(*bench, 0, BenchWindow::ColState), QStringLiteral("Выключена"));
    bench->connectAllButton()->click();
    EXPECT_EQ(cell(*bench, 0, BenchWindow::ColState), QStringLiteral("Выключена"));  // not opened
    bench->close();
    EXPECT_TRUE(f.configText().contains("Off=COM3")) << f.configText().toStdString();

    d.action("NBench")->trigger();
    bench = w->benchWindow();
    EXPECT_EQ(bench->table()->item(0, BenchWindow::ColPosition)->checkState(), Qt::Unchecked);
    EXPECT_EQ(cell(*bench, 1, BenchWindow::ColWrittenToday), QStringLiteral("2"));
}

// The window opens with every column and row whole; at a font too large for the
// screen it takes the whole screen's width.
TEST(BenchWindow, OpensLargeEnoughForEveryColumnAndRow)
{
    WindowFixture f;
    f.writeConfig("[Ports]\nCOM3=/dev/null-a\nCOM4=/dev/null-b\nCOM5=/dev/null-c\n[Bench]\nPositions=COM3,COM4,COM5\n");
    auto w = f.start();
    const QFont usual = QApplication::font();
    for (const int points : {usual.pointSize(), usual.pointSize() * 2}) {
        QFont font = usual;
        font.setPointSize(points);
        QApplication::setFont(font);
        WindowDriver(*w).action("NBench")->trigger();
        BenchWindow* bench = w->benchWindow();
        const QTableWidget* table = bench->table();
        const QSize screen = bench->screen()->availableGeometry().size();
        if (bench->sizeHint().width() <= screen.width()) {
            EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << points;
            EXPECT_LE(table->verticalHeader()->length(), table->viewport()->height()) << points;
        } else {
            EXPECT_GE(bench->width(), screen.width()) << points;
        }
        bench->close();  // deleted on close: the next one opens afresh
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setFont(usual);
}

// The drift recorded with a bench write is measured from the meter's last recorded
// programming, as a single write's is: each position asks for that date once per meter,
// and again once the session has forgotten it.
TEST(BenchPosition, AsksForTheLastProgrammingOfEachMeterItHears)
{
    const QDateTime last(QDate(2026, 3, 1), QTime(10, 0));
    QList<int> asked;
    BenchHost host;
    host.lastProgramming = [&](int number, int) {
        asked << number;
        return std::optional<QDateTime>(last);
    };
    BenchPosition position({QStringLiteral("COM3"), QStringLiteral("/nonexistent"), QString()}, host);
    MeterSession& session = position.session();

    emit session.numberRead(4001);
    EXPECT_EQ(session.data().LastSettingTime, last);
    emit session.numberRead(4001);  // every poll cycle brings the number again
    EXPECT_EQ(asked, QList<int>{4001});
    session.clearMeterData();       // silence, or a write just ended
    EXPECT_FALSE(session.data().LastSettingTime.isValid());
    emit session.numberRead(4001);
    EXPECT_EQ(session.data().LastSettingTime, last);
    emit session.numberRead(4002);
    EXPECT_EQ(asked, (QList<int>{4001, 4001, 4002}));
}

// A meter replaced before the position heard the silence between them: the readings in
// are still the last meter's, and would be recorded with the new one's number. The new
// meter is written once its own readings are in.
TEST(BenchPosition, AMeterReplacedWithoutSilenceIsWrittenOnlyOnceItsOwnReadingsAreIn)
{
    int writes = 0;  // the conveyor asks for the settings when it starts a write
    BenchHost host;
    host.settings = [&]() -> SettingsWriteRead {
        ++writes;
        return {std::nullopt, QStringLiteral("остановлено тестом")};
    };
    BenchPosition position({QStringLiteral("COM3"), QStringLiteral("/nonexistent"), QString()}, host);
    position.setAutomatic(true);
    MeterSession& session = position.session();
    session.data().identity = IdentificationReply{};
    emit session.identityChanged();
    const auto numberRead = [&](std::uint32_t number) {
        session.data().ReadNumber = number;
        emit session.numberRead(number);
    };

    numberRead(5001);
    emit session.readingsRead();
    EXPECT_EQ(writes, 1);
    numberRead(5001);  // the same meter, polled on: not written again
    emit session.readingsRead();
    EXPECT_EQ(writes, 1);
    numberRead(5002);  // replaced: its readings are not read yet
    EXPECT_EQ(writes, 1);
    emit session.readingsRead();
    EXPECT_EQ(writes, 2);
}

} // namespace
