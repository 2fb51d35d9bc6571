// The barcode scanner on the second serial port: each code it sends becomes the
// factory number in SpinEdit_Number, as if the operator had typed it.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include "app/port_open_error.h"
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
    VaComm2 = new TVaComm(this);
    VaComm2->setObjectName(QStringLiteral("VaComm2"));
    VaComm2->SetBaudrate(br9600);
    VaComm2->SetParity(paNone);
    VaComm2->SetDatabits(db8);
    VaComm2->SetStopbits(sb1);
    TVaFlowControl flow;  // no flow control of any kind, DTR and RTS held off
    flow.SetOutCtsFlow(false);
    flow.SetOutDsrFlow(false);
    flow.SetDsrSensitivity(false);
    flow.SetXonXoffIn(false);
    flow.SetXonXoffOut(false);
    flow.SetTxContinueOnXoff(false);
    flow.SetControlDtr(dtrDisabled);
    flow.SetControlRts(rtsDisabled);
    VaComm2->SetFlowControl(flow);
    VaComm2->SetMonitorEvents({ceRxChar});
    VaComm2->SetPortNum(2);
    VaComm2->DevicePathResolver = [this](const QString& name) { return devicePathOf(name); };
    VaComm2->OnRxChar = [this](TVaCustomComm*, int count) { VaComm2RxChar(count); };

    ScanStatus = new QLabel(StatusBar1);
    ScanStatus->setObjectName(QStringLiteral("ScanStatus"));
    ScanStatus->setAccessibleName(QStringLiteral("Сканер"));
    // Like the write result, a long report wraps rather than being cut off; without
    // one the label leaves its room to the others.
    ScanStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ScanStatus->setWordWrap(true);
    ScanStatus->setVisible(false);
    StatusBar1->addWidget(ScanStatus, 2);

    // Only the operator's choices count, as with the meter port list.
    connect(ComboScaner, &QComboBox::activated, this, &TFormMain::ComboScanerChange);
    connect(CheckBox5, &QCheckBox::clicked, this, &TFormMain::CheckBox5Click);
}

void TFormMain::OpenScannerAtStart()
{
    // A scanner that cannot be opened or refuses the byte only means no scans arrive.
    try {
        VaComm2->Open();
        VaComm2->WriteChar('\0');
    } catch (const std::exception&) {
    }
}

void TFormMain::CloseScanner()
{
    try {
        VaComm2->Close();
    } catch (const std::exception&) {
        // The program is closing; nothing is left to tell.
    }
}

void TFormMain::ComboScanerChange()
{
    CloseScanner();
    QThread::msleep(100);
    const int n = portNumberOf(ComboScaner->currentText());
    if (n > 0)
        ScannerPortNum = n;
    try {
        VaComm2->SetPortNum(ScannerPortNum);
        VaComm2->Open();
    } catch (const EVaCommError& e) {
        presenter.error(QStringLiteral("Ошибка"), portOpenMessage(e.Message(), VaComm2->DevicePath(), e));
    } catch (const std::exception& e) {
        presenter.error(QStringLiteral("Ошибка"), portOpenMessage(QString::fromUtf8(e.what()), VaComm2->DevicePath(), e));
    }
}

void TFormMain::CheckBox5Click()
{
    // Errors of both are ignored: a scanner that cannot be opened just sends nothing.
    try {
        if (CheckBox5->isChecked())
            VaComm2->Open();
        else
            VaComm2->Close();
    } catch (const std::exception&) {
    }
}

void TFormMain::VaComm2RxChar(int count)
{
    if (count == 0)
        return;
    for (const QString& code : takeScans(ScanText, VaComm2->ReadText()))
        Scanned(code);
}

void TFormMain::Scanned(const QString& code)
{
    const ScanNumber number = readScanNumber(code);
    if (number.kind != ScanNumber::Number) {
        // A wrong number here would be programmed into the meter by the next F12:
        // the shown number stays, and the operator sees what was read.
        const QString text = scanRejectText(code, number);
        ScanStatus->setText(text);
        ScanStatus->setToolTip(text);
        ScanStatus->setVisible(true);
        terminalWarning(text);
        return;
    }
    ScanStatus->clear();
    ScanStatus->setToolTip(QString());
    ScanStatus->setVisible(false);
    // Set even while the control is read-only; a changed value marks it as typing does.
    if (setupPage().SpinEdit_Number->value() != number.value)
        setupPage().SpinEdit_Number->setValue(number.value);
}
