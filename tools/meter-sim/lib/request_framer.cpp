#include "request_framer.h"

std::optional<QByteArray> RequestFramer::feed(std::uint8_t byte, bool addressBit)
{
    if (addressBit)
        frame_ = QByteArray(1, static_cast<char>(byte));  // a new request, whatever came before
    else if (frame_.isEmpty())
        return std::nullopt;  // not addressed to anyone: line noise or another device's data
    else
        frame_.append(static_cast<char>(byte));
    if (frame_.size() >= 2 && frame_.size() == static_cast<std::uint8_t>(frame_[1]) + 2) {
        QByteArray complete;
        complete.swap(frame_);
        return complete;
    }
    return std::nullopt;
}
