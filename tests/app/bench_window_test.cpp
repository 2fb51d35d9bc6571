// The window "Стенд" as the main window opens it from the menu: its rows from
// [Bench] Positions, its controls, and what it says when it has nothing to work with.
#include "app/bench/bench_position.h"
#include "app/bench/bench_window.h"
#include "programming/password.h"
#include "session/meter_session.h"
#include "window_fixture.h"
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString cell(const BenchWindow& bench, int row, int column) { return bench.table()->item(row, column)->text(); }

TEST(BenchWindow, RowsFollowThePositionsAndEveryControlIsNamed)
{
    WindowFixture f;
    f.writeConfig("[Ports]\nCOM3=/nonexistent/bench-a\nCOM4=/nonexistent/bench-b\n[Bench]\nPositions=COM4, COM3,COM9\n");
    auto w = f.start();
    w->menu().NBench->trigger();
    BenchWindow* bench = w->benchWindow();
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("Стенд"));
    QStringList headers;
    for (int column = 0; column < bench->table()->columnCount(); ++column)
        headers << bench->table()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, (QStringList{"Позиция", "Порт", "Заводской №", "Версия", "Время счетчика", "Состояние", "Результат"}));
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
}

TEST(BenchWindow, WithoutPositionsItSaysWhereToListThem)
{
    WindowFixture f;
    auto w = f.start();
    w->menu().NBench->trigger();
    ASSERT_NE(w->benchWindow(), nullptr);
    EXPECT_EQ(w->benchWindow()->table()->rowCount(), 0);
    EXPECT_TRUE(w->benchWindow()->statusLine()->text().contains(QStringLiteral("[Bench]")));
}

TEST(BenchWindow, ANewPasswordEndingInABlankIsNotWritten)
{
    WindowFixture f;
    auto w = f.start();
    w->menu().NBench->trigger();
    w->setupPage().CheckPassword->setChecked(true);
    w->setupPage().LabeledPass1->setText(QStringLiteral("abc "));
    w->benchWindow()->writeAllAction()->trigger();
    EXPECT_TRUE(w->benchWindow()->statusLine()->text().startsWith(PasswordTrailingBlankHint))
        << w->benchWindow()->statusLine()->text().toStdString();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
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
