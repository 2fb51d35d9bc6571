// Port lists, the port and speed choices kept in step, connect and disconnect.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include "app/port_open_error.h"
#include "app/vacomm_meter_port.h"
#include "serial/vacomm.h"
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

void TFormMain::WireConnection()
{
    VaComm1 = new TVaComm(this);
    VaComm1->setObjectName(QStringLiteral("VaComm1"));
    VaComm1->SetBaudrate(br4800);
    VaComm1->SetParity(paMark);
    VaComm1->FlowControl().SetControlRts(rtsEnabled);
    VaComm1->SetMonitorEvents({ceBreak, ceRxChar});
    // Requests are written straight to the device rather than through the writer
    // thread: the function code is then in the driver when the 10 ms pause starts, so
    // a busy machine cannot let the switch to space parity overtake it.
    VaComm1->SetDirectWrite(true);
    VaComm1->SetPortNum(1);
    VaComm1->DevicePathResolver = [this](const QString& name) { return devicePathOf(name); };
    VaComm1->OnRxChar = [this](TVaCustomComm*, int) { engine->VaComm1RxChar(); };
    VaComm1->OnBreak = [this](TVaCustomComm*) { engine->VaComm1Break(); };
    setMeterPort(std::make_unique<VaCommMeterPort>(*VaComm1));

    // Only the operator's choices change the port or the speed: the program fills and
    // selects these lists itself (at start-up, and to show the port in use), and
    // that must not reopen the port.
    connect(ComboPort, &QComboBox::activated, this, &TFormMain::ComboPortChange);
    connect(ComboBaud, &QComboBox::activated, this, &TFormMain::ComboBaudChange);
    connect(NPortGroup, &QActionGroup::triggered, this, &TFormMain::PortItemClick);
    connect(NBaudGroup, &QActionGroup::triggered, this, &TFormMain::N12001Click);
}

QString TFormMain::devicePathOf(const QString& portName) const
{
    const QString listed = devicePathOfPort(PortList, portName);
    if (!listed.isEmpty())
        return listed;
    // A port the lists do not name (the probe of ports 1 to 8).
    const int n = numberOfPortName(portName);
    return n > 0 && portSource.probeDevice ? portSource.probeDevice(n) : QString();
}

void TFormMain::EnumeratePorts(int meterPort, int scannerPort)
{
    auto addPort = [&](const QString& name, int number, const QString& path) {
        ComboPort->addItem(name);
        ComboPort->setItemData(ComboPort->count() - 1, path, Qt::ToolTipRole);
        QAction* item = NPort->addAction(name);
        item->setObjectName(QStringLiteral("NPort_") + name);
        item->setCheckable(true);
        item->setData(number);
        item->setToolTip(path);
        item->setStatusTip(path);
        NPortGroup->addAction(item);
        if (number == meterPort) {
            item->setChecked(true);
            ComboPort->setCurrentIndex(ComboPort->count() - 1);
        }
        ComboScaner->addItem(name);
        ComboScaner->setItemData(ComboScaner->count() - 1, path, Qt::ToolTipRole);
        if (number == scannerPort)
            ComboScaner->setCurrentIndex(ComboScaner->count() - 1);
    };

    // The machine's own ports are listed whether or not the configuration can be read;
    // only the explicit entries of its group Ports depend on it.
    const auto settings = config.open(false);
    PortList = buildPortList(scanTtyDevices(portSource.sysClassTty),
                             settings ? readPortOverrides(*settings) : QList<PortOverride>{});
    for (const PortEntry& port : PortList)
        addPort(port.name, port.number, port.devicePath);
    if (PortList.isEmpty())
        probePorts(addPort);
    // A list selects its first entry by itself; only the preselected ports count.
    if (portNumberOf(ComboPort->currentText()) != meterPort)
        ComboPort->setCurrentIndex(-1);
    if (portNumberOf(ComboScaner->currentText()) != scannerPort)
        ComboScaner->setCurrentIndex(-1);
}

void TFormMain::probePorts(const std::function<void(const QString&, int, const QString&)>& addPort)
{
    for (int n = 1; n <= 8; ++n) {
        bool usable = false;
        try {
            VaComm1->SetPortNum(n);
            VaComm1->Open();
            usable = VaComm1->WriteChar('\0');
        } catch (...) {
            // A port that cannot be opened or refuses the byte is not listed.
        }
        try {
            VaComm1->Close();
        } catch (...) {
        }
        if (usable) {
            const QString name = QStringLiteral("Com%1").arg(n);
            PortList.append({name, n, devicePathOf(name)});
            addPort(name, n, PortList.last().devicePath);
        }
    }
}

void TFormMain::ApplyPortSelection()
{
    MeterPortNum = selectedPortNumber(ComboPort);
    if (MeterPortNum == 0)
        MeterPortNum = 1;
    ScannerPortNum = selectedPortNumber(ComboScaner);
    if (ScannerPortNum == 0)
        ScannerPortNum = 2;
    VaComm1->SetPortNum(MeterPortNum);
    if (VaComm2)
        VaComm2->SetPortNum(ScannerPortNum);
}

void TFormMain::PortItemClick(QAction* item)
{
    item->setChecked(true);
    MeterPortNum = item->data().toInt();
    VaComm1->SetPortNum(MeterPortNum);
    ComboPort->setCurrentIndex(ComboPort->findText(QStringLiteral("Com%1").arg(MeterPortNum), Qt::MatchFixedString));
}

void TFormMain::ComboPortChange()
{
    const int n = numberOfPortName(ComboPort->currentText());
    if (n == 0)
        return;
    MeterPortNum = n;
    VaComm1->SetPortNum(n);
    checkFirstItemWith(NPortGroup, n);
}

void TFormMain::ComboBaudChange()
{
    const int index = ComboBaud->currentIndex();
    if (index < 0 || index > 3)
        return;
    checkFirstItemWith(NBaudGroup, index);
    VaComm1->SetBaudrate(SpeedOfIndex[index]);
}

void TFormMain::N12001Click(QAction* item)
{
    const int index = item->data().toInt();
    item->setChecked(true);
    ComboBaud->setCurrentIndex(index);
    VaComm1->SetBaudrate(SpeedOfIndex[index]);
}

void TFormMain::setConnectedControls(bool connected)
{
    // The engine reads the connected state from ActionDisconnect.
    ActionDisconnect->setEnabled(connected);
    ActionConnect->setEnabled(!connected);
    for (QWidget* control : {static_cast<QWidget*>(ComboPort), static_cast<QWidget*>(NPort),
                             static_cast<QWidget*>(ComboBaud), static_cast<QWidget*>(NBaud)})
        control->setEnabled(!connected);
    setMeterDataLive(connected);
}

void TFormMain::ActionConnectExecute()
{
    setStatusPanel(0, QString());
    StatusBar1Panel1->clear();
    const int n = selectedPortNumber(ComboPort);
    try {
        MeterPortNum = n > 0 ? n : 1;
        VaComm1->SetPortNum(MeterPortNum);
        VaComm1->Open();
        StatusBar1Panel1->setText(VaComm1->GetModemState(2) ? QString() : QStringLiteral("DSR не установлен"));
        TimerStart->start();
        setConnectedControls(true);
        engine->WriteInProgress = false;
    } catch (const std::exception& e) {
        presenter.error(QStringLiteral("Ошибка"),
                        portOpenMessage(QStringLiteral("Ошибка открытия порта ") + ComboPort->currentText(),
                                        VaComm1->DevicePath(), e));
    }
}

void TFormMain::ActionDisconnectExecute()
{
    if (!ActionDisconnect->isEnabled())
        return;
    setStatusPanel(0, QString());
    StatusBar1Panel1->clear();
    try {
        VaComm1->Close();
        TimerStart->stop();
        noteWriteInterrupted();
        engine->stopForDisconnect();
        ActionSetting->setEnabled(false);
        setConnectedControls(false);
        ClearMeterData();
    } catch (const std::exception&) {
        presenter.error(QStringLiteral("Ошибка"), QStringLiteral("Ошибка закрытия порта ") + ComboPort->currentText());
    }
}

void TFormMain::TimerStartTimer()
{
    TimerStart->stop();
    Memo_Terminal->clear();
    engine->startAfterConnect();
}
