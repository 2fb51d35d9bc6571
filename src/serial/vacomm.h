#pragma once
// TVaComm: the serial port component. It owns one serial device: opens it with the
// line settings below, applies a change of them at once while open, queues output
// for its writer thread, reads waiting input, reports line events on the GUI thread
// and raises EVaCommError on any failure.
//
// The port is named by DeviceName formatted with PortNum ("COM%d" -> "COM3"); the
// name is mapped to a device path by DevicePathResolver (by default the machine's
// port list and the configuration group Ports). A formatted name that starts with
// "/" is taken as the path itself.
//
// Every operation and every event runs on the thread that owns the object (the GUI
// thread); the workers hand their events over to it and wait until they are handled.
#include "serial/vacomm_error.h"
#include "serial/vacomm_settings.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TVaCustomComm;
class TVaCommEventThread;
class TVaCommWriteThread;
class TVaGuiCall;
class TVaCriticalSection;
struct TVaPortShared;
struct TVaLineSettings;

using TVaNotifyEvent = std::function<void(TVaCustomComm* sender)>;
using TVaCommErrorEvent = std::function<void(TVaCustomComm* sender, int errors)>;
using TVaCommRxCharEvent = std::function<void(TVaCustomComm* sender, int count)>;
using TVaCommRxBufEvent = std::function<void(TVaCustomComm* sender, const QByteArray& bytes)>;

class TVaComponent : public QObject {
public:
    explicit TVaComponent(QObject* parent = nullptr) : QObject(parent) {}
};

class TVaCustomComm : public TVaComponent {
public:
    explicit TVaCustomComm(QObject* parent = nullptr);
    ~TVaCustomComm() override;

    // ---- operations
    void Open();
    void Close();
    bool Active() const;
    int WriteBuf(const char* bytes, int count);
    bool WriteText(const QByteArray& bytes);
    bool WriteChar(char byte);
    // Writes `bytes` with `parity` `delayMs` from now, from the event thread, so that
    // this thread need not wake for them (a request after the send interval, the rest
    // of a request after its pause); while earlier pieces given here are still queued,
    // `delayMs` after the last of them has gone out. The parity stays from then on.
    // Anything written or changed on the port before then waits for these bytes first;
    // closing drops them. The bytes received until the last piece is written are
    // dropped at that moment: an answer to it can only come after it. False, and
    // nothing done, when the port cannot: closed, writing through the writer thread,
    // or no event thread.
    bool WriteLater(const QByteArray& bytes, TVaParity parity, int delayMs);
    // Bytes given to WriteLater have not gone out yet; false from just before the last
    // of them is written.
    bool WritePending() const;
    // The open device is a pseudo-terminal: it has no line, and bytes written to it
    // reach the other end at once rather than at the line speed.
    bool IsPseudoTerminal() const;
    // Drops the last `pieces` given to WriteLater when none of them has gone out yet;
    // false, and nothing dropped, when one has.
    bool TakeBackLaterWrite(int pieces);
    // Bytes given to WriteLater and not gone yet stay unsent.
    void DropLaterWrite();
    int ReadCount();
    int ReadBuf(char* buffer, int count);
    QByteArray ReadText();
    // ReadText, and whether the bytes were read while bytes given to WriteLater were
    // still to go. The bytes received until the last of those is written are dropped
    // then, so the bytes read came before it when this is true and after it otherwise.
    QByteArray ReadText(bool& beforeLaterWrite);
    // Line 1 CTS, 2 DSR, 3 RI, 4 RLSD (carrier). False when closed or for a device
    // without modem lines (a pseudo-terminal).
    bool GetModemState(int index);
    // Opens the port when AutoOpen is set; called by whoever loads stored settings.
    void Loaded();

    // Runs on the GUI thread for each batch of line events (VaEv bits): OnRxChar with
    // the waiting count first, then error, flag, CTS, DSR, ring, carrier, transmit-
    // empty, break, printer error, 80% full, event 1, event 2.
    void DispatchEvents(std::uint32_t events);
    // Reads and clears the port's error flags (VaCe bits); `waiting` gets the input count.
    int ReadPortStatus(int* waiting = nullptr);
    // Hands the current line settings to the open device (nothing while closed or
    // without UpdateDCB). Bytes already queued are sent with the old settings first.
    void ApplyLineSettings();

    // ---- published properties
    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool v) { autoOpen_ = v; }
    TVaBaudrate Baudrate() const { return baudrate_; }
    void SetBaudrate(TVaBaudrate v);
    TVaParity Parity() const { return parity_; }
    void SetParity(TVaParity v);
    TVaDatabits Databits() const { return databits_; }
    void SetDatabits(TVaDatabits v);
    TVaStopbits Stopbits() const { return stopbits_; }
    void SetStopbits(TVaStopbits v);
    // The records can be changed field by field through these references.
    TVaEventChars& EventChars() { return eventChars_; }
    void SetEventChars(const TVaEventChars& v) { eventChars_ = v; }
    TVaFlowControl& FlowControl() { return flowControl_; }
    void SetFlowControl(const TVaFlowControl& v) { flowControl_ = v; }
    TVaCommOptions Options() const { return options_; }
    void SetOptions(TVaCommOptions v);
    int PortNum() const { return portNum_; }
    void SetPortNum(int v);
    QString DeviceName() const { return deviceName_; }
    void SetDeviceName(const QString& v);
    TVaCommEvents MonitorEvents() const { return monitorEvents_; }
    void SetMonitorEvents(TVaCommEvents v);
    TVaBuffers& Buffers() { return buffers_; }
    void SetBuffers(const TVaBuffers& v) { buffers_ = v; }
    TVaThreadPriority EventPriority() const { return eventPriority_; }
    void SetEventPriority(TVaThreadPriority v);
    TVaThreadPriority WritePriority() const { return writePriority_; }
    void SetWritePriority(TVaThreadPriority v);
    bool DirectWrite() const { return directWrite_; }
    void SetDirectWrite(bool v);
    bool UpdateDCB() const { return updateDcb_; }
    void SetUpdateDCB(bool v);
    int UserBaudrate() const { return userBaudrate_; }
    void SetUserBaudrate(int v);
    // OnRxChar is raised by an arrival that leaves at least this many bytes waiting (1:
    // every arrival). A reader that knows how many bytes it needs next is then woken
    // once for them, not once per byte. Takes effect at once, open or closed; bytes
    // already waiting raise nothing by themselves when it is lowered.
    int RxThreshold() const { return rxThreshold_; }
    void SetRxThreshold(int bytes);
    // With a frame rule the port keeps arriving bytes itself and raises OnRxChar once
    // the rule, given every byte kept, says the frame can be judged; the threshold
    // does not count meanwhile. The kept bytes are read before any others. The rule
    // runs on the port's event thread. Null: the threshold alone.
    TVaFrameRule RxFrameRule() const { return frameRule_; }
    void SetRxFrameRule(TVaFrameRule rule);

    // ---- events
    TVaNotifyEvent OnOpen, OnClose, OnCts, OnDsr, OnRlsd, OnRing, OnBreak, OnRxFlag, OnTxEmpty, OnPErr,
        OnRx80Full, OnEvent1, OnEvent2;
    TVaCommErrorEvent OnError;
    TVaCommRxCharEvent OnRxChar;
    // For attached consumer objects; none are attached, so it never fires.
    TVaCommRxBufEvent OnRxBuf;

    // ---- platform
    // Port name ("COM3") -> device path; an empty result means no such device.
    std::function<QString(const QString& name)> DevicePathResolver;
    // The application's standard exception report, for failures of event handlers.
    std::function<void(const QString& message)> ReportException;

    // The port name DeviceName gives for PortNum ("COM%d" with 3 -> "COM3").
    QString PortName() const;
    // The device path the last Open used (empty before the first one).
    QString DevicePath() const { return devicePath_; }
    // The open device went away (hang-up); reads give nothing, writes are refused.
    bool DeviceLost() const;

private:
    void refuseWhileOpen() const;
    void buffersChanged();
    void stopThreads();
    void closeDevice();
    void report(const QString& message);
    int speed() const;
    // Waits until the writer has handed every queued byte to the device and the
    // driver has sent them, within a bound; true when everything went out.
    bool waitOutputSent();
    int directWrite(const char* bytes, int count);
    // Later bytes still pending go out now, after their time.
    void writeLaterNow();
    // ReadBuf; `laterPending` tells whether later bytes were still to go at the read.
    int readBuf(char* buffer, int count, bool* laterPending);
    TVaLineSettings lineSettings() const;

    bool autoOpen_ = false;
    TVaBaudrate baudrate_ = br1200;
    TVaParity parity_ = paNone;
    TVaDatabits databits_ = db8;
    TVaStopbits stopbits_ = sb1;
    TVaEventChars eventChars_;
    TVaFlowControl flowControl_;
    TVaCommOptions options_;
    int portNum_ = 0;
    QString deviceName_ = QStringLiteral("COM%d");
    TVaCommEvents monitorEvents_{ceError, ceRxChar, ceTxEmpty};
    TVaBuffers buffers_;
    TVaThreadPriority eventPriority_ = tpNormal;
    TVaThreadPriority writePriority_ = tpHighest;
    bool directWrite_ = false;
    bool updateDcb_ = true;
    int userBaudrate_ = 0;
    int rxThreshold_ = 1;
    TVaFrameRule frameRule_ = nullptr;

    std::uint32_t eventMask_ = 0;
    QString devicePath_;
    bool destroying_ = false;
    std::unique_ptr<TVaCriticalSection> writeLock_;
    std::unique_ptr<TVaCriticalSection> readLock_;
    std::unique_ptr<TVaPortShared> port_;
    std::unique_ptr<TVaGuiCall> gui_;
    std::unique_ptr<TVaCommEventThread> eventThread_;
    std::unique_ptr<TVaCommWriteThread> writeThread_;
    // Interrupt counters at the last status check, for the error flags.
    struct ErrorCounts {
        bool valid = false;
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
        bool none = false;  // the driver keeps no counters (a pseudo-terminal): not asked again
    } errorCounts_;
};

// The published component; all behaviour is TVaCustomComm's.
class TVaComm : public TVaCustomComm {
public:
    using TVaCustomComm::TVaCustomComm;
};

// "COM%d" with 3 -> "COM3": the first "%d" takes the number, "%%" is "%".
QString formatPortName(const QString& deviceName, int portNum);
