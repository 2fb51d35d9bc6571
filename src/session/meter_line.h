#pragma once
// The serial port a meter session talks through, the main window's and each bench
// position's alike: set up for the meter (4800 baud, mark parity for the address byte),
// plugged into the session's engine with its received bytes and breaks, opened and
// closed with the operator's text of a failure, probed, and reported lost once its
// device has gone away (adapter unplugged, hang-up).
#include "serial/vacomm.h"
#include <QObject>
#include <QString>
#include <functional>

class MeterSession;

class MeterLine : public QObject {
    Q_OBJECT
public:
    // The port component is named `commName` (its object name, as tests find it).
    MeterLine(MeterSession& session, const QString& commName, QObject* parent = nullptr);
    // The session's engine stops writing before the port goes.
    ~MeterLine() override;

    // Where the device of a port name is (the machine's port list, a configured device).
    void setDevicePathResolver(std::function<QString(const QString& portName)> resolve);
    void setPortNum(int portNum) { comm_->SetPortNum(portNum); }
    void setBaudrate(TVaBaudrate speed) { comm_->SetBaudrate(speed); }
    TVaBaudrate baudrate() const { return comm_->Baudrate(); }
    QString portName() const { return comm_->PortName(); }
    QString devicePath() const { return comm_->DevicePath(); }
    bool isOpen() const { return comm_->Active(); }

    // Opens port `portNum`; empty when it is open, else the operator's text: `portName`,
    // the device, the system's reason and the remedy.
    QString open(int portNum, const QString& portName);
    // Whether the modem's DSR line is set; `failure` gets the operator's text (as for a
    // failed open) when the state cannot be read.
    bool dsrSet(const QString& portName, QString& failure);
    // Closes the port; empty when it closed, else the system's reason.
    QString close();
    // Port `portNum` can be opened and takes a 0x00 byte; it is closed again either way.
    bool probe(int portNum);
    // The meter fell silent: a device that refused the requests as gone, without a
    // hang-up of its own, is lost as well.
    void noticeSilence();

signals:
    // The device went away while the port was open. Emitted once the port's watcher has
    // returned from reporting it, so the port may be closed from here.
    void lost();

private:
    void lostIfGone();

    MeterSession& session_;
    TVaComm* comm_ = nullptr;
};
