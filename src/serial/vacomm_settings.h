#pragma once
// Settings records and enumerations of the serial port component. The enumerations
// keep their stored names and order; sets of them are bit sets over that order.
#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <initializer_list>

enum TVaBaudrate {
    brUser, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200,
    br38400, br56000, br57600, br115200, br128000, br256000
};
enum TVaParity { paNone, paOdd, paEven, paMark, paSpace };
enum TVaDatabits { db4, db5, db6, db7, db8 };
enum TVaStopbits { sb1, sb15, sb2 };
enum TVaCommOption { coErrorChar, coNullStrip, coParityCheck };
enum TVaCommEvent {
    ceBreak, ceCts, ceDsr, ceError, ceRing, ceRlsd, ceRxChar, ceTxEmpty, ceRxFlag,
    cePErr, ceRx80Full, ceEvent1, ceEvent2
};
enum TVaControlDtr { dtrDisabled, dtrEnabled, dtrHandshake };
enum TVaControlRts { rtsDisabled, rtsEnabled, rtsHandshake, rtsToggle };
enum TVaThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A set of enumeration values, one bit per value's ordinal.
template <typename E>
class TVaSet {
public:
    constexpr TVaSet() = default;
    constexpr TVaSet(std::initializer_list<E> values)
    {
        for (E v : values)
            bits_ |= bit(v);
    }
    constexpr bool contains(E v) const { return (bits_ & bit(v)) != 0; }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr void insert(E v) { bits_ |= bit(v); }
    constexpr void remove(E v) { bits_ &= ~bit(v); }
    constexpr std::uint32_t bits() const { return bits_; }
    friend constexpr bool operator==(TVaSet a, TVaSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr std::uint32_t bit(E v) { return std::uint32_t(1) << static_cast<int>(v); }
    std::uint32_t bits_ = 0;
};
using TVaCommOptions = TVaSet<TVaCommOption>;
using TVaCommEvents = TVaSet<TVaCommEvent>;

// Line-event bits as the event thread reports them in one batch ("event word").
namespace VaEv {
constexpr std::uint32_t RxChar = 0x1;
constexpr std::uint32_t RxFlag = 0x2;
constexpr std::uint32_t TxEmpty = 0x4;
constexpr std::uint32_t Cts = 0x8;
constexpr std::uint32_t Dsr = 0x10;
constexpr std::uint32_t Rlsd = 0x20;
constexpr std::uint32_t Break = 0x40;
constexpr std::uint32_t Err = 0x80;
constexpr std::uint32_t Ring = 0x100;
constexpr std::uint32_t PErr = 0x200;
constexpr std::uint32_t Rx80Full = 0x400;
constexpr std::uint32_t Event1 = 0x800;
constexpr std::uint32_t Event2 = 0x1000;
}

// Error flags that OnError receives (the port status of the last check).
namespace VaCe {
constexpr int RxOver = 0x1;     // input buffer overflow
constexpr int Overrun = 0x2;    // character lost in the hardware
constexpr int RxParity = 0x4;   // parity error
constexpr int Frame = 0x8;      // framing error
constexpr int Break = 0x10;     // break detected
constexpr int IoError = 0x400;  // the device failed a transfer or went away
}

std::uint32_t eventBitOf(TVaCommEvent event);
// The line events asked of the device. Without direct writes the writer thread reports
// transmit-empty itself, so that bit is left out.
std::uint32_t eventMaskOf(TVaCommEvents events, bool directWrite);

// Speed in baud of a named rate; 0 for brUser.
int baudOf(TVaBaudrate rate);

// Base of the settings records: an update counter and one change callback to the
// owner. A field setter stores the value, then notifies when the counter is 0.
class TVaPersistent {
public:
    std::function<void()> OnChange;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate()
    {
        if (updateCount_ > 0 && --updateCount_ == 0)
            Changed();
    }

protected:
    void Changed()
    {
        if (updateCount_ == 0 && OnChange)
            OnChange();
    }

private:
    int updateCount_ = 0;
};

// Buffer sizes and time-outs.
class TVaBuffers : public TVaPersistent {
public:
    TVaBuffers() = default;
    TVaBuffers(const TVaBuffers& other) : TVaPersistent() { copyFields(other); }
    // Copies every field and notifies once; the callback stays this record's own.
    TVaBuffers& operator=(const TVaBuffers& other);

    int ReadSize() const { return readSize_; }
    int WriteSize() const { return writeSize_; }
    int ReadTimeout() const { return readTimeout_; }
    int WriteTimeout() const { return writeTimeout_; }
    int XonLimit() const { return xonLimit_; }
    int XoffLimit() const { return xoffLimit_; }

    void SetReadSize(int v) { set(readSize_, v, false); }
    void SetWriteSize(int v) { set(writeSize_, v, false); }
    void SetReadTimeout(int v) { set(readTimeout_, v, true); }
    void SetWriteTimeout(int v) { set(writeTimeout_, v, true); }
    void SetXonLimit(int v) { set(xonLimit_, v, false); }
    void SetXoffLimit(int v) { set(xoffLimit_, v, false); }

    // Set while the owner handles a change that touched only the time-outs.
    bool lastChangeTimeoutsOnly() const { return timeoutsOnly_; }

private:
    void set(int& field, int v, bool timeout);
    void copyFields(const TVaBuffers& o);

    int readSize_ = 4096;
    int writeSize_ = 2048;
    int readTimeout_ = 1000;
    int writeTimeout_ = 1000;
    int xonLimit_ = 1024;
    int xoffLimit_ = 1024;
    bool timeoutsOnly_ = false;
};

// Special characters of the line settings.
class TVaEventChars : public TVaPersistent {
public:
    TVaEventChars() = default;
    TVaEventChars(const TVaEventChars& other) : TVaPersistent() { copyFields(other); }
    TVaEventChars& operator=(const TVaEventChars& other);

    char XonChar() const { return xon_; }
    char XoffChar() const { return xoff_; }
    char ErrorChar() const { return error_; }
    char EventChar() const { return event_; }
    char EofChar() const { return eof_; }

    void SetXonChar(char v) { xon_ = v; Changed(); }
    void SetXoffChar(char v) { xoff_ = v; Changed(); }
    void SetErrorChar(char v) { error_ = v; Changed(); }
    void SetEventChar(char v) { event_ = v; Changed(); }
    void SetEofChar(char v) { eof_ = v; Changed(); }

private:
    void copyFields(const TVaEventChars& o);

    char xon_ = 17;
    char xoff_ = 19;
    char error_ = 0;
    char event_ = 0;
    char eof_ = 0;
};

// Flow control and the DTR / RTS lines.
class TVaFlowControl : public TVaPersistent {
public:
    TVaFlowControl() = default;
    TVaFlowControl(const TVaFlowControl& other) : TVaPersistent() { copyFields(other); }
    TVaFlowControl& operator=(const TVaFlowControl& other);

    bool OutCtsFlow() const { return outCtsFlow_; }
    bool OutDsrFlow() const { return outDsrFlow_; }
    TVaControlDtr ControlDtr() const { return controlDtr_; }
    TVaControlRts ControlRts() const { return controlRts_; }
    bool XonXoffOut() const { return xonXoffOut_; }
    bool XonXoffIn() const { return xonXoffIn_; }
    bool DsrSensitivity() const { return dsrSensitivity_; }
    bool TxContinueOnXoff() const { return txContinueOnXoff_; }

    void SetOutCtsFlow(bool v) { outCtsFlow_ = v; Changed(); }
    void SetOutDsrFlow(bool v) { outDsrFlow_ = v; Changed(); }
    void SetControlDtr(TVaControlDtr v) { controlDtr_ = v; Changed(); }
    void SetControlRts(TVaControlRts v) { controlRts_ = v; Changed(); }
    void SetXonXoffOut(bool v) { xonXoffOut_ = v; Changed(); }
    void SetXonXoffIn(bool v) { xonXoffIn_ = v; Changed(); }
    void SetDsrSensitivity(bool v) { dsrSensitivity_ = v; Changed(); }
    void SetTxContinueOnXoff(bool v) { txContinueOnXoff_ = v; Changed(); }

private:
    void copyFields(const TVaFlowControl& o);

    bool outCtsFlow_ = false;
    bool outDsrFlow_ = false;
    TVaControlDtr controlDtr_ = dtrDisabled;
    TVaControlRts controlRts_ = rtsDisabled;
    bool xonXoffOut_ = false;
    bool xonXoffIn_ = false;
    bool dsrSensitivity_ = false;
    bool txContinueOnXoff_ = false;
};

// Given every byte of a frame received so far, how many more must come before its
// reader can judge it (0 or less: now).
using TVaFrameRule = int (*)(const QByteArray& received);
