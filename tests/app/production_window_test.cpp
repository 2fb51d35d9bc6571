// The main window in production-database mode: identification at activation and its
// three messages, the plant's port, the server clock, the restore at start-up and the
// messages of a recorded write.
#include "page_drivers.h"
#include "production_window.h"
#include "app/about_box.h"
#include "app/machine_clock.h"
#include "never_activated.h"
#include "take_write_inputs.h"
#include <QSqlDatabase>
#include <QScopeGuard>
#include <QtTest>
#include <QtWidgets>
#include <sys/stat.h>
#include <unistd.h>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {
void finishedWrite(TFormMain& w, int number, std::uint32_t readNumber, bool typed);
}

TEST(ProductionIdentification, MissingWorkstationOperatorOrPlantEndsTheProgram)
{
    struct Case {
        const char* what;
        const char* seed;
        QString login;
        QString text;
    };
    const QString longLogin = QStringLiteral("ivanov.programmer2");  // 18 characters, known whole
    const Case cases[] = {
        {"unknown computer", "", QStringLiteral("op"), QStringLiteral("Компьютер \"ws1\" не описан в БД.")},
        {"unknown operator", "INSERT INTO computer(name) VALUES('ws1')", QStringLiteral("petrov"),
         QStringLiteral("Пользователь \"petrov\" не описан в БД.")},
        {"empty login", "INSERT INTO computer(name) VALUES('ws1')", QString(),
         QStringLiteral("Пользователь \"\" не описан в БД.")},
        {"no plant",
         "INSERT INTO computer(name) VALUES('ws1'); INSERT INTO operator(login, operating) "
         "VALUES('ivanov.programmer2', 1)",
         longLogin, QStringLiteral("Установка не описана в БД.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductionWindow f;
        for (const QString& statement : QString::fromUtf8(c.seed).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            f.exec(statement);
        f.env.userName = [&] { return c.login; };
        f.start();
        f.activate();
        ASSERT_EQ(f.presenter.boxes.size(), 1);
        EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Warning);
        EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Приложение остановлено"));
        EXPECT_EQ(f.presenter.boxes[0].text, c.text);
        EXPECT_EQ(f.ended, 1);
        EXPECT_TRUE(f.clockSettings.isEmpty());
        // Ending: no second identification, no second box.
        f.activate();
        EXPECT_EQ(f.presenter.boxes.size(), 1);
    }
}

TEST(ProductionIdentification, AMissingDriverNamesThePackageToInstall)
{
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        GTEST_SKIP() << "the MySQL driver is installed here";
    ProductionWindow f;
    f.start(QStringLiteral("duzezerezudu"), "QMYSQL");
    f.activate();
    ASSERT_EQ(f.presenter.boxes.size(), 2);
    EXPECT_EQ(f.presenter.boxes[1].caption, QStringLiteral("Приложение остановлено"));
    // The tests run from the build tree, where the install script is named too.
    for (const auto& box : f.presenter.boxes)
        EXPECT_TRUE(box.text.contains(QStringLiteral("Драйвер БД QMYSQL не установлен. Установите пакет libqt6sql6-mysql "
                                                     "(в дереве сборки: bash ")))
            << box.text.toStdString();
    EXPECT_EQ(f.ended, 1);
}

TEST(ProductionIdentification, UnreachableDatabaseSaysSoAndEndsTheProgram)
{
    ProductionWindow f;
    f.start(QStringLiteral("/nonexistent-dir/duzezerezudu.sqlite"));
    // The restore at start-up said so already; start-up went on.
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка БД"));
    f.activate();
    ASSERT_EQ(f.presenter.boxes.size(), 2);
    EXPECT_EQ(f.presenter.boxes[1].caption, QStringLiteral("Приложение остановлено"));
    // This mode needs its database; which one was tried, why it failed, and where its
    // settings are.
    for (const auto& box : f.presenter.boxes) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("режиме БД производства"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("\"/nonexistent-dir/duzezerezudu.sqlite\"")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("QSQLITE")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("[Database] файла настроек ")
                                      + f.dir.filePath(QStringLiteral("Lentar-1-2.conf"))));
    }
    EXPECT_EQ(f.ended, 1);
}

TEST(ProductionIdentification, AnOdbcConnectionStringsPasswordIsShownNowhere)
{
    // The ODBC driver list is the test's own and empty: the driver named cannot be
    // loaded, and the connection fails without leaving the machine.
    QTemporaryDir odbc;
    const QByteArray oldSysIni = qgetenv("ODBCSYSINI");
    qputenv("ODBCSYSINI", odbc.path().toUtf8());
    const auto restore = qScopeGuard([&] { oldSysIni.isNull() ? qunsetenv("ODBCSYSINI") : qputenv("ODBCSYSINI", oldSysIni); });

    ProductionWindow f;
    TFormMain& w = f.startWith("Driver=QODBC\nName=\"DRIVER={No Such Driver};SERVER=db.plant;UID=line3;"
                               "pwd={Sekr;3t}}x};Password=0ther-Sekr3t\"\n");
    logPage(w).CheckBox_Terminal->setChecked(true);
    f.activate();
    // The restore at start-up, then identification; besides them, start-up warns that
    // others may read the configuration file's password (the file is 0644 here).
    int failures = 0;
    for (const auto& box : f.presenter.boxes) {
        if (!box.text.contains(QStringLiteral("chmod 600"))) {
            ++failures;
            EXPECT_TRUE(box.text.contains(QStringLiteral("UID=line3;pwd=***;Password=***"))) << box.text.toStdString();
        }
        EXPECT_FALSE(box.text.contains(QStringLiteral("Sekr"))) << box.text.toStdString();
    }
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(logPage(w).Memo_Terminal->toPlainText().contains(QStringLiteral("Sekr")));
    EXPECT_FALSE(WindowDriver(w).statusBar()->currentMessage().contains(QStringLiteral("Sekr")));
}

TEST(ProductionIdentification, FindsTheIdsAndSelectsThePlantsPortWhateverItsCase)
{
    ProductionWindow f;
    f.seedWorkstation(QStringLiteral("3"));
    TFormMain& w = f.start();
    const WindowDriver d{w};
    EXPECT_EQ(d.combo("ComboPort")->currentText(), QStringLiteral("COM1"));
    f.activate();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(f.ended, 0);
    EXPECT_EQ(d.combo("ComboPort")->currentText(), QStringLiteral("COM3"));
    // The operator and the plant found go into what the workstation records.
    f.seedMeter(500);
    finishedWrite(w, 500, 500, false);
    takeWriteInputs(w);
    w.session().logFinishedWrite();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM operation WHERE plant_id = 1 AND person_id = 1")), 1);
    // The next connect uses the plant's port: it is the one kept at close.
    w.close();
    EXPECT_EQ(QSettings(f.dir.filePath(QStringLiteral("Lentar-1-2.conf")), QSettings::IniFormat).value("Port").toInt(), 3);

    // A port this machine does not have: no selection.
    f.exec(QStringLiteral("UPDATE plant SET port = '9'"));
    TFormMain& again = f.start();
    f.activate();
    EXPECT_EQ(WindowDriver(again).combo("ComboPort")->currentIndex(), -1);
}

TEST(ProductionClock, AUsersConfigurationNeverSetsTheMachinesClockTheServersOffsetIsKept)
{
    // The configuration names the server, and with it the time: a user's own file. The
    // system would let the clock be set (a capability lent to the program, say).
    ProductionWindow f;
    f.seedWorkstation();
    f.clockAllowed = true;
    // The machine's clock is an hour behind the server's (SQLite's server is this machine).
    f.env.now = [] { return QDateTime::currentDateTime().addSecs(-3600); };
    TFormMain& w = f.start();
    const WindowDriver d{w};
    const QString config = f.dir.filePath(QStringLiteral("Lentar-1-2.conf"));
    if (geteuid() == 0)  // the tests run as root: the file is then another user's
        ASSERT_EQ(chown(QFile::encodeName(config).constData(), 65534, gid_t(-1)), 0);
    f.activate();
    EXPECT_TRUE(f.clockSettings.isEmpty());
    // What the program shows and writes into meters follows the server.
    EXPECT_LE(qAbs(f.shownClock(w).secsTo(QDateTime::currentDateTime())), 5);
    ASSERT_NE(d.statusPanel("StatusBarClock"), nullptr);
    EXPECT_EQ(d.statusPanel("StatusBarClock")->text(), QStringLiteral("Часы компьютера не переведены"));
    EXPECT_TRUE(d.statusPanel("StatusBarClock")->toolTip().contains(QStringLiteral("время сервера БД")));
    EXPECT_TRUE(d.statusPanel("StatusBarClock")->toolTip().contains(QStringLiteral("chrony")));

    // F12 takes the server's time again before the write starts.
    w.session().setConnected(true);
    w.session().meterHeard(true);
    d.action("ActionSetting")->trigger();
    ASSERT_TRUE(w.session().engine().writeInProgress()) << f.presenter.boxes.value(0).text.toStdString();
    EXPECT_TRUE(f.clockSettings.isEmpty());
    EXPECT_EQ(d.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusBarClock")).size(), 1);  // said once
    EXPECT_LE(qAbs(f.shownClock(w).secsTo(QDateTime::currentDateTime())), 5);
}

TEST(ProductionClock, AClockKeptOnTheServersTimeIsNotReported)
{
    // A time service keeps the machine on the server's time: nothing to say.
    ProductionWindow f;
    f.seedWorkstation();
    TFormMain& w = f.start();
    f.activate();
    EXPECT_TRUE(f.clockSettings.isEmpty());
    EXPECT_EQ(WindowDriver(w).statusPanel("StatusBarClock"), nullptr);
}

TEST(ProductionClock, ARootOnlyConfigurationSetsTheClockOrKeepsTheOffsetWhenRefused)
{
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "set" : "refused by the system");
        ProductionWindow f;
        f.seedWorkstation();
        f.clockAllowed = allowed;
        f.env.serverChosenByRootOnly = [] { return true; };
        const QDateTime machine(QDate(2030, 1, 1), QTime(12, 0));
        f.env.now = [machine] { return machine; };  // the machine's clock, as if it had been set
        TFormMain& w = f.start();
        const WindowDriver d{w};
        f.activate();
        ASSERT_EQ(f.clockSettings.size(), 1);
        EXPECT_LE(qAbs(f.clockSettings[0].secsTo(QDateTime::currentDateTime())), 5);
        if (allowed) {
            EXPECT_EQ(f.shownClock(w), machine);
            EXPECT_EQ(d.statusPanel("StatusBarClock"), nullptr);
        } else {
            EXPECT_LE(qAbs(f.shownClock(w).secsTo(QDateTime::currentDateTime())), 5);
            EXPECT_NE(d.statusPanel("StatusBarClock"), nullptr);
        }
    }
}

TEST(ProductionClock, OnlyRootCanChooseTheServerWhenEveryPathEntryIsRootsAlone)
{
    const PathOwner rootFile{0, S_IFREG | 0600}, rootDir{0, S_IFDIR | 0755};
    const struct {
        const char* what;
        uid_t realUser, effectiveUser;
        std::vector<PathOwner> path;
        bool trusted;
    } cases[] = {
        {"root's own file", 0, 0, {rootFile, rootDir, rootDir}, true},
        {"a user's process with a capability", 1000, 1000, {rootFile, rootDir}, false},
        {"set-user-id root", 1000, 0, {rootFile, rootDir}, false},
        {"the file a user's", 0, 0, {{1000, S_IFREG | 0600}, rootDir}, false},
        {"the file group-writable", 0, 0, {{0, S_IFREG | 0620}, rootDir}, false},
        {"a directory others can write", 0, 0, {rootFile, {0, S_IFDIR | 01777}, rootDir}, false},
        {"a directory a user's", 0, 0, {rootFile, {1000, S_IFDIR | 0700}, rootDir}, false},
        {"nothing examined", 0, 0, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onlyRootChoosesTheServer(c.realUser, c.effectiveUser, c.path), c.trusted) << c.what;
    EXPECT_FALSE(onlyRootChoosesTheServer(QStringLiteral("/nonexistent/Lentar-1-2.conf")));
}

TEST(ProductionActivation, FirstDisplayAndReturnsFromProgramWindowsIdentifyOtherApplicationsDoNot)
{
    ProductionWindow f;
    f.seedWorkstation();
    int identifications = 0;
    f.env.computerName = [&] {
        ++identifications;
        return QStringLiteral("ws1");
    };
    TFormMain& w = f.start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(identifications, 1);

    // Another window of the program, then back.
    auto* about = new TAboutBox(&w);
    QTimer::singleShot(50, about, &QDialog::reject);
    about->exec();
    w.activateWindow();  // as the window manager does when the dialog goes
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::qWait(20);
    EXPECT_EQ(identifications, 2);

    // Another application, then back: the window is deactivated and activated again
    // without any other window of the program in between.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&w);
    QTest::qWait(20);
    EXPECT_EQ(identifications, 2);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
}

TEST(ProductionActivation, WindowShownButNeverActivatedIsIdentifiedAtItsFirstDisplay)
{
    // A described workstation gets its ids, its port and the server's clock; an
    // undescribed one is stopped, as it would be at the first activation.
    for (const bool described : {true, false}) {
        SCOPED_TRACE(described ? "described" : "undescribed");
        ProductionWindow f;
        f.seedWorkstation();
        int identifications = 0;
        f.env.computerName = [&] {
            ++identifications;
            return described ? QStringLiteral("ws1") : QStringLiteral("ws2");
        };
        // The machine's clock is an hour behind the server's.
        f.env.now = [] { return QDateTime::currentDateTime().addSecs(-3600); };
        TFormMain& w = f.start();
        NeverActivated kiosk(w);
        w.show();
        QTest::qWait(50);
        if (described) {
            EXPECT_TRUE(f.presenter.boxes.isEmpty());
            EXPECT_EQ(f.ended, 0);
            EXPECT_EQ(identifications, 1);  // with the plant found: its port is selected
            EXPECT_EQ(WindowDriver(w).combo("ComboPort")->currentText(), QStringLiteral("COM3"));
            EXPECT_LE(qAbs(f.shownClock(w).secsTo(QDateTime::currentDateTime())), 5);
        } else {
            ASSERT_EQ(f.presenter.boxes.size(), 1);
            EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Приложение остановлено"));
            EXPECT_EQ(f.ended, 1);
        }
    }
}

TEST(ProductionActivation, WriteOfAnUnidentifiedWorkstationIdentifiesFirstOrStops)
{
    // The write finishes before the window was ever activated: the record carries the
    // plant and the operator, or nothing is recorded and the program stops.
    for (const bool described : {true, false}) {
        SCOPED_TRACE(described ? "described" : "undescribed");
        ProductionWindow f;
        f.seedWorkstation();
        f.seedMeter(500);
        if (!described)
            f.env.userName = [] { return QStringLiteral("stranger"); };
        TFormMain& w = f.start();
        NeverActivated kiosk(w);
        w.show();
        finishedWrite(w, 500, 500, false);
        takeWriteInputs(w);
        w.session().logFinishedWrite();
        if (described) {
            EXPECT_TRUE(f.presenter.boxes.isEmpty()) << f.presenter.boxes.value(0).text.toStdString();
            EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM operation WHERE plant_id = 1 AND person_id = 1")), 1);
        } else {
            ASSERT_FALSE(f.presenter.boxes.isEmpty());
            EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Приложение остановлено"));
            EXPECT_EQ(f.presenter.boxes[0].text, QStringLiteral("Пользователь \"stranger\" не описан в БД."));
            EXPECT_EQ(f.ended, 1);
        }
        QTest::qWait(20);  // the identification queued at the first display finds it done
        EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM operation")), described ? 1 : 0);
        EXPECT_EQ(f.presenter.boxes.size(), described ? 0 : 1);
    }
}

TEST(ProductionRestore, StartUpTakesTheNewestScheduleAndDisplaySetFromTheDatabase)
{
    ProductionWindow f;
    f.seedWorkstation();
    f.seedMeter(1);
    f.exec(QStringLiteral("INSERT INTO operation(type_id, electro_id, plant_id, person_id, success) VALUES(3,1,1,1,1)"));
    f.exec(QStringLiteral("INSERT INTO operation(type_id, electro_id, plant_id, person_id, success) VALUES(3,1,1,1,1)"));
    f.exec(QStringLiteral("INSERT INTO set_lentar_dm(operation_id, zone_0, time_0, zone_1, time_1, zone_2, time_2, "
                          "zone_3, time_3, zone_4, time_4, zone_5, time_5, indicator, password) "
                          "VALUES(1, 2, '00:00', 3, '07:00', 1, '09:15', 3, '12:00', 2, '18:00', 1, '22:45', 5, '777777')"));
    f.exec(QStringLiteral("INSERT INTO set_lentar_dm(operation_id, indicator) VALUES(2, 10)"));
    TFormMain& w = f.start();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_FALSE(setupPage(w).CheckOneTarif->isChecked());
    EXPECT_EQ(setupPage(w).ValueListEditor1->item(0, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(setupPage(w).ValueListEditor1->item(5, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(setupPage(w).Picker_Zone2->time(), QTime(9, 15));
    EXPECT_EQ(setupPage(w).Picker_Zone5->time(), QTime(22, 45));
    // The display set of the newest row that has one: 10 = "На расч. день" and "Время".
    EXPECT_FALSE(setupPage(w).CheckBox1->isChecked());
    EXPECT_TRUE(setupPage(w).CheckBox2->isChecked());
    EXPECT_FALSE(setupPage(w).CheckBox3->isChecked());
    EXPECT_TRUE(setupPage(w).CheckBox4->isChecked());
    EXPECT_TRUE(setupPage(w).LabeledPass1->text().isEmpty());  // the password is not restored
}

TEST(ProductionRestore, OneTariffScheduleTicksOneTariffAndLeavesTheZones)
{
    ProductionWindow f;
    f.seedWorkstation();
    f.seedMeter(1);
    f.exec(QStringLiteral("INSERT INTO operation(type_id, electro_id, plant_id, person_id, success) VALUES(3,1,1,1,1)"));
    f.exec(QStringLiteral("INSERT INTO set_lentar_dm(operation_id, zone_0) VALUES(1, 0)"));
    TFormMain& w = f.start();
    EXPECT_TRUE(setupPage(w).CheckOneTarif->isChecked());
    EXPECT_EQ(setupPage(w).ValueListEditor1->item(0, 1)->text(), QStringLiteral("1"));  // design-time schedule
    EXPECT_EQ(setupPage(w).Picker_Zone1->time(), QTime(6, 30));
}

namespace {

// The window after a finished write of meter `number`, as the engine leaves it.
void finishedWrite(TFormMain& w, int number, std::uint32_t readNumber, bool typed)
{
    w.session().engine().setMeterTypeId(8);
    w.session().data().ReadNumber = readNumber;
    setupPage(w).SpinEdit_Number->setValue(number);
    setupPage(w).marks().setMark(setupPage(w).SpinEdit_Number, typed ? 1 : 0);
    w.session().data().identity.emplace().versionText = QStringLiteral("2.14");
    w.session().data().readings.emplace().currentText = {QStringLiteral("12,5"), QStringLiteral("1"), QStringLiteral("0")};
}

} // namespace

TEST(ProductionLog, MessagesOfAWriteThatIsNotRecorded)
{
    struct Case {
        const char* what;
        int number;
        std::uint32_t readNumber;
        bool typed;
        QString caption;
        QString text;
    };
    const Case cases[] = {
        {"number not listed", 999, 0, true, QStringLiteral("Ошибка записи в БД"),
         QStringLiteral("Номер прибора не описан в БД. Установите его.")},
        {"number typed twice", 500, 0, true, QStringLiteral("Ошибка записи в БД"),
         QStringLiteral("Счетчик с таким Plm-номером уже существует. Обратитесь к главному конструктору прибора.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductionWindow f;
        TFormMain& w = f.identifiedWithMeter(500);
        finishedWrite(w, 500, 0, true);
        takeWriteInputs(w);
        w.session().logFinishedWrite();  // meter 500 numbered
        ASSERT_TRUE(f.presenter.boxes.isEmpty());
        finishedWrite(w, c.number, c.readNumber, c.typed);
        takeWriteInputs(w);
        w.session().logFinishedWrite();
        ASSERT_EQ(f.presenter.boxes.size(), 1);
        EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
        EXPECT_EQ(f.presenter.boxes[0].caption, c.caption);
        EXPECT_EQ(f.presenter.boxes[0].text, c.text);
        EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 1);
    }
}

TEST(ProductionLog, FailedInsertAlwaysShowsItsBoxEvenWithoutBillingReadings)
{
    ProductionWindow f;
    TFormMain& w = f.identifiedWithMeter(500);
    finishedWrite(w, 500, 0, true);
    setupPage(w).LabeledTariff1->clear();  // no billing-day reading
    f.exec(QStringLiteral("DELETE FROM plant"));  // a plant the database no longer knows: the operation is refused
    takeWriteInputs(w);
    w.session().logFinishedWrite();
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка БД"));
    EXPECT_TRUE(f.presenter.boxes[0].text.startsWith(QStringLiteral("Ошибка записи в БД: ")));
    EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM operation")), 0);
}

TEST(ProductionLog, WriteBeforeTheFirstReadingsIsRecordedAndTheLogSaysWhichWereUnknown)
{
    ProductionWindow f;
    TFormMain& w = f.identifiedWithMeter(500);
    finishedWrite(w, 500, 500, false);
    logPage(w).CheckBox_Terminal->setChecked(true);
    w.session().data().readings->currentText[0].clear();
    w.session().data().readings->currentText[2].clear();
    takeWriteInputs(w);
    w.session().logFinishedWrite();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(f.value(QStringLiteral("SELECT COUNT(*) FROM set_lentar_dm WHERE t_1_c IS NULL AND t_3_c IS NULL "
                                     "AND t_2_c = 1")),
              1);
    EXPECT_TRUE(logPage(w).Memo_Terminal->toPlainText().contains(QStringLiteral("без текущих показаний тарифа 1, 3")))
        << logPage(w).Memo_Terminal->toPlainText().toStdString();
}

TEST(ProductionNumber, PlusProposesTheSmallestUnprogrammedNumberOfTheType)
{
    ProductionWindow f;
    f.seedWorkstation();
    f.seedMeter(1002);
    f.seedMeter(1001);
    f.seedMeter(7, 6);
    TFormMain& w = f.start();
    w.session().engine().setMeterTypeId(8);
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 1001);
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 1);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());

    // Every meter of the one-tariff type programmed: the status bar says so.
    f.exec(QStringLiteral("INSERT INTO operation(type_id, electro_id, plant_id, person_id) VALUES(3, 3, 1, 1)"));
    w.session().engine().setMeterTypeId(6);
    setupPage(w).BitBtn1->click();
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 1001);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(WindowDriver(w).statusPanel("StatusBarWrite")->text(),
              QStringLiteral("Все счетчики этого типа в БД уже запрограммированы: номер не предложен"));
}
