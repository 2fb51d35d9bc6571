// The barcode scanner on the second serial port: each code it sends becomes the
// factory number in SpinEdit_Number, as if the operator had typed it.
#include "app/formmain_p.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "app/scan_text.h"
#include "app/scanner_port.h"
#include "link/port_list.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>

void TFormMain::Private::WireScanner()
{
    scanner_ = new ScannerPort(q);
    scanner_->setDevicePathResolver([this](const QString& name) { return devicePathOf(name); });
    QObject::connect(scanner_, &ScannerPort::scanned, q, [this](const QString& code) { Scanned(code); });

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
    QObject::connect(toolBar().ComboScaner, &QComboBox::activated, q, [this]() { ComboScanerChange(); });
    QObject::connect(toolBar().CheckBox5, &QCheckBox::clicked, q, [this]() { CheckBox5Click(); });
}

void TFormMain::Private::OpenScannerAtStart()
{
    scanner_->openAtStart();
}

void TFormMain::Private::CloseScanner()
{
    scanner_->close();
}

void TFormMain::Private::ComboScanerChange()
{
    CloseScanner();
    QThread::msleep(100);
    const int n = portNumberOf(toolBar().ComboScaner->currentText());
    if (n > 0)
        modes().ScannerPortNum = n;
    if (const QString failure = scanner_->open(modes().ScannerPortNum); !failure.isEmpty())
        presenter().error(QStringLiteral("Ошибка"), failure);
}

void TFormMain::Private::CheckBox5Click()
{
    // Errors of both are ignored: a scanner that cannot be opened just sends nothing.
    scanner_->setOpen(toolBar().CheckBox5->isChecked());
}

void TFormMain::Private::Scanned(const QString& code)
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
    setupPage().takeScannedNumber(number.value);
}
