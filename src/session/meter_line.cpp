#include "session/meter_line.h"
#include "serial/port_open_error.h"
#include "session/meter_session.h"
#include "session/vacomm_meter_port.h"
#include <QTimer>
#include <exception>
#include <memory>

MeterLine::MeterLine(MeterSession& session, const QString& commName, QObject* parent)
    : QObject(parent), session_(session), comm_(new TVaComm(this))
{
    comm_->setObjectName(commName);
    comm_->SetBaudrate(br4800);
    comm_->SetParity(paMark);
    comm_->FlowControl().SetControlRts(rtsEnabled);
    // A lost device is reported through the port's error event.
    comm_->SetMonitorEvents({ceBreak, ceRxChar, ceError});
    // Requests are written straight to the device rather than through the writer
    // thread: the function code is then in the driver when the 10 ms pause starts, so
    // a busy machine cannot let the switch to space parity overtake it.
    comm_->SetDirectWrite(true);
    comm_->SetPortNum(1);
    session_.setPort(std::make_unique<VaCommMeterPort>(*comm_));
    comm_->OnRxChar = [this](TVaCustomComm*, int) { session_.engine().VaComm1RxChar(); };
    comm_->OnBreak = [this](TVaCustomComm*) { session_.engine().VaComm1Break(); };
    comm_->OnError = [this](TVaCustomComm*, int) { lostIfGone(); };
}

MeterLine::~MeterLine()
{
    session_.setPort(nullptr);
    try {
        comm_->Close();
    } catch (...) {
        // Closing on the way out: nothing is left to tell the operator.
    }
}

void MeterLine::setDevicePathResolver(std::function<QString(const QString&)> resolve)
{
    comm_->DevicePathResolver = std::move(resolve);
}

QString MeterLine::open(int portNum, const QString& portName)
{
    try {
        comm_->SetPortNum(portNum);
        comm_->Open();
        return {};
    } catch (const std::exception& e) {
        return portOpenMessage(QStringLiteral("Ошибка открытия порта ") + portName, comm_->DevicePath(), e);
    }
}

bool MeterLine::dsrSet(const QString& portName, QString& failure)
{
    try {
        return comm_->GetModemState(2);
    } catch (const std::exception& e) {
        failure = portOpenMessage(QStringLiteral("Ошибка открытия порта ") + portName, comm_->DevicePath(), e);
        return false;
    }
}

QString MeterLine::close()
{
    try {
        comm_->Close();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

bool MeterLine::probe(int portNum)
{
    bool usable = false;
    try {
        comm_->SetPortNum(portNum);
        comm_->Open();
        usable = comm_->WriteChar('\0');
    } catch (...) {
        // A port that cannot be opened or refuses the byte is not listed.
    }
    try {
        comm_->Close();
    } catch (...) {
    }
    return usable;
}

void MeterLine::noticeSilence() { lostIfGone(); }

void MeterLine::lostIfGone()
{
    // The error event's handler runs while the port's watcher waits for it, so the
    // port is closed only after it returns.
    if (comm_->DeviceLost())
        QTimer::singleShot(0, this, [this] { emit lost(); });
}
