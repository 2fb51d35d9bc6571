#pragma once
// The narrow view of the meter's serial port that the exchange engine needs. The
// window adapts the serial component to it; tests put a scripted port behind it.
#include <QByteArray>

class MeterPort {
public:
    virtual ~MeterPort() = default;
    virtual bool isActive() const = 0;
    // Mark (true) or space (false) parity for the bytes written from now on. May throw.
    virtual void setMarkParity(bool mark) = 0;
    // Queues bytes for the line; true when all were accepted. May throw.
    virtual bool writeText(const QByteArray& bytes) = 0;
    // Every byte waiting at this moment.
    virtual QByteArray readText() = 0;
    // readText, and whether the rest of the request was still to go out when the bytes
    // were read (restPending): then they came before the request was whole and are no
    // answer to it. A port that writes the rest itself decides both at one moment.
    virtual QByteArray readReply(bool& beforeRest)
    {
        beforeRest = restPending();
        return readText();
    }
    // The line speed in bits per second; the protocol's default for a port that has none.
    virtual int baudRate() const { return 4800; }
    // How long `bytes` bytes take on the line, in milliseconds: eleven bits each at the
    // line speed. A port without a line (a pseudo-terminal) passes them at once.
    virtual double lineMs(int bytes) const { return bytes * 11 * 1000.0 / (baudRate() > 0 ? baudRate() : 4800); }
    // The reply cannot be judged before `count` more bytes have come (1: every byte
    // counts). A port may hold its received-characters event until they are there,
    // so that a reply arriving byte by byte is handled once or twice, not per byte.
    virtual void expectBytes(int count) { (void)count; }
    // A whole reply is awaited: `bytesBeforeVerdict` tells from the reply's bytes so far
    // how many more must come before it can be judged. A port that keeps arriving bytes
    // itself may apply it and raise its event once, when the reply can be judged; this
    // one waits for the count the rule gives before any byte.
    using FrameRule = int (*)(const QByteArray& replySoFar);
    virtual void expectFrame(FrameRule bytesBeforeVerdict) { expectBytes(bytesBeforeVerdict(QByteArray())); }
    // Writes the rest of a request with space parity `pauseMs` from now, without the
    // caller's thread waking for it; false when this port cannot, and the caller then
    // times the pause itself. Bytes read while the rest has not gone out are no answer
    // to it (restPending); dropRest leaves it unsent.
    virtual bool writeRestLater(const QByteArray& rest, int pauseMs)
    {
        (void)rest;
        (void)pauseMs;
        return false;
    }
    virtual bool restPending() const { return false; }
    virtual void dropRest() {}
    // Sends all of `request` without the caller's thread waking for it: its code byte
    // with mark parity `delayMs` from now, the rest with space parity `pauseMs` after
    // that byte has gone out. False when this port cannot, and the caller then times
    // the send itself. restPending holds until the last byte has gone; dropRest drops
    // what has not.
    virtual bool sendLater(const QByteArray& request, int delayMs, int pauseMs)
    {
        (void)request;
        (void)delayMs;
        (void)pauseMs;
        return false;
    }
    // Takes back the request given to sendLater when none of it has gone out yet;
    // false, and it goes on, when its code byte has.
    virtual bool takeBackSend() { return false; }
};
