#pragma once
// The meter's serial port as every meter session uses it, the main window's and each
// position of the bench: its line settings, and opening it with the operator's text of
// a failure.
#include <QString>

class TVaComm;

// 4800 baud, mark parity for the address byte, RTS on, breaks and received bytes
// watched, requests written straight to the device.
void configureMeterComm(TVaComm& comm);

// Opens the port `portNum`; on failure the text for the operator: `portName`, the
// device, the system's reason and the remedy. Empty when the port is open.
QString openMeterComm(TVaComm& comm, int portNum, const QString& portName);
