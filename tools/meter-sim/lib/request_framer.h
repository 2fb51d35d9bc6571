#pragma once
// Collects request frames from the bytes a meter receives, by the 9th-bit rule: only a
// byte with the address bit (mark parity) starts a frame, bytes outside a frame are
// ignored, and a frame is complete when its length byte says so.
#include <QByteArray>
#include <cstdint>
#include <optional>

class RequestFramer {
public:
    // Feeds one byte and the address bit it carried; returns the frame it completes.
    std::optional<QByteArray> feed(std::uint8_t byte, bool addressBit);
    // Forgets a frame in progress (the line went away).
    void reset() { frame_.clear(); }
    bool inFrame() const { return !frame_.isEmpty(); }

private:
    QByteArray frame_;
};
