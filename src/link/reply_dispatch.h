#pragma once
// Reply dispatch: one handler per function code, run with a valid reply. Codes
// without a handler (write acknowledgements, codes never sent) decode nothing.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>

class ReplyDispatch {
public:
    using Handler = std::function<void(const QByteArray& reply)>;

    void setHandler(std::uint8_t code, Handler handler) { handlers_[code] = std::move(handler); }
    void dispatch(std::uint8_t code, const QByteArray& reply) const
    {
        if (handlers_[code])
            handlers_[code](reply);
    }

private:
    std::array<Handler, 256> handlers_{};
};
