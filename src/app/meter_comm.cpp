#include "app/meter_comm.h"
#include "app/port_open_error.h"
#include "serial/vacomm.h"
#include <exception>

void configureMeterComm(TVaComm& comm)
{
    comm.SetBaudrate(br4800);
    comm.SetParity(paMark);
    comm.FlowControl().SetControlRts(rtsEnabled);
    comm.SetMonitorEvents({ceBreak, ceRxChar});
    // Requests are written straight to the device rather than through the writer
    // thread: the function code is then in the driver when the 10 ms pause starts, so
    // a busy machine cannot let the switch to space parity overtake it.
    comm.SetDirectWrite(true);
}

QString openMeterComm(TVaComm& comm, int portNum, const QString& portName)
{
    try {
        comm.SetPortNum(portNum);
        comm.Open();
        return {};
    } catch (const std::exception& e) {
        return portOpenMessage(QStringLiteral("Ошибка открытия порта ") + portName, comm.DevicePath(), e);
    }
}
