// The keyboard on the "Установка" page: the first control the operator can change has
// the focus at start; Tab then reaches every such control in reading order, passes over
// the read-only values, and leaves the page after the last one (the schedule table
// gives Tab on instead of walking its cells).
#include "page_drivers.h"
#include "window_fixture.h"
#include <QTest>
#include "setup_page_driver.h"

namespace {

// The controls of the page that Tab reaches from the focus at start, in order.
QList<QWidget*> tabWalk(TFormMain& w)
{
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QList<QWidget*> seen{QApplication::focusWidget()};
    for (int press = 0; press < 100; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || !pages(w).TabSheet1->isAncestorOf(now) || (now != seen.last() && seen.contains(now)))
            break;
        if (now != seen.last())  // a date or time picker takes Tab from section to section
            seen << now;
    }
    return seen;
}

// The names, one line, so that a failure shows them readably.
std::string names(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (const QWidget* w : widgets)
        out << (w ? w->objectName() : QStringLiteral("(none)"));
    return out.join(u' ').toStdString();
}

TEST(TabOrder, OperatorReachesEveryEditableControlOfTheSetupPage)
{
    WindowFixture f;
    auto w = f.start();
    const QStringList expected{
        "TimePicker",    "DatePicker",   "CheckBoxClock",   "LabeledPass2",   "CheckShedule",   "CheckTime",
        "CheckIndi",     "CheckReset",   "CheckPassword",   "LabeledPass1",   "CheckOneTarif",  "ValueListEditor1",
        "Picker_Zone0",  "Picker_Zone1", "Picker_Zone2",    "Picker_Zone3",   "Picker_Zone4",   "Picker_Zone5",
        "SpinDay",       "SpinHour",     "CheckReadTarif",  "CheckBox1",      "CheckBox2",      "CheckBox3",
        "CheckBox4",     "CheckNoIndi"};
    EXPECT_EQ(names(tabWalk(*w)), expected.join(u' ').toStdString());
    // After the last control Tab left the page: it is not a trap.
    EXPECT_FALSE(pages(*w).TabSheet1->isAncestorOf(QApplication::focusWidget()));
}

TEST(TabOrder, MasterModeAddsTheNumberAndTheCorrection)
{
    WindowFixture f;
    f.writeConfig("Master=\n");
    auto w = f.start();
    setupPage(*w).EditCorrect->setText(QStringLiteral("1000"));  // the recalculation button comes alive
    const QString walked = QString::fromStdString(names(tabWalk(*w)));
    const QStringList expectedStart{"SpinEdit_Number", "BitBtn1",     "TimePicker", "DatePicker", "CheckBoxClock",
                                    "SpinClock",       "EditCorrect", "BitBtn2",    "LabeledPass2", "CheckShedule",
                                    "CheckTime",       "CheckIndi",   "CheckCorrect"};
    EXPECT_TRUE(walked.startsWith(expectedStart.join(u' '))) << walked.toStdString();
    EXPECT_TRUE(walked.endsWith(QStringLiteral(" CheckNoIndi"))) << walked.toStdString();
}

} // namespace
