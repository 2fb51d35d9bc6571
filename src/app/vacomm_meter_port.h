#pragma once
// The meter's serial port component as the exchange engine sees it: mark or space
// parity for the next bytes, queued writes, and the bytes waiting at the port.
#include "link/meter_port.h"
#include "serial/vacomm.h"

class VaCommMeterPort : public MeterPort {
public:
    explicit VaCommMeterPort(TVaComm& comm) : comm_(comm) {}

    bool isActive() const override { return comm_.Active(); }
    void setMarkParity(bool mark) override { comm_.SetParity(mark ? paMark : paSpace); }
    bool writeText(const QByteArray& bytes) override { return comm_.WriteText(bytes); }
    bool writeRestLater(const QByteArray& rest, int pauseMs) override { return comm_.WriteLater(rest, paSpace, pauseMs); }
    bool restPending() const override { return comm_.WritePending(); }
    void dropRest() override { comm_.DropLaterWrite(); }
    QByteArray readText() override { return comm_.ReadText(); }
    void expectBytes(int count) override
    {
        comm_.SetRxFrameRule(nullptr);
        comm_.SetRxThreshold(count);
    }
    void expectFrame(FrameRule bytesBeforeVerdict) override { comm_.SetRxFrameRule(bytesBeforeVerdict); }
    int baudRate() const override
    {
        return comm_.Baudrate() == brUser ? comm_.UserBaudrate() : baudOf(comm_.Baudrate());
    }

private:
    TVaComm& comm_;
};
