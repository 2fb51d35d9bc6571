// The virtual meter's framer and model. The script feeds the framer raw bytes with or
// without the address bit, whole request frames of any code and payload with a true
// checksum, and the write preamble a workstation sends (counters, then the scrambled
// access password), so the writes are reached as well as the refusals.
//
// Oracles: the framer completes only a frame that began on an address byte and is as
// long as its length byte says; every answer is one frame with a correct checksum,
// of the request's code or its five-byte refusal; whatever the writes did, the meter's
// state survives its state file unchanged.
#include "fuzz_support.h"
#include "link/frame.h"
#include "meter_model.h"
#include "meter_protocol.h"
#include "request_framer.h"
#include "state_file.h"
#include <QLocale>

namespace {

const QDateTime FixedNow(QDate(2026, 3, 14), QTime(12, 30, 15));

class Run {
public:
    explicit Run(FuzzBytes& script) : script_(script) {}

    void play()
    {
        while (!script_.empty()) {
            const std::uint8_t op = script_.byte();
            switch (op % 4) {
            case 0:
                feed(script_.byte(), op & 0x80);
                break;
            case 1: {
                const std::uint8_t code = script_.byte();
                feedFrame(buildRequest(code, script_.bytes(script_.byte() % 24)));
                break;
            }
            case 2:
                feedFrame(buildRequest(FnReadCounters));
                feedFrame(buildRequest(FnAccessPassword,
                                       scramblePassword(model_.state().password, model_.state().factoryNumber, counterLow_)));
                break;
            case 3:
                framer_.reset();
                startedOnAddress_ = false;
                break;
            }
        }
        checkStateFile();
    }

private:
    void feedFrame(const QByteArray& frame)
    {
        for (qsizetype i = 0; i < frame.size(); ++i)
            feed(std::uint8_t(frame[i]), i == 0);
    }

    void feed(std::uint8_t byte, bool addressBit)
    {
        if (addressBit)
            startedOnAddress_ = true;
        const std::optional<QByteArray> frame = framer_.feed(byte, addressBit);
        if (!frame)
            return;
        FUZZ_CHECK(startedOnAddress_, "a frame starts on an address byte");
        FUZZ_CHECK(frame->size() >= 2 && frame->size() == std::uint8_t((*frame)[1]) + 2, "a frame is as long as its length byte says");
        startedOnAddress_ = false;
        answer(*frame);
    }

    void answer(const QByteArray& request)
    {
        const QByteArray reply = model_.respond(request);
        const auto code = std::uint8_t(request[0]);
        FUZZ_CHECK(reply.size() >= 4 && CheckCrc(reply), "an answer has a correct checksum");
        FUZZ_CHECK(reply.size() == std::uint8_t(reply[1]) + 2, "an answer is as long as its length byte says");
        const auto replyCode = std::uint8_t(reply[0]);
        FUZZ_CHECK(replyCode == code || (replyCode == std::uint8_t(code + 128) && reply.size() == 5),
                   "an answer carries the request's code, or is its five-byte refusal");
        if (replyCode == FnReadCounters && reply.size() >= 6)
            counterLow_ = std::uint16_t(std::uint8_t(reply[2]) | std::uint8_t(reply[3]) << 8);
    }

    void checkStateFile()
    {
        const MeterState state = model_.state();
        MeterState reloaded = defaultMeterState();
        QString error;
        const bool loaded = meterStateFromJson(meterStateToJson(state, model_.meterTime()), reloaded, FixedNow, &error);
        if (!loaded)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        FUZZ_CHECK(loaded, "the state file of the meter's state loads");
        FUZZ_CHECK(reloaded == state, "the state file gives back the meter's state");
    }

    FuzzBytes& script_;
    MeterModel model_{defaultMeterState(), MeterClock{[] { return FixedNow; }, [] { return std::int64_t(0); }}};
    RequestFramer framer_;
    bool startedOnAddress_ = false;
    std::uint16_t counterLow_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes script(data, size);
    Run(script).play();
    return 0;
}
