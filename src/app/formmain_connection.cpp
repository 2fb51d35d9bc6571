// Port lists, the port and speed choices kept in step, connect and disconnect, and a
// port lost while connected.
#include "app/formmain_p.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "app/scanner_port.h"
#include "session/meter_line.h"
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>

namespace {

const TVaBaudrate SpeedOfIndex[] = {br1200, br2400, br4800, br9600};

// The number written after the first three characters of a port name; 0 when none.
int numberOfPortName(const QString& name)
{
    const int n = portNumberOf(name);
    return n > 0 ? n : 0;
}

// The port number of the entry selected in a list; 0 when none is selected.
int selectedPortNumber(const QComboBox* list)
{
    return list->currentIndex() >= 0 ? numberOfPortName(list->currentText()) : 0;
}

// Checks the first radio item of the group that carries `value`.
void checkFirstItemWith(QActionGroup* group, int value)
{
    for (QAction* item : group->actions()) {
        if (item->data().toInt() == value) {
            item->setChecked(true);
            return;
        }
    }
}

} // namespace

void TFormMain::Private::WireConnection()
{
    // The window owns its line (destroyed before the session it is plugged into); as a
    // child of the window its port is found by its name.
    line_.reset(new MeterLine(*session_, QStringLiteral("VaComm1"), q));
    line_->setDevicePathResolver([this](const QString& name) { return devicePathOf(name); });
    QObject::connect(line_.get(), &MeterLine::lost, q, [this]() { PortLost(); });

    // Only the operator's choices change the port or the speed: the program fills and
    // selects these lists itself (at start-up, and to show the port in use), and
    // that must not reopen the port.
    QObject::connect(toolBar().ComboPort, &QComboBox::activated, q, [this]() { ComboPortChange(); });
    QObject::connect(toolBar().ComboBaud, &QComboBox::activated, q, [this]() { ComboBaudChange(); });
    QObject::connect(menu().NPortGroup, &QActionGroup::triggered, q, [this](QAction* item) { PortItemClick(item); });
    QObject::connect(menu().NBaudGroup, &QActionGroup::triggered, q, [this](QAction* item) { N12001Click(item); });
}

QString TFormMain::Private::devicePathOf(const QString& portName) const
{
    const QString listed = devicePathOfPort(portList_, portName);
    if (!listed.isEmpty())
        return listed;
    // A port the lists do not name (the probe of ports 1 to 8).
    const int n = numberOfPortName(portName);
    return n > 0 && seams().ports.probeDevice ? seams().ports.probeDevice(n) : QString();
}

void TFormMain::Private::EnumeratePorts(int meterPort, int scannerPort)
{
    auto addPort = [&](const QString& name, int number, const QString& path) {
        toolBar().ComboPort->addItem(name);
        toolBar().ComboPort->setItemData(toolBar().ComboPort->count() - 1, plainToolTip(path), Qt::ToolTipRole);
        QAction* item = menu().NPort->addAction(name);
        item->setObjectName(QStringLiteral("NPort_") + name);
        item->setCheckable(true);
        item->setData(number);
        item->setToolTip(plainToolTip(path));
        item->setStatusTip(path);
        menu().NPortGroup->addAction(item);
        if (number == meterPort) {
            item->setChecked(true);
            toolBar().ComboPort->setCurrentIndex(toolBar().ComboPort->count() - 1);
        }
        toolBar().ComboScaner->addItem(name);
        toolBar().ComboScaner->setItemData(toolBar().ComboScaner->count() - 1, plainToolTip(path), Qt::ToolTipRole);
        if (number == scannerPort)
            toolBar().ComboScaner->setCurrentIndex(toolBar().ComboScaner->count() - 1);
    };

    // The machine's own ports are listed whether or not the configuration can be read;
    // only the explicit entries of its group Ports depend on it.
    const auto settings = config().open(false);
    portList_ = buildPortList(scanTtyDevices(seams().ports.sysClassTty),
                             settings ? readPortOverrides(*settings) : QList<PortOverride>{});
    for (const PortEntry& port : portList_)
        addPort(port.name, port.number, port.devicePath);
    if (portList_.isEmpty())
        probePorts(addPort);
    // A list selects its first entry by itself; only the preselected ports count.
    if (portNumberOf(toolBar().ComboPort->currentText()) != meterPort)
        toolBar().ComboPort->setCurrentIndex(-1);
    if (portNumberOf(toolBar().ComboScaner->currentText()) != scannerPort)
        toolBar().ComboScaner->setCurrentIndex(-1);
}

void TFormMain::Private::probePorts(const std::function<void(const QString&, int, const QString&)>& addPort)
{
    for (int n = 1; n <= 8; ++n) {
        if (line_->probe(n)) {
            const QString name = QStringLiteral("Com%1").arg(n);
            portList_.append({name, n, devicePathOf(name)});
            addPort(name, n, portList_.last().devicePath);
        }
    }
}

void TFormMain::Private::ApplyPortSelection()
{
    modes().MeterPortNum = selectedPortNumber(toolBar().ComboPort);
    if (modes().MeterPortNum == 0)
        modes().MeterPortNum = 1;
    modes().ScannerPortNum = selectedPortNumber(toolBar().ComboScaner);
    if (modes().ScannerPortNum == 0)
        modes().ScannerPortNum = 2;
    line_->setPortNum(modes().MeterPortNum);
    if (scanner_)
        scanner_->setPortNum(modes().ScannerPortNum);
}

void TFormMain::Private::PortItemClick(QAction* item)
{
    item->setChecked(true);
    modes().MeterPortNum = item->data().toInt();
    line_->setPortNum(modes().MeterPortNum);
    toolBar().ComboPort->setCurrentIndex(toolBar().ComboPort->findText(QStringLiteral("Com%1").arg(modes().MeterPortNum), Qt::MatchFixedString));
}

void TFormMain::Private::ComboPortChange()
{
    const int n = numberOfPortName(toolBar().ComboPort->currentText());
    if (n == 0)
        return;
    modes().MeterPortNum = n;
    line_->setPortNum(n);
    checkFirstItemWith(menu().NPortGroup, n);
}

void TFormMain::Private::ComboBaudChange()
{
    const int index = toolBar().ComboBaud->currentIndex();
    if (index < 0 || index > 3)
        return;
    checkFirstItemWith(menu().NBaudGroup, index);
    line_->setBaudrate(SpeedOfIndex[index]);
}

void TFormMain::Private::N12001Click(QAction* item)
{
    const int index = item->data().toInt();
    item->setChecked(true);
    toolBar().ComboBaud->setCurrentIndex(index);
    line_->setBaudrate(SpeedOfIndex[index]);
}

void TFormMain::Private::setConnectedControls(bool connected)
{
    actionList().ActionDisconnect->setEnabled(connected);
    actionList().ActionConnect->setEnabled(!connected);
    for (QWidget* control : {static_cast<QWidget*>(toolBar().ComboPort), static_cast<QWidget*>(menu().NPort),
                             static_cast<QWidget*>(toolBar().ComboBaud), static_cast<QWidget*>(menu().NBaud)})
        control->setEnabled(!connected);
    setMeterDataLive(connected);
}

void TFormMain::Private::ActionConnectExecute()
{
    setStatusPanel(0, QString());
    statusPanels().StatusBar1Panel1->clear();
    const int n = selectedPortNumber(toolBar().ComboPort);
    modes().MeterPortNum = n > 0 ? n : 1;
    const QString failure = line_->open(modes().MeterPortNum, toolBar().ComboPort->currentText());
    if (!failure.isEmpty()) {
        presenter().error(QStringLiteral("Ошибка"), failure);
        return;
    }
    QString dsrFailure;
    const bool dsr = line_->dsrSet(toolBar().ComboPort->currentText(), dsrFailure);
    if (!dsrFailure.isEmpty()) {
        presenter().error(QStringLiteral("Ошибка"), dsrFailure);
        return;
    }
    statusPanels().StatusBar1Panel1->setText(dsr ? QString() : QStringLiteral("DSR не установлен"));
    session_->beginConnection();
    setConnectedControls(true);
}

void TFormMain::Private::ActionDisconnectExecute()
{
    if (!isConnected())
        return;
    setStatusPanel(0, QString());
    statusPanels().StatusBar1Panel1->clear();
    if (!line_->close().isEmpty()) {
        presenter().error(QStringLiteral("Ошибка"), QStringLiteral("Ошибка закрытия порта ") + toolBar().ComboPort->currentText());
        return;
    }
    session_->endConnection(portLost_);
    actionList().ActionSetting->setEnabled(false);
    setConnectedControls(false);
    ClearMeterData();
}

void TFormMain::Private::PortLost()
{
    if (!isConnected())
        return;
    const QString name = toolBar().ComboPort->currentText().isEmpty() ? line_->portName() : toolBar().ComboPort->currentText();
    const QString path = line_->devicePath();
    portLost_ = true;
    ActionDisconnectExecute();
    portLost_ = false;
    statusPanels().StatusBar1Panel1->setText(QStringLiteral("Порт потерян"));
    presenter().error(QStringLiteral("Ошибка"),
                    QStringLiteral("Связь со счетчиком потеряна: порт %1 (%2) больше недоступен — адаптер "
                                   "отключен от компьютера или устройство перестало отвечать. Связь разорвана.\n\n"
                                   "Подключите адаптер, выберите порт и нажмите «Установить» "
                                   "(меню «Связь» → «Установить»).")
                        .arg(name, path));
}
