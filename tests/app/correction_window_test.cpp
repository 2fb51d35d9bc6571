// The daily correction recalculation in the window: F9 follows EditCorrect, puts the
// limited result into SpinClock with its edit mark, and works in master mode only.
#include "window_fixture.h"
#include <QAction>
#include <QTest>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Master= in the key makes the window start in master mode, which the tests below need; the EXPECT
// only records it.
std::unique_ptr<TFormMain> masterWindow(WindowFixture& f)
{
    f.writeConfig("Master=\n");
    auto w = f.start();
    EXPECT_TRUE(w->mode().MasterMode);
    return w;
}

} // namespace

TEST(CorrectionWindow, F9IsEnabledOnlyForAnAcceptedFigure)
{
    WindowFixture f;
    auto w = masterWindow(f);
    const WindowDriver d{*w};
    EXPECT_FALSE(d.action("ActionCountCorrect")->isEnabled());
    EXPECT_FALSE(setupPage(*w).BitBtn2->isEnabled());

    // A whole number up to 1874, negatives and surrounding spaces allowed, is accepted; 1875, a
    // decimal comma, letters, an empty text and an eleven-digit figure all leave the action and
    // BitBtn2 disabled.
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"1874", true}, {"1875", false}, {"abc", false}, {"-40", true},
                 {"", false},    {"12,5", false}, {" 900 ", true}, {"99999999999", false}};
    // The text is set directly, so enabling has to follow EditCorrect's text changes without any
    // key press.
    for (const auto& c : cases) {
        setupPage(*w).EditCorrect->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.action("ActionCountCorrect")->isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(setupPage(*w).BitBtn2->isEnabled(), c.enabled) << c.text;
    }
}

TEST(CorrectionWindow, F9PutsTheLimitedCorrectionIntoSpinClockWithItsMark)
{
    WindowFixture f;
    auto w = masterWindow(f);
    // Traced from the table: 1250 gives 0, 1000 gives -6, 500 gives -19 and 1874 gives 16, while 0
    // and -5000 both stop at -31, the lower limit.
    const struct {
        const char* figure;
        int correction;
    } cases[] = {{"1250", 0}, {"1000", -6}, {"500", -19}, {"1874", 16}, {"0", -31}, {"-5000", -31}};
    for (const auto& c : cases) {
        // SpinClock is set to 5 and the marks cleared first, so each case shows its own result and
        // its own edit mark.
        setupPage(*w).SpinClock->setValue(5);
        setupPage(*w).clearEditMarks();
        setupPage(*w).EditCorrect->setText(QString::fromLatin1(c.figure));
        WindowDriver(*w).action("ActionCountCorrect")->trigger();
        EXPECT_EQ(setupPage(*w).SpinClock->value(), c.correction) << c.figure;
        // A mark of 1 shows that F9 marks SpinClock as edited, as a typed value would.
        EXPECT_EQ(setupPage(*w).marks().mark(setupPage(*w).SpinClock), 1) << c.figure;
    }

    // The button does the same; a refused figure leaves SpinClock alone.
    setupPage(*w).EditCorrect->setText(QStringLiteral("1000"));
    // BitBtn2 leads to the same recalculation as the action.
    setupPage(*w).BitBtn2->click();
    EXPECT_EQ(setupPage(*w).SpinClock->value(), -6);
    setupPage(*w).EditCorrect->setText(QStringLiteral("1875"));
    // 1875 is refused, so the action is disabled and QAction::trigger() does nothing; SpinClock
    // keeps -6.
    WindowDriver(*w).action("ActionCountCorrect")->trigger();
    EXPECT_EQ(setupPage(*w).SpinClock->value(), -6);
}

TEST(CorrectionWindow, OutsideMasterModeTheKeysDoNothing)
{
    WindowFixture f;
    auto w = f.start();
    ASSERT_FALSE(w->mode().MasterMode);
    // Outside master mode the correction group is hidden and SpinClock is read-only.
    EXPECT_FALSE(setupPage(*w).GroupBox3->isVisibleTo(w.get()));
    EXPECT_TRUE(setupPage(*w).SpinClock->isReadOnly());
    setupPage(*w).EditCorrect->setText(QStringLiteral("0"));
    WindowDriver(*w).action("ActionCountCorrect")->trigger();
    // 1 is the value the window starts with; the trigger leaves it.
    EXPECT_EQ(setupPage(*w).SpinClock->value(), 1);
}

TEST(CorrectionWindow, F8PutsTheFocusIntoEditCorrect)
{
    WindowFixture f;
    auto w = masterWindow(f);
    // The window is shown and exposed before focus is moved, so focusWidget() reports a real
    // focus.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The window's focus, which its keys reach once the desktop activates it (a Wayland
    // window cannot activate itself).
    setupPage(*w).SpinClock->setFocus();
    // Focus starts elsewhere so the action's effect can be seen.
    ASSERT_NE(w->focusWidget(), setupPage(*w).EditCorrect);
    WindowDriver(*w).action("ActionFocusCorrect")->trigger();
    EXPECT_EQ(w->focusWidget(), setupPage(*w).EditCorrect);
}

TEST(CorrectionWindow, SpinClockTakesAtMostTwoTypedCharacters)
{
    WindowFixture f;
    auto w = masterWindow(f);
    // Typing is capped at two characters with the minus sign counted: -31 shows as -3 and 315 as
    // 31.
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"-31", "-3"}, {"315", "31"}, {"-9", "-9"}, {"7", "7"}};
    for (const Case& c : cases) {
        // Selecting all and pressing Backspace empties the field before each typing.
        setupPage(*w).SpinClock->selectAll();
        QTest::keyClick(setupPage(*w).SpinClock, Qt::Key_Backspace);
        QTest::keyClicks(setupPage(*w).SpinClock, QString::fromLatin1(c.typed));
        EXPECT_EQ(setupPage(*w).SpinClock->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // What the program sets is shown whole.
    setupPage(*w).SpinClock->setValue(-31);
    EXPECT_EQ(setupPage(*w).SpinClock->text(), "-31");
}
