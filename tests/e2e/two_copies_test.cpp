// Two copies of the program side by side, one meter each: each keeps its own port (the
// other copy cannot take it), both program their meters at the same time into the same
// local table, and closing both leaves a configuration both can start from again.
#include "../records/dbf_reader.h"
#include "app/indicator_shape.h"
#include "e2e_fixture.h"
#include "records/setting_table.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

struct TwoCopies {
    QTemporaryDir dir;
    RecordingPresenter presenterA, presenterB;
    VirtualMeter meterA, meterB;
    std::unique_ptr<TFormMain> a, b;

    QString link(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString configPath() const { return dir.filePath(QStringLiteral("Lentar-1-2.conf")); }

    TwoCopies(const MeterState& stateA, const MeterState& stateB) : meterA(stateA), meterB(stateB)
    {
        QString error;
        EXPECT_TRUE(meterA.start(link("meterA"), &error)) << error.toStdString();
        EXPECT_TRUE(meterB.start(link("meterB"), &error)) << error.toStdString();
        QFile config(configPath());
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("Port=1\n[Ports]\nCOM1=" + link("meterA").toUtf8() + "\nCOM2=" + link("meterB").toUtf8() + "\n");
    }
    ~TwoCopies()
    {
        a.reset();
        b.reset();
        meterA.stop();
        meterB.stop();
    }
    std::unique_ptr<TFormMain> startCopy(RecordingPresenter& presenter)
    {
        const PortSource ports{dir.filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }};
        return std::make_unique<TFormMain>(ConfigStore::iniFile(configPath()), presenter, dir.path(), WindowEnvironment{.ports = ports});
    }
    static void choosePort(TFormMain& w, const QString& name)
    {
        WindowDriver(w).choose(QStringLiteral("ComboPort"), name);
    }
};

MeterState numbered(int number)
{
    MeterState s = defaultMeterState();
    s.factoryNumber = number;
    return s;
}

bool green(const TFormMain& w)
{
    return !WindowDriver(w).indicator()->isHidden() && WindowDriver(w).indicator()->fill() == QColor(0, 255, 0);
}

} // namespace

TEST(TwoCopiesE2e, EachKeepsItsPortAndBothLogIntoTheSameTable)
{
    TwoCopies f(numbered(7001), numbered(7002));
    f.a = f.startCopy(f.presenterA);
    f.b = f.startCopy(f.presenterB);
    TFormMain& a = *f.a;
    const WindowDriver dA{a};
    TFormMain& b = *f.b;
    const WindowDriver dB{b};

    dA.action("ActionConnect")->trigger();
    ASSERT_TRUE(dA.action("ActionDisconnect")->isEnabled());
    // The second copy, started with the same preselection, cannot take the first's port.
    dB.action("ActionConnect")->trigger();
    EXPECT_FALSE(dB.action("ActionDisconnect")->isEnabled());
    ASSERT_EQ(f.presenterB.boxes.size(), 1);
    EXPECT_TRUE(f.presenterB.boxes[0].text.startsWith(QStringLiteral("Ошибка открытия порта COM1")));
    // On its own port it works, and the first copy never noticed.
    TwoCopies::choosePort(b, QStringLiteral("COM2"));
    dB.action("ActionConnect")->trigger();
    ASSERT_TRUE(dB.action("ActionDisconnect")->isEnabled());
    ASSERT_TRUE(E2eFixture::waitUntil([&] {
        // The readings go into the logged row: a whole poll cycle first.
        return setupPage(a).SpinEdit_Number->value() == 7001 && setupPage(b).SpinEdit_Number->value() == 7002 &&
               !setupPage(a).EditTariff1->text().isEmpty() && !setupPage(b).EditTariff1->text().isEmpty() && dA.action("ActionSetting")->isEnabled() &&
               dB.action("ActionSetting")->isEnabled();
    }, 10000));

    // Both meters programmed at once: the correction, logged by each copy.
    for (TFormMain* w : {&a, &b}) {
        chooseWrite(setupPage(*w), {.writeCorrection = true, .correction = w == &a ? -4 : 6});
    }
    dA.action("ActionSetting")->trigger();
    dB.action("ActionSetting")->trigger();
    ASSERT_TRUE(E2eFixture::waitUntil([&] { return green(a) && green(b); }, 10000));
    EXPECT_EQ(f.meterA.state().correction, -4);
    EXPECT_EQ(f.meterB.state().correction, 6);
    for (const auto& box : f.presenterA.boxes + f.presenterB.boxes.mid(1))
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    EXPECT_EQ(f.presenterB.boxes.size(), 1);  // only the busy port

    const QJsonArray rows = dbfreadRecords(SettingTable::inDirectory(f.dir.path()).path());
    ASSERT_EQ(rows.size(), 2);
    QMap<int, int> correctionOf;
    for (const QJsonValue& row : rows)
        correctionOf[int(row.toObject().value("c_number").toDouble())] = row.toObject().value("correct").toInt();
    EXPECT_EQ(correctionOf, (QMap<int, int>{{7001, -4}, {7002, 6}}));

    // Closing both: each saves its own port; the named ports stay for both.
    f.a->close();
    f.b->close();
    const QSettings saved(f.configPath(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("Port").toInt(), 2);  // the copy closed last
    EXPECT_EQ(saved.value("Ports/COM1").toString(), f.link("meterA"));
    EXPECT_EQ(saved.value("Ports/COM2").toString(), f.link("meterB"));
}
