// Pictures of every page of the main window and of the other windows, rendered offscreen
// at an 11 pt font, for the README. The window talks to the virtual meter on a
// pseudo-terminal, as on the line: the pages show what a polled meter shows, both
// journals read, a finished write and its row in the settings log.
//   window-screenshots OUTPUT-DIR
#include "../support/page_drivers.h"
#include "app/about_box.h"
#include "app/config_store.h"
#include "app/form_help.h"
#include "app/formmain.h"
#include "app/indicator_shape.h"
#include "app/recording_presenter.h"
#include "app/secondary_windows.h"
#include "virtual_meter.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

bool failed = false;

void save(QWidget* w, const QDir& out, const QString& name)
{
    w->show();
    QCoreApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed = true;
    }
}

// Runs the event loop until `done` holds or `ms` pass; says which when it gives up.
void waitFor(const char* what, const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            std::fprintf(stderr, "gave up waiting: %s\n", what);
            failed = true;
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed = true;
    }
}

// A numbered three-tariff meter some months into service, with the password the
// pictures' write uses.
MeterState sampleMeter()
{
    MeterState m = defaultMeterState();
    m.factoryNumber = 104512;
    m.readings = {51234567, 20987654, 7123456};
    m.billingReadings = TariffEnergy{50123456, 20456789, 7012345};
    m.operatingSeconds = 1234567;
    m.corrections = 3;
    m.password = QByteArrayLiteral("123456");
    return m;
}

class Session {
public:
    Session(const QTemporaryDir& dir, const QByteArray& extraConfig) : dir_(dir), meter_(sampleMeter())
    {
        QString error;
        if (!meter_.start(dir.filePath(QStringLiteral("meter")), &error)) {
            std::fprintf(stderr, "virtual meter: %s\n", qPrintable(error));
            failed = true;
        }
        writeFile(config(), "Port=1\n" + extraConfig + "\n[Ports]\nCOM1=" + dir.filePath(QStringLiteral("meter")).toUtf8() + "\n");
        // Only the virtual meter's link is a port: the machine's own stay out of the pictures.
        const PortSource ports{dir.filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }};
        window = std::make_unique<TFormMain>(ConfigStore::iniFile(config()), presenter_, dir.path(), WindowEnvironment{.ports = ports});
        window->show();
    }
    ~Session()
    {
        window.reset();  // closes the port before the meter goes
        meter_.stop();
    }

    // Connected, and a whole poll cycle read.
    void connect()
    {
        WindowDriver(*window).action("ActionConnect")->trigger();
        const auto target = meter_.receivedFrames().size() + 2 * 14;
        waitFor("two poll cycles", [&] { return meter_.receivedFrames().size() >= target; }, 15000);
    }
    // Waits until the meter has been asked this many more times than now.
    void exchanges(int count, int ms)
    {
        const auto target = meter_.receivedFrames().size() + count;
        waitFor("the meter's answers", [&] { return meter_.receivedFrames().size() >= target; }, ms);
    }

    std::unique_ptr<TFormMain> window;

private:
    QString config() const { return dir_.filePath(QStringLiteral("Lentar-1-2.conf")); }

    const QTemporaryDir& dir_;
    RecordingPresenter presenter_;
    VirtualMeter meter_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QFont font = QApplication::font();
    font.setPointSize(11);
    QApplication::setFont(font);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-screenshots OUTPUT-DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    QTemporaryDir dir;
    QFile::copy(QStringLiteral(LENTAR_SOURCE_DIR "/assets/Help_lentar_3dm.rtf"), dir.filePath(QStringLiteral("Help_lentar_3dm.rtf")));
    {
        Session s(dir, {});
        TFormMain& w = *s.window;
        const WindowDriver d{w};
        logPage(w).CheckBox_Terminal->setChecked(true);
        s.connect();
        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet1);
        save(&w, out, QStringLiteral("setup"));

        // F12 with the default groups (the time): the green light and a row in the log.
        setupPage(w).LabeledPass2->setText(QStringLiteral("123456"));
        d.action("ActionSetting")->trigger();
        waitFor("the write's indicator", [&] { return d.indicator()->isVisible(); }, 10000);
        save(&w, out, QStringLiteral("setup-written"));
        s.exchanges(2 * 14, 15000);  // the meter's data again after the write

        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet6);
        save(&w, out, QStringLiteral("plc"));

        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet3);
        journalPage(w).PageControl2->setCurrentWidget(journalPage(w).TabSheet7);
        journalPage(w).BitBtn3->click();
        s.exchanges(14, 10000);
        save(&w, out, QStringLiteral("journal-annual"));
        journalPage(w).PageControl2->setCurrentWidget(journalPage(w).TabSheet8);
        journalPage(w).BitBtn5->click();
        s.exchanges(69 + 2, 30000);
        save(&w, out, QStringLiteral("journal-consumption"));

        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet4);
        save(&w, out, QStringLiteral("log"));
        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet5);
        d.action("ActionOpen")->trigger();
        save(&w, out, QStringLiteral("database"));

        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet1);
        QDialog* statusWindow = createStatusWindow(&w);
        if (auto* number = statusWindow->findChild<QSpinBox*>())
            number->setValue(0xE0);  // summer time, clock not set, timer fault
        save(statusWindow, out, QStringLiteral("status-decoder"));
        save(new TAboutBox(&w), out, QStringLiteral("about"));
        auto* help = new TFormHelp(&w);
        RecordingPresenter helpErrors;
        help->FormCreate(dir.path(), helpErrors);
        save(help, out, QStringLiteral("help"));
    }
    {
        // Engineering mode, with the controls of the production-database mode shown.
        Session s(dir, "Master=\n");
        TFormMain& w = *s.window;
        const WindowDriver d{w};
        setupPage(w).LabeledDelta->setVisible(true);
        d.widget("Panel5")->setVisible(true);
        d.action("ActionSpoilage")->setVisible(true);
        d.combo("ComboScaner")->addItem(QStringLiteral("COM2"));
        logPage(w).CheckBox_Terminal->setChecked(true);
        s.connect();
        save(&w, out, QStringLiteral("setup-master"));
        pages(w).PageControl1->setCurrentWidget(pages(w).TabSheet4);
        save(&w, out, QStringLiteral("terminal-master"));
    }
    return failed ? 1 : 0;
}
