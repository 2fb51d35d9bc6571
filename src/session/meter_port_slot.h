#pragma once
// The meter port as the exchange engine sees it: a slot that forwards to whatever port
// is plugged in, so the port can be replaced while the engine keeps its reference.
// Until a real port is plugged in it holds a closed port that never takes a byte.
#include "link/meter_port.h"
#include <memory>

class NullMeterPort : public MeterPort {
public:
    bool isActive() const override { return false; }
    void setMarkParity(bool) override {}
    bool writeText(const QByteArray&) override { return false; }
    QByteArray readText() override { return {}; }
};

class MeterPortSlot : public MeterPort {
public:
    MeterPortSlot() : port_(std::make_unique<NullMeterPort>()) {}

    // Plugs in `port`; null puts the closed port back.
    void plug(std::unique_ptr<MeterPort> port)
    {
        port_ = port ? std::move(port) : std::make_unique<NullMeterPort>();
    }

    bool isActive() const override { return port_->isActive(); }
    void setMarkParity(bool mark) override { port_->setMarkParity(mark); }
    bool writeText(const QByteArray& bytes) override { return port_->writeText(bytes); }
    bool writeRestLater(const QByteArray& rest, int pauseMs) override { return port_->writeRestLater(rest, pauseMs); }
    bool restPending() const override { return port_->restPending(); }
    void dropRest() override { port_->dropRest(); }
    bool sendLater(const QByteArray& request, int delayMs, int pauseMs) override { return port_->sendLater(request, delayMs, pauseMs); }
    bool takeBackSend() override { return port_->takeBackSend(); }
    QByteArray readText() override { return port_->readText(); }
    QByteArray readReply(bool& beforeRest) override { return port_->readReply(beforeRest); }
    int baudRate() const override { return port_->baudRate(); }
    double lineMs(int bytes) const override { return port_->lineMs(bytes); }
    void expectBytes(int count) override { port_->expectBytes(count); }
    void expectFrame(FrameRule bytesBeforeVerdict) override { port_->expectFrame(bytesBeforeVerdict); }

private:
    std::unique_ptr<MeterPort> port_;
};
