// Production-database mode end to end: the real window against the virtual meter on a
// pseudo-terminal and the real PostgreSQL server. The workstation is identified under
// this machine's name and this user's login, "+" proposes the plant's next meter number,
// F12 programs it and one operation, one settings row and one modem row are read back
// with SQL; then the meter is recorded as a reject.
#include "app/indicator_shape.h"
#include "app/labeled_edit.h"
#include "app/secondary_windows.h"
#include "app/spoilage_window.h"
#include "e2e_fixture.h"
#include "pg_sql_settings.h"
#include "pg_test_server.h"
#include "never_activated.h"
#include "workstation_zone.h"
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTest>
#include <pwd.h>
#include <unistd.h>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

QString login()
{
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString hostName()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return QString::fromLocal8Bit(name);
}

struct ProductionE2e : E2eFixture {
    PgTestServer& server;
    QString database;
    std::unique_ptr<SqlConnection> sql;  // the independent reader
    QList<QDateTime> clockSettings;

    explicit ProductionE2e(PgTestServer& pg, const QString& name)
        : E2eFixture(defaultMeterState(), configFor(pg, name)), server(pg), database(name)
    {
        sql = std::make_unique<SqlConnection>(pgTestSettings(server, database));
    }
    static QByteArray configFor(PgTestServer& pg, const QString& name)
    {
        return "Master=1\nSql=\nNoScaner=\n[Database]\nDriver=QPSQL\nHost=" + pg.socketDir().toUtf8()
            + "\nPort=" + QByteArray::number(pg.port()) + "\nUser=" + pg.superuser().toUtf8()
            + "\nName=" + name.toUtf8() + "\n";
    }
    void exec(const QString& text)
    {
        SqlStatement q(*sql, QStringLiteral("seed"), text);
        const DbStatus status = q.execute();
        ASSERT_TRUE(status.ok()) << text.toStdString() << ": " << status.error().toStdString();
    }
    DbRows rows(const QString& text)
    {
        SqlStatement q(*sql, QStringLiteral("check"), text);
        const DbStatus status = q.open();
        EXPECT_TRUE(status.ok()) << text.toStdString() << ": " << status.error().toStdString();
        return q.rows();
    }
};

} // namespace

TEST(ProductionE2e, IdentifiedWorkstationProgramsTheProposedNumberRecordsItAndRejectsTheMeter)
{
    PgTestServer& pg = testPostgres();
    ASSERT_TRUE(pg.isRunning()) << pg.error().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("production_e2e"))) << pg.error().toStdString();
    // The server runs in UTC, the workstation in Moscow: meters and records keep the
    // workstation's wall clock.
    ASSERT_TRUE(pg.psql(QStringLiteral("production_e2e"),
                        QStringLiteral("ALTER DATABASE production_e2e SET timezone TO 'UTC'")))
        << pg.error().toStdString();
    const WorkstationZone moscow("Europe/Moscow");
    ProductionE2e f(pg, QStringLiteral("production_e2e"));
    f.exec(QStringLiteral("INSERT INTO computer(name) VALUES('%1')").arg(hostName()));
    f.exec(QStringLiteral("INSERT INTO operator(login, operating) VALUES('%1', 1)").arg(login()));
    f.exec(QStringLiteral("INSERT INTO plant(computer_id, type_id, port) SELECT computer_id, 3, '1' FROM computer"));
    for (int number : {1003, 1001, 1002})
        f.exec(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(%1, 8)").arg(number));

    f.env.setSystemClock = [&](const QDateTime& to) {
        f.clockSettings.append(to);
        return false;
    };
    int ended = 0;
    f.env.endProgram = [&] { ++ended; };
    TFormMain& w = f.start();
    auto* spoilage = static_cast<TFormSpoilage*>(createSpoilageWindow(&w));
    w.setWindows({.FormSpoilage = spoilage});
    WindowDriver(w).combo("ComboPort")->setCurrentIndex(-1);

    // Identification at first display, of a window that is shown but never activated (a
    // kiosk session without a window manager): ids, the plant's port, the server's clock.
    NeverActivated kiosk(w);
    w.show();
    // The plant found, its port is selected.
    ASSERT_TRUE(f.waitUntil([&] { return WindowDriver(w).combo("ComboPort")->currentIndex() >= 0; }));
    ASSERT_TRUE(f.presenter.boxes.isEmpty()) << f.presenter.boxes[0].text.toStdString();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(WindowDriver(w).combo("ComboPort")->currentText(), QStringLiteral("COM1"));
    // The server comes from the user's own configuration: the machine's clock is never
    // set from it; the window keeps the server's offset.
    EXPECT_TRUE(f.clockSettings.isEmpty());

    // Connect to the plant's port; the meter has no number yet.
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps + 1));
    ASSERT_TRUE(f.waitUntil([&] { return WindowDriver(w).action("ActionSetting")->isEnabled() && w.session().engine().meterTypeId() == 8; }));
    ASSERT_EQ(setupPage(w).SpinEdit_Number->value(), 0);

    // "+" proposes the smallest number of the type that was never programmed.
    QTest::mouseClick(setupPage(w).BitBtn1, Qt::LeftButton);
    ASSERT_EQ(setupPage(w).SpinEdit_Number->value(), 1001);
    setupPage(w).CheckTime->setChecked(true);
    WindowDriver(w).action("ActionSetting")->trigger();
    ASSERT_TRUE(f.waitUntil([&] { return !WindowDriver(w).indicator()->isHidden() && WindowDriver(w).indicator()->fill() == QColor(0, 255, 0); }, 10000));
    EXPECT_TRUE(f.presenter.boxes.isEmpty()) << f.presenter.boxes.value(0).text.toStdString();
    EXPECT_EQ(f.meter.state().factoryNumber, 1001u);
    EXPECT_EQ(f.meter.state().plcGroup, 10);
    EXPECT_EQ(f.meter.state().plcAddress, 1);
    EXPECT_LE(qAbs(f.meter.state().clockOffsetMs), 60000) << "the meter's clock is off the workstation's";

    const DbRows op = f.rows(QStringLiteral(
        "SELECT o.operation_id, o.type_id, o.plant_id, o.person_id, o.success, d.number "
        "FROM operation o JOIN duzezerezudu d ON d.electro_id = o.electro_id"));
    ASSERT_EQ(op.recordCount(), 1);
    const qint64 operationId = op.first(QStringLiteral("operation_id")).asInteger();
    EXPECT_EQ(op.first(QStringLiteral("type_id")).asInteger(), 3);
    EXPECT_EQ(op.first(QStringLiteral("number")).asInteger(), 1001);
    // The plant and the operator identified at the first display.
    EXPECT_EQ(op.first(QStringLiteral("plant_id")).asInteger(),
              f.rows(QStringLiteral("SELECT plant_id FROM plant")).first(QStringLiteral("plant_id")).asInteger());
    EXPECT_EQ(op.first(QStringLiteral("person_id")).asInteger(),
              f.rows(QStringLiteral("SELECT person_id FROM operator")).first(QStringLiteral("person_id")).asInteger());
    EXPECT_EQ(op.first(QStringLiteral("success")).asInteger(), 1);
    const DbRows set = f.rows(QStringLiteral("SELECT operation_id, version, date_time, t_1_c FROM set_lentar_dm"));
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.first(QStringLiteral("operation_id")).asInteger(), operationId);
    EXPECT_FALSE(set.first(QStringLiteral("version")).asText().isEmpty());
    EXPECT_LE(qAbs(set.first(QStringLiteral("date_time")).asDateTime().secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_LE(qAbs(f.rows(QStringLiteral("SELECT date_operation FROM operation"))
                       .first(0)
                       .asDateTime()
                       .secsTo(QDateTime::currentDateTime())),
              60);
    EXPECT_FALSE(set.first(QStringLiteral("t_1_c")).isNull());
    const DbRows dm = f.rows(QStringLiteral("SELECT operation_id, plm_group, plm_address, plm_number FROM set_dm"));
    ASSERT_EQ(dm.recordCount(), 1);
    EXPECT_EQ(dm.first(QStringLiteral("operation_id")).asInteger(), operationId);
    EXPECT_EQ(dm.first(QStringLiteral("plm_group")).asInteger(), 10);
    EXPECT_EQ(dm.first(QStringLiteral("plm_address")).asInteger(), 1);
    EXPECT_EQ(dm.first(QStringLiteral("plm_number")).asInteger(), 1001);

    // The meter shows its new number; F4 records it as a reject of today's programming.
    ASSERT_TRUE(f.waitUntil([&] { return setupPage(w).SpinEdit_Number->value() == 1001 && !setupPage(w).SpinEdit_Number->isEnabled(); }));
    bool stored = false;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() == spoilage) {
            QTest::keyClicks(spoilage->LabeledEdit2, QStringLiteral(" K3 "));
            QTest::mouseClick(spoilage->BitBtn1, Qt::LeftButton);
            stored = !spoilage->BitBtn1->isEnabled();
        }
        spoilage->reject();
    });
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    const DbRows reject = f.rows(QStringLiteral("SELECT s.code, s.operation_id, o.success FROM spoilage s "
                                                "JOIN operation o ON o.operation_id = s.operation_id"));
    ASSERT_EQ(reject.recordCount(), 1);
    EXPECT_EQ(reject.first(QStringLiteral("code")).asText(), QStringLiteral("K3"));
    EXPECT_EQ(reject.first(QStringLiteral("operation_id")).asInteger(), operationId);
    EXPECT_EQ(reject.first(QStringLiteral("success")).asInteger(), 0);
    EXPECT_EQ(f.rows(QStringLiteral("SELECT COUNT(*) FROM operation")).first(0).asInteger(), 1);
    // Back in the main window, the program goes on. (Identification at the return from
    // another window of the program: ProductionActivation in the window tests; here the
    // kiosk filter keeps activations away.)
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::qWait(100);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_TRUE(f.clockSettings.isEmpty());
}
