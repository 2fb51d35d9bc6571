// Pictures of every page of the main window and of the other windows, rendered offscreen
// at an 11 pt font with sample meter data, for the README.
//   window-screenshots OUTPUT-DIR
#include "app/about_box.h"
#include "app/config_store.h"
#include "app/form_help.h"
#include "app/formmain.h"
#include "app/recording_presenter.h"
#include "app/secondary_windows.h"
#include "meter/meter_format.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void save(QWidget* w, const QDir& out, const QString& name)
{
    w->show();
    QCoreApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// What the window shows while a three-tariff meter answers.
void sampleMeterData(TFormMain& w)
{
    w.ComboPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM2")});
    w.ComboPort->setCurrentIndex(0);
    w.LabeledCurTime->setText(clockText(QDate(2026, 12, 12), QTime(14, 35, 7)));
    w.SpinEdit_Number->setValue(104512);
    w.LabeledVersion->setText(versionText(1, 5));
    w.EditType->setText(MeterTypeName(QStringLiteral("048012")));
    w.LabeledNCorrect->setText(QStringLiteral("3"));
    w.LabeledOff->setText(operatingTimeText(1234567));
    w.LabeledDelta->setText(driftText(-0.42));
    const std::int32_t billing[] = {50123456, 20456789, 7012345};
    const std::int32_t current[] = {51234567, 20987654, 7123456};
    QLineEdit* billingFields[] = {w.LabeledTariff1, w.LabeledTariff2, w.LabeledTariff3};
    QLineEdit* currentFields[] = {w.EditTariff1, w.EditTariff2, w.EditTariff3};
    for (int t = 0; t < 3; ++t) {
        billingFields[t]->setText(energyText(billing[t]));
        currentFields[t]->setText(energyText(current[t]));
    }
    w.Memo1->setPlainText(QStringLiteral("Дата и время таймера не установлены."));
    w.EditGroup->setText(QStringLiteral("45"));
    w.EditAddress->setText(QStringLiteral("12"));
}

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
    RecordingPresenter presenter;
    const PortSource noPorts{dir.filePath(QStringLiteral("no-ports")), [](int) { return QString(); }};
    {
        TFormMain w(ConfigStore::iniFile(dir.filePath(QStringLiteral("operator.conf"))), presenter, dir.path(), noPorts);
        sampleMeterData(w);
        const char* pages[] = {"setup", "plc", "journal", "log", "database"};
        for (int page = 0; page < w.PageControl1->count(); ++page) {
            w.PageControl1->setCurrentIndex(page);
            if (w.PageControl1->widget(page) == w.TabSheet3) {
                for (int tab = 0; tab < 2; ++tab) {
                    w.PageControl2->setCurrentIndex(tab);
                    save(&w, out, QStringLiteral("journal-%1").arg(tab == 0 ? "annual" : "consumption"));
                }
            } else {
                save(&w, out, QLatin1String(pages[page]));
            }
        }
        w.PageControl1->setCurrentIndex(0);
        save(createStatusWindow(&w), out, QStringLiteral("status-decoder"));
        save(new TAboutBox(&w), out, QStringLiteral("about"));
        save(new TFormHelp(&w), out, QStringLiteral("help"));
    }
    {
        // Engineering mode, with the controls of the production-database mode shown.
        QFile config(dir.filePath(QStringLiteral("master.conf")));
        if (config.open(QIODevice::WriteOnly))
            config.write("Master=\n");
        config.close();
        TFormMain w(ConfigStore::iniFile(config.fileName()), presenter, dir.path(), noPorts);
        w.LabeledDelta->setVisible(true);
        w.Panel5->setVisible(true);
        w.ActionSpoilage->setVisible(true);
        w.ComboScaner->addItem(QStringLiteral("COM2"));
        sampleMeterData(w);
        save(&w, out, QStringLiteral("setup-master"));
    }
    return 0;
}
