// The daily correction recalculation in the window: F9 follows EditCorrect, puts the
// limited result into SpinClock with its edit mark, and works in master mode only.
#include "window_fixture.h"
#include <QAction>
#include <QTest>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

std::unique_ptr<TFormMain> masterWindow(WindowFixture& f)
{
    f.writeConfig("Master=\n");
    auto w = f.start();
    EXPECT_TRUE(w->MasterMode);
    return w;
}

} // namespace

TEST(CorrectionWindow, F9IsEnabledOnlyForAnAcceptedFigure)
{
    WindowFixture f;
    auto w = masterWindow(f);
    EXPECT_FALSE(w->ActionCountCorrect->isEnabled());
    EXPECT_FALSE(w->BitBtn2->isEnabled());

    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"1874", true}, {"1875", false}, {"abc", false}, {"-40", true},
                 {"", false},    {"12,5", false}, {" 900 ", true}, {"99999999999", false}};
    for (const auto& c : cases) {
        w->EditCorrect->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(w->ActionCountCorrect->isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(w->BitBtn2->isEnabled(), c.enabled) << c.text;
    }
}

TEST(CorrectionWindow, F9PutsTheLimitedCorrectionIntoSpinClockWithItsMark)
{
    WindowFixture f;
    auto w = masterWindow(f);
    const struct {
        const char* figure;
        int correction;
    } cases[] = {{"1250", 0}, {"1000", -6}, {"500", -19}, {"1874", 16}, {"0", -31}, {"-5000", -31}};
    for (const auto& c : cases) {
        w->SpinClock->setValue(5);
        w->ClearEditMarks(w->TabSheet1);
        w->EditCorrect->setText(QString::fromLatin1(c.figure));
        w->ActionCountCorrect->trigger();
        EXPECT_EQ(w->SpinClock->value(), c.correction) << c.figure;
        EXPECT_EQ(w->marks.mark(w->SpinClock), 1) << c.figure;
    }

    // The button does the same; a refused figure leaves SpinClock alone.
    w->EditCorrect->setText(QStringLiteral("1000"));
    w->BitBtn2->click();
    EXPECT_EQ(w->SpinClock->value(), -6);
    w->EditCorrect->setText(QStringLiteral("1875"));
    w->ActionCountCorrectExecute();
    EXPECT_EQ(w->SpinClock->value(), -6);
}

TEST(CorrectionWindow, OutsideMasterModeTheKeysDoNothing)
{
    WindowFixture f;
    auto w = f.start();
    ASSERT_FALSE(w->MasterMode);
    EXPECT_FALSE(w->GroupBox3->isVisibleTo(w.get()));
    EXPECT_TRUE(w->SpinClock->isReadOnly());
    w->EditCorrect->setText(QStringLiteral("0"));
    w->ActionCountCorrect->trigger();
    EXPECT_EQ(w->SpinClock->value(), 1);
}

TEST(CorrectionWindow, F8PutsTheFocusIntoEditCorrect)
{
    WindowFixture f;
    auto w = masterWindow(f);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->SpinClock->setFocus();
    ASSERT_FALSE(w->EditCorrect->hasFocus());
    w->ActionFocusCorrect->trigger();
    EXPECT_TRUE(w->EditCorrect->hasFocus());
}

TEST(CorrectionWindow, SpinClockTakesAtMostTwoTypedCharacters)
{
    WindowFixture f;
    auto w = masterWindow(f);
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"-31", "-3"}, {"315", "31"}, {"-9", "-9"}, {"7", "7"}};
    for (const Case& c : cases) {
        w->SpinClock->selectAll();
        QTest::keyClick(w->SpinClock, Qt::Key_Backspace);
        QTest::keyClicks(w->SpinClock, QString::fromLatin1(c.typed));
        EXPECT_EQ(w->SpinClock->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // What the program sets is shown whole.
    w->SpinClock->setValue(-31);
    EXPECT_EQ(w->SpinClock->text(), "-31");
}
