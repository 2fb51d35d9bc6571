// TVaCustomComm: properties, opening and closing.
#include "serial/vacomm.h"
#include "link/port_list.h"
#include "serial/vacomm_termios.h"
#include "serial/vacomm_threads.h"
#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QString openRefused = QStringLiteral("Can't perform this operation while port is open");
}

QString formatPortName(const QString& deviceName, int portNum)
{
    QString out;
    bool numberUsed = false;
    for (qsizetype i = 0; i < deviceName.size(); ++i) {
        const QChar c = deviceName.at(i);
        if (c == u'%' && i + 1 < deviceName.size()) {
            const QChar kind = deviceName.at(i + 1);
            if (kind == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (kind == u'd' && !numberUsed) {
                out += QString::number(portNum);
                numberUsed = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

TVaCustomComm::TVaCustomComm(QObject* parent)
    : TVaComponent(parent),
      writeLock_(std::make_unique<TVaCriticalSection>()),
      readLock_(std::make_unique<TVaCriticalSection>())
{
    buffers_.OnChange = [this] { buffersChanged(); };
    eventChars_.OnChange = [this] { ApplyLineSettings(); };
    flowControl_.OnChange = [this] { ApplyLineSettings(); };
    DevicePathResolver = [](const QString& name) { return systemDevicePath(name); };
    ReportException = [](const QString& message) { qWarning().noquote() << message; };
}

TVaCustomComm::~TVaCustomComm()
{
    destroying_ = true;
    try {
        Close();
    } catch (...) {
        // Closing cannot be refused at destruction; the descriptor is released anyway.
    }
}

bool TVaCustomComm::Active() const
{
    return port_ && port_->fd >= 0;
}

bool TVaCustomComm::DeviceLost() const
{
    return port_ && port_->lost;
}

QString TVaCustomComm::PortName() const
{
    return formatPortName(deviceName_, portNum_);
}

void TVaCustomComm::refuseWhileOpen() const
{
    if (Active())
        throw EVaCommError(openRefused);
}

void TVaCustomComm::report(const QString& message)
{
    if (ReportException)
        ReportException(message);
}

int TVaCustomComm::speed() const
{
    return baudrate_ == brUser ? userBaudrate_ : baudOf(baudrate_);
}

// ---------------------------------------------------------------- properties

void TVaCustomComm::SetBaudrate(TVaBaudrate v)
{
    if (v == baudrate_)
        return;
    baudrate_ = v;
    if (v != brUser)
        userBaudrate_ = 0;
    ApplyLineSettings();
}

void TVaCustomComm::SetUserBaudrate(int v)
{
    if (v == userBaudrate_)
        return;
    userBaudrate_ = v;
    baudrate_ = brUser;
    ApplyLineSettings();
}

void TVaCustomComm::SetRxThreshold(int bytes)
{
    if (qMax(1, bytes) == rxThreshold_)
        return;
    rxThreshold_ = qMax(1, bytes);
    if (port_)
        port_->rxThreshold = rxThreshold_;
    if (eventThread_)
        eventThread_->ThresholdChanged();
}

void TVaCustomComm::SetRxFrameRule(TVaFrameRule rule)
{
    if (rule == frameRule_)
        return;
    frameRule_ = rule;
    if (port_)
        port_->frameRule = rule;
    if (eventThread_)
        eventThread_->ThresholdChanged();
}

void TVaCustomComm::SetParity(TVaParity v)
{
    if (v == parity_)
        return;
    parity_ = v;
    ApplyLineSettings();
}

void TVaCustomComm::SetDatabits(TVaDatabits v)
{
    if (v == databits_)
        return;
    databits_ = v;
    ApplyLineSettings();
}

void TVaCustomComm::SetStopbits(TVaStopbits v)
{
    if (v == stopbits_)
        return;
    stopbits_ = v;
    ApplyLineSettings();
}

void TVaCustomComm::SetOptions(TVaCommOptions v)
{
    if (v == options_)
        return;
    options_ = v;
    ApplyLineSettings();
}

void TVaCustomComm::SetPortNum(int v)
{
    refuseWhileOpen();
    portNum_ = v;
}

void TVaCustomComm::SetDeviceName(const QString& v)
{
    refuseWhileOpen();
    deviceName_ = v;
}

void TVaCustomComm::SetMonitorEvents(TVaCommEvents v)
{
    refuseWhileOpen();
    monitorEvents_ = v;
}

void TVaCustomComm::SetDirectWrite(bool v)
{
    refuseWhileOpen();
    directWrite_ = v;
}

void TVaCustomComm::SetUpdateDCB(bool v)
{
    refuseWhileOpen();
    updateDcb_ = v;
}

void TVaCustomComm::SetEventPriority(TVaThreadPriority v)
{
    eventPriority_ = v;
    if (eventThread_)
        eventThread_->SetPriority(v);
}

void TVaCustomComm::SetWritePriority(TVaThreadPriority v)
{
    writePriority_ = v;
    if (writeThread_)
        writeThread_->SetPriority(v);
}

void TVaCustomComm::buffersChanged()
{
    // The record keeps the new value; an open device keeps the buffers it was opened
    // with. The time-outs are read at each use and may change at any time.
    if (Active() && !buffers_.lastChangeTimeoutsOnly())
        throw EVaCommError(openRefused);
}

// ---------------------------------------------------------------- line settings

TVaLineSettings TVaCustomComm::lineSettings() const
{
    TVaLineSettings settings;
    settings.speed = speed();
    settings.databits = databits_;
    settings.parity = parity_;
    settings.stopbits = stopbits_;
    settings.chars = eventChars_;
    settings.flow = flowControl_;
    settings.options = options_;
    return settings;
}

void TVaCustomComm::ApplyLineSettings()
{
    if (!Active() || !updateDcb_)
        return;
    TVaTermiosPlan plan;
    if (!buildTermiosPlan(lineSettings(), plan))
        raiseCommError(QStringLiteral("Error writing dcb (%d), %s"), EINVAL);
    writeLaterNow();  // bytes given for later go out first, with the settings they were given
    // A parity or speed change must not overtake bytes written before it: the mark-
    // parity function code of a request has to leave before the line turns to space.
    const bool sent = waitOutputSent();
    if (const int err = applyTermiosPlan(port_->fd, plan, sent, port_->noModemLines))
        raiseCommError(QStringLiteral("Error writing dcb (%d), %s"), err);
    port_->byteMicros = byteMicrosOf(speed(), databits_, parity_, stopbits_);
}

bool TVaCustomComm::waitOutputSent()
{
    const int fd = port_->fd;
    int queued = writeThread_ ? writeThread_->Queued() : 0;
    // Room for the time-out plus the time the bytes take on the line; a line held by
    // flow control gets the new settings when the bound runs out.
    const int boundMs = qMax(0, buffers_.WriteTimeout()) + lineTimeMs(queued, speed()) + 50;
    QDeadlineTimer deadline(boundMs);
    if (writeThread_ && !writeThread_->WaitHandedOver(boundMs))
        return false;
    int inDriver = 0;
    while (::ioctl(fd, TIOCOUTQ, &inDriver) == 0 && inDriver > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(qBound(200, lineTimeMs(inDriver, speed()) * 1000, 5000));
    }
    return true;
}

// ---------------------------------------------------------------- open / close

void TVaCustomComm::Open()
{
    refuseWhileOpen();
    const QString name = PortName();
    devicePath_ = name.startsWith(u'/') ? name : (DevicePathResolver ? DevicePathResolver(name) : QString());

    int fd = -1;
    int err = ENOENT;
    if (!devicePath_.isEmpty()) {
        fd = ::open(devicePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        err = errno;
    }
    if (fd < 0) {
        if (err == ENOENT || err == ENODEV || err == ENXIO)
            throw EVaCommError(fillCommMessage(QStringLiteral("Specified device not found (%s)."), {name}), err);
        throw EVaCommError(fillCommMessage(QStringLiteral("Can't open specified device %s (Error %d, %s)"),
                                           {name, QString::number(err), QString::fromLocal8Bit(strerror(err))}),
                           err);
    }
    // Exclusive: TIOCEXCL keeps other openers out (root excepted), the lock keeps out
    // every other opener that locks too, this process included.
    // A flag another holder set (root gets past it) stays for that holder.
    int heldExclusive = 1;
    ::ioctl(fd, TIOCGEXCL, &heldExclusive);
    if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        if (!heldExclusive)
            ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        throw EVaCommError(fillCommMessage(QStringLiteral("Can't open specified device %s (Error %d, %s)"),
                                           {name, QString::number(err), QString::fromLocal8Bit(strerror(err))}),
                           err);
    }

    port_ = std::make_unique<TVaPortShared>();
    port_->fd = fd;
    port_->writeLock = writeLock_.get();
    port_->rxThreshold = rxThreshold_;
    port_->frameRule = frameRule_;
    errorCounts_ = {};
    try {
        ApplyLineSettings();
        // Input and output buffers are the driver's own on Linux, and reads never wait
        // (non-blocking descriptor, VMIN = VTIME = 0): nothing to set for either.
        eventMask_ = eventMaskOf(monitorEvents_, directWrite_);
        gui_ = std::make_unique<TVaGuiCall>(this);
        const auto dispatch = [this](std::uint32_t events) { DispatchEvents(events); };
        if (eventMask_ != 0) {
            eventThread_ = std::make_unique<TVaCommEventThread>(*port_, eventMask_, buffers_.ReadSize(), *gui_,
                                                                dispatch);
            if (const int e = eventThread_->Start(eventPriority_))
                raiseCommError(QStringLiteral(" Error setting EventMask (%d), %s"), e);
        }
        if (!directWrite_) {
            writeThread_ = std::make_unique<TVaCommWriteThread>(*port_, *writeLock_, buffers_.WriteSize(), *gui_,
                                                                dispatch);
            if (const int e = writeThread_->Start(writePriority_))
                raiseCommError(QStringLiteral("Error initializing buffers (%d), %s"), e);
        }
    } catch (...) {
        stopThreads();
        closeDevice();
        throw;
    }

    if (OnOpen) {
        try {
            OnOpen(this);
        } catch (const std::exception& e) {
            report(QString::fromUtf8(e.what()));
        }
    }
}

void TVaCustomComm::stopThreads()
{
    // Signal first, release any hand-over in progress, then join: the workers wait
    // on nothing else, so the joins return at once and no hand-over can follow.
    if (eventThread_)
        eventThread_->Stop();
    if (writeThread_)
        writeThread_->Stop();
    if (gui_)
        gui_->Cancel();
    if (eventThread_)
        eventThread_->Join();
    if (writeThread_)
        writeThread_->Join();
    eventThread_.reset();
    writeThread_.reset();
    gui_.reset();
}

void TVaCustomComm::closeDevice()
{
    if (!port_)
        return;
    if (port_->fd >= 0) {
        // Bytes already handed to the driver get the time they need on the line (the
        // probe's byte among them); what a line held by flow control keeps after that
        // is dropped, so that closing never hangs. Nothing is flushed once the driver
        // reports its output empty: on a pseudo-terminal a flush would take back bytes
        // the other side has not read yet.
        const int fd = port_->fd;
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
            QDeadlineTimer deadline(20 + qint64(queued) * 11 * 1000 / qMax(1, speed()));
            while (!deadline.hasExpired() && ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0)
                QThread::msleep(1);
            if (queued > 0)
                ::tcflush(fd, TCOFLUSH);
        }
        // The exclusive flag belongs to the terminal, not to this descriptor: on a
        // pseudo-terminal (and some drivers) it outlives the close and would keep every
        // program not running as root out, this one included.
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
    }
    port_.reset();
}

void TVaCustomComm::Close()
{
    if (!Active())
        return;
    DropLaterWrite();  // the rest of a request half sent stays unsent
    readLock_->Enter();
    stopThreads();
    readLock_->Leave();
    closeDevice();
    if (!destroying_ && OnClose)
        OnClose(this);
}

void TVaCustomComm::Loaded()
{
    if (autoOpen_ && !Active())
        Open();
}
