/*
 * Adapts a TVaComm serial component to the MeterPort interface by forwarding each call to it. A
 * request goes out in two parts, each queued with its own delay: its first byte on mark parity,
 * then the rest on space parity. The two parts can be taken back as a pair. Replies are gathered
 * either by a byte count or by a frame rule.
 */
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
    bool sendLater(const QByteArray& request, int delayMs, int pauseMs) override
    {
        // A request of fewer than two bytes leaves nothing to send on space parity, so it is
        // refused before anything is queued.
        if (request.size() < 2 || !comm_.WriteLater(request.left(1), paMark, delayMs))
            return false;
        if (comm_.WriteLater(request.mid(1), paSpace, pauseMs))
            return true;
        // The first byte is already queued here, so the port is asked to take back that one write.
        comm_.TakeBackLaterWrite(1);
        return false;
    }
    bool takeBackSend() override { return comm_.TakeBackLaterWrite(2); }
    QByteArray readText() override { return comm_.ReadText(); }
    QByteArray readReply(bool& beforeRest) override { return comm_.ReadText(beforeRest); }
    void expectBytes(int count) override
    {
        // Clearing the frame rule first leaves the byte count as the only rule in force.
        comm_.SetRxFrameRule(nullptr);
        comm_.SetRxThreshold(count);
    }
    void expectFrame(FrameRule bytesBeforeVerdict) override { comm_.SetRxFrameRule(bytesBeforeVerdict); }
    double lineMs(int bytes) const override { return comm_.IsPseudoTerminal() ? 0.0 : MeterPort::lineMs(bytes); }
    int baudRate() const override
    {
        return comm_.Baudrate() == brUser ? comm_.UserBaudrate() : baudOf(comm_.Baudrate());
    }

private:
    TVaComm& comm_;
};
