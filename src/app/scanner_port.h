#pragma once
// The barcode scanner's serial port: 9600 baud, 8 data bits, no parity, one stop bit,
// no flow control of any kind (DTR and RTS held off). What the scanner sends is cut into
// codes at its line ends, and each complete code is reported.
#include <QObject>
#include <QString>
#include <functional>

class TVaComm;

class ScannerPort : public QObject {
    Q_OBJECT
public:
    // The port component is named "VaComm2" (as tests find it); port 2 until set.
    explicit ScannerPort(QObject* parent = nullptr);

    void setDevicePathResolver(std::function<QString(const QString& portName)> resolve);
    void setPortNum(int portNum);
    bool isOpen() const;
    // The scanner's characters since its last complete code.
    const QString& pendingText() const { return pending_; }

    // Opens the port and sends it a 0x00 byte. A scanner that cannot be opened or
    // refuses the byte only means that no scans arrive, so failures are not told.
    void openAtStart();
    // Opens or closes the port, failures untold as above.
    void setOpen(bool open);
    // Opens port `portNum`; empty when it is open, else the operator's text of why not.
    QString open(int portNum);
    // Closes the port; a failure is not told (nothing is left to do about it).
    void close();

signals:
    // One complete code from the scanner.
    void scanned(const QString& code);

private:
    void received(int count);

    TVaComm* comm_ = nullptr;
    QString pending_;
};
