#pragma once
// What tests do to an exchange engine that the program never does: take the head of the
// queue as if it had been answered, drop the queue as after a time-out, start the poll
// cycle at a given step, stop the reply time-out, or leave bytes in the reply buffer.
#include "link/exchange_engine.h"

class ExchangeEngineProbe {
public:
    static void answerHead(ExchangeEngine& engine) { engine.Commands.removeHead(); }
    static void dropQueue(ExchangeEngine& engine) { engine.Commands.clear(); }
    static void setPollIndex(ExchangeEngine& engine, std::uint8_t step) { engine.PollIndex = step; }
    static void stopReplyTimeout(ExchangeEngine& engine) { engine.Timer2.stop(); }
    static void addToReply(ExchangeEngine& engine, const QByteArray& bytes) { engine.ReplyBuffer.append(bytes); }
};
