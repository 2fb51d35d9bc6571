// The reject command and the reject classifier on a SQLite production database: the
// number check, the code field and its button, the codes recorded before, one store
// per press and a failed store that can be tried again.
#include "production_window.h"
#include "app/labeled_edit.h"
#include "app/secondary_windows.h"
#include "app/spoilage_window.h"
#include "never_activated.h"
#include <QtTest>
#include <QtWidgets>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// The fixture adds the reject window, created once the main window exists, and counts the rows of
// the reject table.
struct RejectFixture : ProductionWindow {
    TFormSpoilage* spoilage = nullptr;

    TFormMain& startWithMeter(int number)
    {
        // The workstation and meter rows must exist before start, so that activation and the
        // number check find them.
        seedWorkstation();
        seedMeter(number);
        TFormMain& w = start();
        // The reject window needs the started main window, and setWindows hands it to that window
        // for the reject command to open.
        spoilage = static_cast<TFormSpoilage*>(createSpoilageWindow(&w));
        w.setWindows({.FormSpoilage = spoilage});
        activate();
        w.session().engine().setMeterTypeId(8);
        // The number is set last, to the seeded meter, so the command's check passes unless a test
        // changes it.
        setupPage(w).SpinEdit_Number->setValue(number);
        return w;
    }
    // Runs the reject command (by `via`, F4's action by default); `inside` acts on the
    // window while it is open, then the window is closed. False when it did not open.
    bool reject(TFormMain& w, const std::function<void()>& inside, QAction* via = nullptr)
    {
        bool opened = false;
        // The zero-delay timer is queued before the trigger, so it fires during the event
        // processing that runs while the command is under way; when the modal window is up it runs
        // inside, then reject() closes the window and lets the trigger return.
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget() == spoilage;
            if (opened)
                inside();
            spoilage->reject();
        });
        (via ? via : WindowDriver(w).action("ActionSpoilage"))->trigger();
        return opened;
    }
    qint64 rejects() { return value(QStringLiteral("SELECT COUNT(*) FROM spoilage")); }
};

} // namespace

TEST(RejectCommand, UnlistedNumberIsRefusedWithoutOpeningTheWindow)
{
    RejectFixture f;
    TFormMain& w = f.startWithMeter(4242);
    // Only 4242 was seeded, so 4243 fails the number check before the window opens.
    setupPage(w).SpinEdit_Number->setValue(4243);
    EXPECT_FALSE(f.reject(w, [] {}));
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка записи"));
    EXPECT_EQ(f.presenter.boxes[0].text, QStringLiteral("Номер прибора не описан в БД. Установите его."));
}

TEST(RejectCommand, UnidentifiedWorkstationIsIdentifiedFirstOrStopped)
{
    // The window was shown but never activated, so nobody identified the workstation:
    // the reject is stored with the plant and the operator, or the program stops.
    for (const bool described : {true, false}) {
        SCOPED_TRACE(described ? "described" : "undescribed");
        RejectFixture f;
        f.seedWorkstation();
        f.seedMeter(4242);
        if (!described)
            f.env.computerName = [] { return QStringLiteral("ws2"); };
        TFormMain& w = f.start();
        f.spoilage = static_cast<TFormSpoilage*>(createSpoilageWindow(&w));
        w.setWindows({.FormSpoilage = f.spoilage});
        NeverActivated kiosk(w);
        w.show();
        w.session().engine().setMeterTypeId(8);
        setupPage(w).SpinEdit_Number->setValue(4242);
        const bool opened = f.reject(w, [&] {
            f.spoilage->LabeledEdit2->setText(QStringLiteral("K1"));
            f.spoilage->BitBtn1->click();
        });
        EXPECT_EQ(opened, described);
        if (described) {
            EXPECT_TRUE(f.presenter.boxes.isEmpty()) << f.presenter.boxes.value(0).text.toStdString();
            // The one stored reject carries person 1, and its operation carries plant 1 and person
            // 1: identification ran during the command.
            EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM spoilage WHERE person_id = 1")), 1);
            EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM operation WHERE plant_id = 1 AND person_id = 1")), 1);
        } else {
            ASSERT_EQ(f.presenter.boxes.size(), 1);
            EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Приложение остановлено"));
            // The stop is counted once and no reject row was written.
            EXPECT_EQ(f.ended, 1);
            EXPECT_EQ(f.rejects(), 0);
        }
    }
}

TEST(RejectCommand, CodeFieldButtonAndStores)
{
    RejectFixture f;
    TFormMain& w = f.startWithMeter(4242);
    const bool opened = f.reject(w, [&] {
        TFormSpoilage& s = *f.spoilage;
        // The number field shows the meter number, the operator cannot change it, and the store
        // button waits for a code.
        EXPECT_EQ(s.LabeledEdit1->text(), QStringLiteral("4242"));
        EXPECT_TRUE(s.LabeledEdit1->isReadOnly());
        EXPECT_FALSE(s.BitBtn1->isEnabled());
        QTest::keyClicks(s.LabeledEdit2, QStringLiteral("   "));
        EXPECT_FALSE(s.BitBtn1->isEnabled());  // blanks only
        // The field now holds "   K12 "; it is stored as K12, and the count of K12 rows below
        // shows this.
        QTest::keyClicks(s.LabeledEdit2, QStringLiteral("K12 "));
        ASSERT_TRUE(s.BitBtn1->isEnabled());
        QTest::mouseClick(s.BitBtn1, Qt::LeftButton);
        // Each press stores once and turns the button off until the code changes again.
        EXPECT_FALSE(s.BitBtn1->isEnabled());
        EXPECT_EQ(f.rejects(), 1);
        // Another code, another reject row of the same operation.
        QTest::keyClick(s.LabeledEdit2, Qt::Key_Backspace);
        ASSERT_TRUE(s.BitBtn1->isEnabled());
        QTest::mouseClick(s.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(f.rejects(), 2);
    }, WindowDriver(w).action("N16"));  // the menu item "Установки" - "Брак"
    ASSERT_TRUE(opened);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM spoilage WHERE code = 'K12'")), 2);
    // Both presses wrote to the one operation, and a reject leaves that operation unsuccessful.
    EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(DISTINCT operation_id) FROM spoilage")), 1);
    EXPECT_EQ(f.value(QStringLiteral("SELECT success FROM operation")), 0);
}

TEST(RejectCommand, ReopenedWindowStartsEmptyAndOffersTheCodesUsedBefore)
{
    RejectFixture f;
    TFormMain& w = f.startWithMeter(4242);
    // The three stores leave К7 used twice and Б1 once; each iteration opens the window anew.
    for (const char* code : {"Б1", "К7", "К7"})
        ASSERT_TRUE(f.reject(w, [&] {
            f.spoilage->LabeledEdit2->setText(QString::fromUtf8(code));
            f.spoilage->BitBtn1->click();
        }));
    ASSERT_TRUE(f.reject(w, [&] {
        TFormSpoilage& s = *f.spoilage;
        EXPECT_TRUE(s.LabeledEdit2->text().isEmpty());
        EXPECT_FALSE(s.BitBtn1->isEnabled());
        ASSERT_EQ(s.ListCodes->count(), 2);
        EXPECT_EQ(s.ListCodes->item(0)->text(), QStringLiteral("К7"));  // most used first
        QListWidgetItem* earlier = s.ListCodes->item(1);
        // Clicks go to the viewport, at the centre of the item's rectangle in viewport
        // coordinates.
        QTest::mouseClick(s.ListCodes->viewport(), Qt::LeftButton, {}, s.ListCodes->visualItemRect(earlier).center());
        EXPECT_EQ(s.LabeledEdit2->text(), QStringLiteral("Б1"));
        EXPECT_TRUE(s.BitBtn1->isEnabled());
    }));
}

TEST(RejectCommand, FailedStoreShowsTheDatabasesMessageAndCanBeTriedAgain)
{
    RejectFixture f;
    TFormMain& w = f.startWithMeter(4242);
    // A successful operation row exists beforehand, so the failure can be checked for whether it
    // changed that row.
    f.exec(QStringLiteral("INSERT INTO operation(type_id, electro_id, plant_id, person_id, success) VALUES(3,1,1,1,1)"));
    ASSERT_TRUE(f.reject(w, [&] {
        TFormSpoilage& s = *f.spoilage;
        s.LabeledEdit2->setText(QStringLiteral("К1"));
        // The database refuses the reject's row.
        f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON spoilage BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
        s.BitBtn1->click();
        ASSERT_EQ(f.presenter.boxes.size(), 1);
        EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
        // The message tells the operator to press the store button again and ends with the
        // database's own text.
        EXPECT_TRUE(f.presenter.boxes[0].text.startsWith(
            QStringLiteral("Брак не записан. Проверьте связь с БД и нажмите «Запись в БД» еще раз.\nСообщение сервера: ")))
            << f.presenter.boxes[0].text.toStdString();
        EXPECT_TRUE(s.BitBtn1->isEnabled());
        // Nothing of it stayed: the day's operation is still successful.
        EXPECT_EQ(f.value(QStringLiteral("SELECT success FROM operation")), 1);
        EXPECT_EQ(f.rejects(), 0);
        f.exec(QStringLiteral("DROP TRIGGER refuse"));
        // With the trigger gone, the same press stores, and the button then turns off.
        s.BitBtn1->click();
        EXPECT_EQ(f.rejects(), 1);
        EXPECT_FALSE(s.BitBtn1->isEnabled());
    }));
}
