/*
 * Builds the meter's reply to one complete request and plans when its bytes are written. The fault
 * effect in force decides between silence, a forced error reply and the model's own reply, and can
 * spoil the last byte. The schedule cuts the answer into pieces by chunk size and gap, then adds
 * any stray bytes. When pacing is on, it respreads every byte one byte-time apart, measured in
 * microseconds after the request ended.
 */
#include "reply_schedule.h"

#include "meter_model.h"
#include "meter_protocol.h"

QByteArray shapeAnswer(MeterModel& model, const QByteArray& request, const FaultEffect& effect)
{
    // An empty request has no first byte for errorReply to take as the command.
    if (effect.silence || request.isEmpty())
        return {};
    QByteArray answer = effect.errorCode ? errorReply(static_cast<std::uint8_t>(request[0]), *effect.errorCode)
                                         : model.respond(request, StoreFault{effect.keepOld, effect.flipByte, effect.flipBit});
    if (effect.badChecksum && !answer.isEmpty())
        answer[answer.size() - 1] = static_cast<char>(answer[answer.size() - 1] ^ 0xFF);
    return answer;
}

std::int64_t byteTimeUs(int baud)
{
    // Eleven bits per byte: at 4800 baud, 11,000,000 / 4800 = 2291 µs after integer division.
    return baud > 0 ? 11'000'000LL / baud : 0;
}

QList<TimedChunk> scheduleReply(const QByteArray& answer, const FaultEffect& effect, const LineTiming& timing)
{
    QList<TimedChunk> pieces;
    if (answer.isEmpty())
        return pieces;
    std::int64_t at = std::int64_t(timing.replyDelayMs + effect.extraDelayMs) * 1000;
    // A chunk size of zero or less sends the whole answer as one piece.
    const int size = effect.chunkSize > 0 ? effect.chunkSize : int(answer.size());
    for (int i = 0; i < answer.size(); i += size) {
        pieces.append({at, answer.mid(i, size)});
        at += std::int64_t(effect.chunkGapMs) * 1000;
    }
    if (!effect.stray.isEmpty()) {
        // With no gap, the stray bytes are glued onto the last piece and leave together with it.
        if (effect.strayGapMs == 0)
            pieces.last().bytes += effect.stray;
        else
            pieces.append({pieces.last().atUs + std::int64_t(effect.strayGapMs) * 1000, effect.stray});
    }
    if (!timing.pace)
        return pieces;

    // At line speed every byte leaves on its own, and a piece cannot start before the
    // previous one has left.
    QList<TimedChunk> paced;
    const std::int64_t step = byteTimeUs(timing.baud);
    std::int64_t free = 0;
    for (const TimedChunk& piece : pieces) {
        // At 4800 baud (2291 µs a byte), a 3-byte piece planned at 0 goes out at 0, 2291 and 4582;
        // a next piece planned at 3000 µs is pushed back to 6873.
        std::int64_t t = std::max(piece.atUs, free);
        for (const char b : piece.bytes) {
            paced.append({t, QByteArray(1, b)});
            t += step;
        }
        free = t;
    }
    return paced;
}
