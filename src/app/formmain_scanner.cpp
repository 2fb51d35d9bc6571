// The barcode scanner on the second serial port: each code it sends becomes the
// factory number in SpinEdit_Number, as if the operator had typed it.
#include "app/formmain.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "serial/port_open_error.h"
#include "app/scan_text.h"
#include "serial/vacomm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>

void TFormMain::WireScanner()
{
    ports().VaComm2 = new TVaComm(this);
    ports().VaComm2->setObjectName(QStringLiteral("VaComm2"));
    ports().VaComm2->SetBaudrate(br9600);
    ports().VaComm2->SetParity(paNone);
    ports().VaComm2->SetDatabits(db8);
    ports().VaComm2->SetStopbits(sb1);
    TVaFlowControl flow;  // no flow control of any kind, DTR and RTS held off
    flow.SetOutCtsFlow(false);
    flow.SetOutDsrFlow(false);
    flow.SetDsrSensitivity(false);
    flow.SetXonXoffIn(false);
    flow.SetXonXoffOut(false);
    flow.SetTxContinueOnXoff(false);
    flow.SetControlDtr(dtrDisabled);
    flow.SetControlRts(rtsDisabled);
    ports().VaComm2->SetFlowControl(flow);
    ports().VaComm2->SetMonitorEvents({ceRxChar});
    ports().VaComm2->SetPortNum(2);
    ports().VaComm2->DevicePathResolver = [this](const QString& name) { return devicePathOf(name); };
    ports().VaComm2->OnRxChar = [this](TVaCustomComm*, int count) { VaComm2RxChar(count); };

    statusPanels().ScanStatus = plainLabel(new QLabel(statusPanels().StatusBar1));
    statusPanels().ScanStatus->setObjectName(QStringLiteral("ScanStatus"));
    statusPanels().ScanStatus->setAccessibleName(QStringLiteral("Сканер"));
    // Like the write result, a long report wraps rather than being cut off; without
    // one the label leaves its room to the others.
    statusPanels().ScanStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusPanels().ScanStatus->setWordWrap(true);
    statusPanels().ScanStatus->setVisible(false);
    statusPanels().StatusBar1->addWidget(statusPanels().ScanStatus, 2);

    // Only the operator's choices count, as with the meter port list.
    connect(toolBar().ComboScaner, &QComboBox::activated, this, &TFormMain::ComboScanerChange);
    connect(toolBar().CheckBox5, &QCheckBox::clicked, this, &TFormMain::CheckBox5Click);
}

void TFormMain::OpenScannerAtStart()
{
    // A scanner that cannot be opened or refuses the byte only means no scans arrive.
    try {
        ports().VaComm2->Open();
        ports().VaComm2->WriteChar('\0');
    } catch (const std::exception&) {
    }
}

void TFormMain::CloseScanner()
{
    try {
        ports().VaComm2->Close();
    } catch (const std::exception&) {
        // The program is closing; nothing is left to tell.
    }
}

void TFormMain::ComboScanerChange()
{
    CloseScanner();
    QThread::msleep(100);
    const int n = portNumberOf(toolBar().ComboScaner->currentText());
    if (n > 0)
        modes().ScannerPortNum = n;
    try {
        ports().VaComm2->SetPortNum(modes().ScannerPortNum);
        ports().VaComm2->Open();
    } catch (const EVaCommError& e) {
        presenter().error(QStringLiteral("Ошибка"), portOpenMessage(e.Message(), ports().VaComm2->DevicePath(), e));
    } catch (const std::exception& e) {
        presenter().error(QStringLiteral("Ошибка"), portOpenMessage(QString::fromUtf8(e.what()), ports().VaComm2->DevicePath(), e));
    }
}

void TFormMain::CheckBox5Click()
{
    // Errors of both are ignored: a scanner that cannot be opened just sends nothing.
    try {
        if (toolBar().CheckBox5->isChecked())
            ports().VaComm2->Open();
        else
            ports().VaComm2->Close();
    } catch (const std::exception&) {
    }
}

void TFormMain::VaComm2RxChar(int count)
{
    if (count == 0)
        return;
    for (const QString& code : takeScans(ports().ScanText, ports().VaComm2->ReadText()))
        Scanned(code);
}

void TFormMain::Scanned(const QString& code)
{
    const ScanNumber number = readScanNumber(code);
    if (number.kind != ScanNumber::Number) {
        // A wrong number here would be programmed into the meter by the next F12:
        // the shown number stays, and the operator sees what was read.
        const QString text = scanRejectText(code, number);
        statusPanels().ScanStatus->setText(text);
        statusPanels().ScanStatus->setToolTip(plainToolTip(text));
        statusPanels().ScanStatus->setVisible(true);
        terminalWarning(text);
        return;
    }
    statusPanels().ScanStatus->clear();
    statusPanels().ScanStatus->setToolTip(QString());
    statusPanels().ScanStatus->setVisible(false);
    // Set even while the control is read-only; a changed value marks it as typing does.
    if (setupPage().SpinEdit_Number->value() != number.value)
        setupPage().SpinEdit_Number->setValue(number.value);
}
