// The meter's values come in every poll cycle, mostly unchanged: a field is written, and
// repainted, only when its text changes, and an unchanged value leaves the operator's
// caret and selection where they were.
#include "app/set_if_changed.h"
#include "paint_count.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Shows `field`, runs `prepare` and counts the paints of `painted` from then on.
template <typename Field>
void show(Field& field, QWidget* painted, PaintCount& count, const std::function<void()>& prepare = {})
{
    field.resize(240, 80);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    if (prepare)
        prepare();
    QTest::qWait(30);
    painted->installEventFilter(&count);
}

} // namespace

TEST(SetIfChanged, AnUnchangedLineIsNeitherRepaintedNorMovesTheCaret)
{
    QLineEdit field(QStringLiteral("12345,67"));
    field.setFocusPolicy(Qt::NoFocus);  // no blinking caret to repaint
    PaintCount count;
    show(field, &field, count, [&] { field.setCursorPosition(2); });

    EXPECT_FALSE(setTextIfChanged(&field, QStringLiteral("12345,67")));
    QTest::qWait(50);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(field.cursorPosition(), 2) << "the operator's caret stays";

    EXPECT_TRUE(setTextIfChanged(&field, QStringLiteral("12345,68")));
    QTest::qWait(50);
    EXPECT_EQ(field.text(), QStringLiteral("12345,68"));
    EXPECT_GE(count.paints, 1) << "a changed text is shown";
}

TEST(SetIfChanged, AnUnchangedStatusListIsNotLaidOutOrRepaintedAgain)
{
    const QString lines = QStringLiteral("Крышка открыта\nБатарея разряжена");
    QPlainTextEdit field(lines);
    PaintCount count;
    show(field, field.viewport(), count);

    EXPECT_FALSE(setPlainTextIfChanged(&field, lines));
    QTest::qWait(50);
    EXPECT_EQ(count.paints, 0);

    EXPECT_TRUE(setPlainTextIfChanged(&field, QStringLiteral("Крышка открыта")));
    QTest::qWait(50);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Крышка открыта"));
    EXPECT_GE(count.paints, 1);
    EXPECT_TRUE(setPlainTextIfChanged(&field, QString()));
    EXPECT_TRUE(field.toPlainText().isEmpty());
}
