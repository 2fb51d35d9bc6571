// The "Plc-модем" page end to end: group and address, route write and route delete
// reach the virtual meter behind its access password and show up on the page when the
// poll cycle next reads them; a refused password changes nothing and shows no box; the
// status bar says how each write ended.
#include "page_drivers.h"
#include "app/indicator_shape.h"
#include "e2e_fixture.h"
#include "e2e_write_helpers.h"
#include "link/frame.h"
#include "programming/cp1251.h"
#include "records/setting_table.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {


struct PlcE2e : E2eFixture {
    explicit PlcE2e(const MeterState& state) : E2eFixture(state) {}

    // Connected, and one whole poll cycle read, so the page shows this meter.
    TFormMain& ready()
    {
        TFormMain& w = start();
        EXPECT_TRUE(connect());
        EXPECT_TRUE(pollFrames(ExchangeEngine::PollSteps + 1));
        return w;
    }
    std::string routeRow(int row) const
    {
        return (plcPage(*window).ListRoute->item(row, 1)->text() + u'|' + plcPage(*window).ListRoute->item(row, 2)->text()).toStdString();
    }
    // Waits for the next poll read of routes 0..3 to show `rows`.
    bool routesShow(const std::vector<std::string>& rows)
    {
        return waitUntil(
            [&] {
                for (int r = 0; r < 4; ++r)
                    if (routeRow(r) != rows[std::size_t(r)])
                        return false;
                return true;
            },
            10000);
    }
};

MeterState meterWithPassword(const QString& password)
{
    MeterState s = defaultMeterState();
    s.factoryNumber = 204711;
    s.password = passwordBytes(password);
    s.routes = {};
    s.routes[0] = PlcRoute{5, 123};
    return s;
}

// The rows of the local log; none when the table cannot be read.
int rowsInLog(const QString& workDir)
{
    const auto rows = SettingTable::inDirectory(workDir).selectFiltered({0, QDate(2000, 1, 1), QDate(2199, 12, 31)});
    return rows.ok() ? rows->recordCount() : 0;
}

} // namespace

TEST(PlcE2e, AddressAndRouteWritesReachTheMeterAndShowAfterTheNextPoll)
{
    PlcE2e f(meterWithPassword(QStringLiteral("Ключ1")));
    TFormMain& w = f.ready();
    const WindowDriver d{w};
    ASSERT_TRUE(f.routesShow({"5|123", "|", "|", "|"}));
    ASSERT_EQ(plcPage(w).EditGroup->text(), "100");
    setupPage(w).LabeledPass2->setText(QStringLiteral("Ключ1"));

    // Group and address.
    plcPage(w).SpinGroup->setValue(12);
    plcPage(w).SpinAddress->setValue(34);
    plcPage(w).BtnWriteAddress->click();
    EXPECT_FALSE(w.session().engine().writeInProgress());
    ASSERT_TRUE(f.waitUntil([&] { return f.meter.state().plcGroup == 12 && f.meter.state().plcAddress == 34; }, 10000));
    EXPECT_TRUE(f.waitUntil([&] { return plcPage(w).EditGroup->text() == "12" && plcPage(w).EditAddress->text() == "34"; }, 10000));
    EXPECT_TRUE(d.statusPanel("StatusBarWrite")->text().startsWith(QStringLiteral("Группа и адрес PLC-модема записаны в ")))
        << d.statusPanel("StatusBarWrite")->text().toStdString();

    // Route 2: repeater 7, number 70000.
    plcPage(w).SpinRoute->setValue(2);
    plcPage(w).SpinAddr->setValue(7);
    plcPage(w).EditNumb->setText(QStringLiteral("70000"));
    plcPage(w).BtnWriteRoute->click();
    ASSERT_TRUE(f.waitUntil([&] { return f.meter.state().routes[2] == PlcRoute{7, 70000}; }));
    EXPECT_TRUE(f.routesShow({"5|123", "|", "7|70000", "|"}));
    EXPECT_TRUE(d.statusPanel("StatusBarWrite")->text().startsWith(QStringLiteral("Маршрут 2 записан в ")));

    // Deleting route 0 leaves route 2.
    plcPage(w).SpinRoute->setValue(0);
    plcPage(w).ButtonDelRoute->click();
    ASSERT_TRUE(f.waitUntil([&] { return !f.meter.state().routes[0].has_value(); }));
    EXPECT_TRUE(f.routesShow({"|", "|", "7|70000", "|"}));
    EXPECT_TRUE(d.statusPanel("StatusBarWrite")->text().startsWith(QStringLiteral("Маршрут 0 удален в ")));
    EXPECT_EQ(f.meter.state().routes[2], (PlcRoute{7, 70000}));

    // These writes are not settings writes: no box, no indicator, nothing logged.
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_TRUE(d.indicator()->isHidden());
    EXPECT_EQ(rowsInLog(f.dir.path()), 0);
}

TEST(PlcE2e, ARefusedPasswordChangesNothingAndPollingGoesOn)
{
    PlcE2e f(meterWithPassword(QStringLiteral("secret")));
    TFormMain& w = f.ready();
    const WindowDriver d{w};
    const MeterState before = f.meter.state();
    setupPage(w).LabeledPass2->setText(QStringLiteral("secreT"));

    plcPage(w).SpinGroup->setValue(1);
    plcPage(w).SpinAddress->setValue(2);
    plcPage(w).BtnWriteAddress->click();
    plcPage(w).SpinRoute->setValue(0);
    plcPage(w).ButtonDelRoute->click();
    // The refusal drops the rest of the queue; the poll cycle takes over again.
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps + 4));

    QList<int> codes;
    for (const QByteArray& frame : f.meter.receivedFrames())
        codes << static_cast<std::uint8_t>(frame[0]);
    EXPECT_TRUE(codes.contains(FnAccessPassword));
    EXPECT_FALSE(codes.contains(FnWritePlcAddress));
    EXPECT_FALSE(codes.contains(FnWriteRoute));
    EXPECT_EQ(f.meter.state().plcGroup, before.plcGroup);
    EXPECT_EQ(f.meter.state().routes, before.routes);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_TRUE(d.indicator()->isHidden());
    EXPECT_TRUE(f.routesShow({"5|123", "|", "|", "|"}));
    // The status bar says that neither write was done, and why.
    const QString status = d.statusPanel("StatusBarWrite")->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral(
        "Группа и адрес PLC-модема не записаны; Маршрут 0 не удален: счетчик отказал на запросе «пароль для "
        "доступа» (Ошибка: Доступ запрещен) (")))
        << status.toStdString();
}
