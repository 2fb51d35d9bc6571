// The request counter's label: repainted a few times a second however fast the count
// changes, always ending on the latest count, which the window reports at once.
#include "app/throttled_label_text.h"
#include "paint_count.h"
#include "window_fixture.h"
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include "window_driver.h"

namespace {

struct ShownLabel {
    QLabel label;
    PaintCount count;
    ShownLabel()
    {
        label.resize(200, 30);
        label.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&label));
        QTest::qWait(20);
        label.installEventFilter(&count);
    }
};

} // namespace

TEST(ThrottledLabelText, ABurstIsShownOnceWithItsLatestText)
{
    ShownLabel shown;
    constexpr int interval = 100;
    ThrottledLabelText text(&shown.label, interval);

    text.setText(QStringLiteral("1"));
    EXPECT_EQ(shown.label.text(), QStringLiteral("1")) << "the first change is shown at once";
    for (int i = 2; i <= 500; ++i)
        text.setText(QString::number(i));
    EXPECT_EQ(text.text(), QStringLiteral("500"));
    EXPECT_EQ(shown.label.text(), QStringLiteral("1"));

    QTest::qWait(3 * interval);
    EXPECT_EQ(shown.label.text(), QStringLiteral("500")) << "the latest, once the changes stopped";
    EXPECT_LE(shown.count.paints, 3);

    // The same text again changes nothing and repaints nothing.
    const int paints = shown.count.paints;
    text.setText(QStringLiteral("500"));
    QTest::qWait(2 * interval);
    EXPECT_EQ(shown.count.paints, paints);
}

TEST(ThrottledLabelText, ASteadyStreamKeepsTheLabelMoving)
{
    // A change every 20 ms (faster than the interval) for a second: the label follows
    // a few times a second, never more often than the interval allows, and never
    // stands still while the changes go on.
    ShownLabel shown;
    constexpr int interval = 100;
    ThrottledLabelText text(&shown.label, interval);
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; clock.elapsed() < 1000; ++i) {
        text.setText(QString::number(i));
        QTest::qWait(20);
        if (seen.isEmpty() || seen.last() != shown.label.text())
            seen << shown.label.text();
    }
    EXPECT_GE(seen.size(), 5) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_LE(seen.size(), 1000 / interval + 1) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_LE(shown.count.paints, 1000 / interval + 2);
    QTest::qWait(2 * interval);
    EXPECT_EQ(shown.label.text(), text.text());
}

TEST(ThrottledLabelText, TheWindowReportsTheLatestRequestCountAtOnce)
{
    WindowFixture f;
    QDateTime clock(QDate(2024, 3, 1), QTime(9, 0, 0));
    f.env.now = [&clock] { return clock; };
    auto w = f.start();
    const WindowDriver d{*w};
    w->session().requestsCounted(1);
    w->session().requestsCounted(2);
    w->session().requestsCounted(3);
    EXPECT_EQ(d.statusPanel("StatusBar1Panel0")->findChild<ThrottledLabelText*>()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.statusPanel("StatusBar1Panel0")->text(), QStringLiteral("1"));
    // The label follows at the pickers' tick of a new second, in the paint pass of the
    // clock.
    w->findChild<QTimer*>(QStringLiteral("Timer3"))->stop();
    QTest::qWait(100);
    EXPECT_EQ(d.statusPanel("StatusBar1Panel0")->text(), QStringLiteral("1"));
    clock = clock.addSecs(1);
    d.tick("Timer3");
    EXPECT_EQ(d.statusPanel("StatusBar1Panel0")->text(), QStringLiteral("3"));
    // Without the tick, it is shown once the changes have stopped for a while.
    w->session().requestsCounted(4);
    w->session().requestsCounted(5);
    EXPECT_EQ(d.statusPanel("StatusBar1Panel0")->text(), QStringLiteral("3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.statusPanel("StatusBar1Panel0")->text() == QStringLiteral("5"); }, 3000));
    // The line events' panel is not held back.
    w->session().lineBreak(true);
    EXPECT_EQ(d.statusPanel("StatusBar1Panel1")->text(), QStringLiteral("Break received"));
}
