// The main window with each of its pages, and the other windows, at 9, 11 and 13 pt:
// no text is cut off and no control overlaps another. The same tests run once more as
// their own test entry under QT_SCALE_FACTOR=2, where every text is measured at twice
// the pixels and rounds differently.
#include "page_drivers.h"
#include "app/about_box.h"
#include "app/scan_text.h"
#include "app/form_help.h"
#include "app/secondary_windows.h"
#include "link/frame.h"
#include "fit_checks.h"
#include "meter/meter_format.h"
#include "window_fixture.h"
#include <limits>
#include "setup_page_driver.h"
#include "app/scanner_port.h"
#include "window_driver.h"

namespace {

// The application's font at `points` for the life of the object.
struct AppFont {
    QFont saved = QApplication::font();
    explicit AppFont(int points)
    {
        QFont font = saved;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~AppFont() { QApplication::setFont(saved); }
};

QString widestOf(const QWidget* w, const QStringList& texts)
{
    QString widest;
    for (const QString& text : texts)
        if (w->fontMetrics().horizontalAdvance(text) > w->fontMetrics().horizontalAdvance(widest))
            widest = text;
    return widest;
}

// Every field gets the widest text it can be given: the meter's extreme values and
// the longest entries an operator can type.
void fillWidest(TFormMain& w)
{
    setupPage(w).LabeledCurTime->setText(clockText(QDate(2028, 12, 28), QTime(23, 58, 58)));
    setupPage(w).LabeledVersion->setText(versionText(255, 255));
    QStringList codes;
    for (QChar digit : QStringLiteral("0123456789ABCDEF"))
        codes << QString(6, digit);
    setupPage(w).EditType->setText(widestOf(setupPage(w).EditType, codes));
    setupPage(w).LabeledNCorrect->setText(QStringLiteral("255"));
    setupPage(w).LabeledOff->setText(operatingTimeText(std::numeric_limits<std::uint32_t>::max()));
    setupPage(w).LabeledDelta->setText(driftText(-99999));
    for (QLineEdit* reading : {setupPage(w).LabeledTariff1, setupPage(w).LabeledTariff2, setupPage(w).LabeledTariff3, setupPage(w).EditTariff1, setupPage(w).EditTariff2,
                               setupPage(w).EditTariff3})
        reading->setText(energyText(std::numeric_limits<std::int32_t>::min()));
    plcPage(w).EditGroup->setText(QStringLiteral("255"));
    plcPage(w).EditAddress->setText(QStringLiteral("255"));
    setupPage(w).LabeledPass1->setText(QStringLiteral("888888"));
    setupPage(w).LabeledPass2->setText(QStringLiteral("888888"));
    setupPage(w).EditCorrect->setText(QStringLiteral("1874"));
    plcPage(w).EditNumb->setText(QStringLiteral("16777215"));
    WindowDriver(w).combo("ComboPort")->addItems({QStringLiteral("COM1"), QStringLiteral("COM12")});
    WindowDriver(w).combo("ComboScaner")->addItems({QStringLiteral("COM2"), QStringLiteral("COM16")});
    w.session().writeOutcome(true);
}

// Faults of the shown window on each of its pages and journal tabs.
QStringList faultsOnEveryPage(TFormMain& w)
{
    QStringList faults;
    w.show();
    QCoreApplication::processEvents();
    if (w.width() < 633 || w.height() < 437 + WindowDriver(w).get<QMenuBar>("MainMenu1")->height())
        faults << QStringLiteral("window %1 x %2 is smaller than its least size").arg(w.width()).arg(w.height());
    for (int page = 0; page < pages(w).PageControl1->count(); ++page) {
        if (!pages(w).PageControl1->isTabVisible(page))
            continue;
        pages(w).PageControl1->setCurrentIndex(page);
        for (int tab = 0; tab < (pages(w).PageControl1->widget(page) == pages(w).TabSheet3 ? 2 : 1); ++tab) {
            journalPage(w).PageControl2->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            fit::checkTree(&w, faults);
        }
    }
    // Tool buttons pushed into the tool bar's overflow menu are out of sight.
    for (const QToolButton* more : WindowDriver(w).get<QToolBar>("ToolBar1")->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        if (more->isVisible())
            faults << QStringLiteral("ToolBar1 overflows");
    faults.removeDuplicates();
    return faults;
}

struct WindowFit : ::testing::TestWithParam<int> {
    AppFont font{GetParam()};
    WindowFixture f;
};

TEST_P(WindowFit, OperatorWindow)
{
    auto w = f.start();
    fillWidest(*w);
    const QStringList faults = faultsOnEveryPage(*w);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Master mode shows "+", the correction group and its check box; the controls of the
// production-database mode (drift, scanner panel, reject button) are shown by hand, so
// that every control of the window is measured without a database.
TEST_P(WindowFit, MasterWindowWithEveryControlShown)
{
    f.writeConfig("Master=\n");
    auto w = f.start();
    const WindowDriver d{*w};
    setupPage(*w).LabeledDelta->setVisible(true);
    d.widget("Panel5")->setVisible(true);
    d.action("ActionSpoilage")->setVisible(true);
    fillWidest(*w);
    const QStringList faults = faultsOnEveryPage(*w);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The longest result of a settings write: the status bar grows a line rather than cut
// it, and the pages above still show every text whole.
TEST_P(WindowFit, TheLongestWriteResultShowsWhole)
{
    auto w = f.start();
    const WindowDriver d{*w};
    w->show();
    w->session().exchangeFailed({FnResetBilling, ExchangeFailure::Kind::Faulty, QStringLiteral("Отклик длиннее требуемого")});
    w->session().settingsWriteFailed();
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.statusPanel("StatusBarWrite")->text().contains(QStringLiteral("Отклик длиннее требуемого")));
    const QStringList faults = faultsOnEveryPage(*w);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_LE(d.statusBar()->geometry().bottom(), w->rect().bottom());
}

// The longest scanner report (a code of the longest kept text): the status bar grows a
// line rather than cut it.
TEST_P(WindowFit, TheLongestScannerReportShowsWhole)
{
    auto w = f.start();
    const WindowDriver d{*w};
    w->show();
    emit w->findChild<ScannerPort*>()->scanned(QString(ScanTextLimit, u'W'));
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.statusPanel("ScanStatus")->text().endsWith(QStringLiteral("Отсканируйте код еще раз.")));
    const QStringList faults = faultsOnEveryPage(*w);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_LE(d.statusBar()->geometry().bottom(), w->rect().bottom());
}

TEST_P(WindowFit, OtherWindows)
{
    auto w = f.start();
    const QList<QDialog*> windows{new TAboutBox(w.get()), new TFormHelp(w.get()), createStatusWindow(w.get()),
                                  createSpoilageWindow(w.get())};
    for (QDialog* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QCoreApplication::processEvents();
        QStringList faults;
        fit::checkTree(window, faults);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        window->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Points, WindowFit, ::testing::Values(9, 11, 13),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

} // namespace
