/*
 * Wraps a TVaComm serial component for the barcode scanner. The constructor fixes the line
 * settings and routes received-character events to received. received gathers text in pending_ and
 * emits scanned for each complete code. Only open reports a failure, turning the exception into
 * the operator's message. openAtStart, setOpen and close swallow exceptions.
 */
#include "app/scanner_port.h"
#include "app/scan_text.h"
#include "serial/port_open_error.h"
#include "serial/vacomm.h"
#include "serial/vacomm_error.h"
#include <exception>

ScannerPort::ScannerPort(QObject* parent) : QObject(parent), comm_(new TVaComm(this))
{
    comm_->setObjectName(QStringLiteral("VaComm2"));
    comm_->SetBaudrate(br9600);
    comm_->SetParity(paNone);
    comm_->SetDatabits(db8);
    comm_->SetStopbits(sb1);
    TVaFlowControl flow;  // no flow control of any kind, DTR and RTS held off
    flow.SetOutCtsFlow(false);
    flow.SetOutDsrFlow(false);
    flow.SetDsrSensitivity(false);
    flow.SetXonXoffIn(false);
    flow.SetXonXoffOut(false);
    flow.SetTxContinueOnXoff(false);
    flow.SetControlDtr(dtrDisabled);
    flow.SetControlRts(rtsDisabled);
    comm_->SetFlowControl(flow);
    comm_->SetMonitorEvents({ceRxChar});
    comm_->SetPortNum(2);
    // The component calls back with the number of characters that arrived. comm_ has this object
    // as its Qt parent, so the captured pointer lives as long as the component.
    comm_->OnRxChar = [this](TVaCustomComm*, int count) { received(count); };
}

void ScannerPort::setDevicePathResolver(std::function<QString(const QString&)> resolve)
{
    comm_->DevicePathResolver = std::move(resolve);
}

void ScannerPort::setPortNum(int portNum) { comm_->SetPortNum(portNum); }

bool ScannerPort::isOpen() const { return comm_->Active(); }

void ScannerPort::openAtStart()
{
    try {
        comm_->Open();
        // The 0x00 byte is written only after Open succeeds. A throw from either step ends the
        // attempt silently.
        comm_->WriteChar('\0');
    } catch (const std::exception&) {
    }
}

void ScannerPort::setOpen(bool open)
{
    try {
        if (open)
            comm_->Open();
        else
            comm_->Close();
    } catch (const std::exception&) {
    }
}

QString ScannerPort::open(int portNum)
{
    try {
        // The port number is set before opening, so it stays set even when Open throws.
        comm_->SetPortNum(portNum);
        comm_->Open();
        return {};
    } catch (const EVaCommError& e) {
        // The component's own error type is caught first so that its message is passed on. Any
        // other std::exception gives its what() text, read as UTF-8.
        return portOpenMessage(e.Message(), comm_->DevicePath(), e);
    } catch (const std::exception& e) {
        return portOpenMessage(QString::fromUtf8(e.what()), comm_->DevicePath(), e);
    }
}

void ScannerPort::close()
{
    try {
        comm_->Close();
    } catch (const std::exception&) {
    }
}

void ScannerPort::received(int count)
{
    if (count == 0)
        return;
    // takeScans removes the completed codes from pending_ and leaves a partial code there for the
    // next event.
    for (const QString& code : takeScans(pending_, comm_->ReadText()))
        emit scanned(code);
}
