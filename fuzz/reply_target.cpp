// Reply validation and every decoder. The first byte picks the request (one of the
// poll cycle's, or any function code); the second says whether the rest is taken as
// raw reply bytes or as code and payload of a frame given its true length and
// checksum, so the decoders see well-formed replies of every length as well.
//
// Oracles: a valid reply is exactly one frame of the request's code with a correct
// checksum; an error reply stops the time-out only as the five-byte refusal of that
// code; no decoder reads the checksum bytes (or anything past them) as data.
#include "fuzz_support.h"
#include "link/exchange_engine.h"
#include "link/frame.h"
#include <QCoreApplication>
#include <QLocale>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    const std::uint8_t pick = in.byte();
    const std::uint8_t shape = in.byte();
    const QByteArray request = pick < ExchangeEngine::PollSteps ? pollRequest(pick) : buildRequest(pick);

    QByteArray reply;
    if (shape & 1) {
        const QByteArray body = in.bytes(253);
        reply.append(body.isEmpty() ? char(request[0]) : body[0]);
        reply.append(char(body.size() + 1));  // payload + checksum: body less its code, plus two
        reply.append(body.mid(1));
        AppendCrc(reply);
    } else {
        reply = in.rest();
    }

    const ReplyValidation v = validateReply(request, reply);
    const auto at = [&](int i) { return static_cast<std::uint8_t>(reply[i]); };
    switch (v.outcome) {
    case ReplyOutcome::Valid:
        FUZZ_CHECK(reply.size() >= 4 && at(0) == std::uint8_t(request[0]), "a valid reply carries the request's code");
        FUZZ_CHECK(reply.size() == at(1) + 2, "a valid reply is exactly as long as its length byte says");
        FUZZ_CHECK(CheckCrc(reply), "a valid reply has a correct checksum");
        FUZZ_CHECK(v.stopsTimeout, "a valid reply stops the time-out");
        break;
    case ReplyOutcome::Failed:
        FUZZ_CHECK(!v.failureText.isEmpty(), "a failure has a text");
        if (v.stopsTimeout)
            FUZZ_CHECK(reply.size() == 5 && at(0) == std::uint8_t(request[0]) + 128 && at(1) == 3 && CheckCrc(reply),
                       "only the refusal of this request stops the time-out on a failure");
        break;
    case ReplyOutcome::Incomplete:
        FUZZ_CHECK(!v.stopsTimeout, "an incomplete reply does not stop the time-out");
        break;
    }
    decodeEveryWay(reply);
    return 0;
}
