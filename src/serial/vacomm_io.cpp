// TVaCustomComm: writing, reading, port status and the dispatch of line events.
#include "serial/vacomm.h"
#include "serial/vacomm_termios.h"
#include "serial/vacomm_threads.h"
#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A device that has gone away answers with these; reads then give nothing.
bool isLostError(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV;
}

}  // namespace

int TVaCustomComm::WriteBuf(const char* bytes, int count)
{
    if (!Active() || count <= 0)
        return 0;
    // Pending WriteLater pieces are written first, sleeping until their time if need be, so this
    // write always follows them.
    writeLaterNow();
    if (directWrite_)
        return directWrite(bytes, count);
    if (port_->lost || writeThread_->Failed())
        return 0;
    // A false Enqueue without a failed writer means the queue stayed full for the whole
    // WriteTimeout; that is raised as an error rather than returned as a short count.
    if (!writeThread_->Enqueue(bytes, count, buffers_.WriteTimeout())) {
        if (writeThread_->Failed())
            return 0;
        throw EVaCommError(QStringLiteral("Output buffer is full. Please check comm status."));
    }
    return count;
}

// Returns 0 when every byte went, ETIMEDOUT when the bound ran out first (bytes already written
// stay written), or the errno of a hard failure, marking the port lost for a vanished device. A
// zero or negative bound allows one pass of writes with no waiting.
int writeWithin(TVaPortShared& port, const char* bytes, int count, int boundMs)
{
    QDeadlineTimer deadline(qMax(0, boundMs));
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(port.fd, bytes + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            const int err = errno;
            if (isLostError(err))
                port.lost = true;
            return err;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return ETIMEDOUT;
        pollfd pfd{port.fd, POLLOUT, 0};
        ::poll(&pfd, 1, int(left));
    }
    return 0;
}

int TVaCustomComm::directWrite(const char* bytes, int count)
{
    std::lock_guard lock(*writeLock_);
    const int err = writeWithin(*port_, bytes, count, buffers_.ReadTimeout());
    // A time-out returns 0 even when part of the bytes went out, so callers learn only that the
    // whole count did not.
    if (err == ETIMEDOUT)
        return 0;  // time-out: the write did not complete
    if (err)
        raiseCommError(QStringLiteral("Write error (%d), %s"), err);
    return count;
}

bool TVaCustomComm::WriteLater(const QByteArray& bytes, TVaParity parity, int delayMs)
{
    if (!Active() || !directWrite_ || !eventThread_ || !updateDcb_ || port_->lost || bytes.isEmpty())
        return false;
    TVaLineSettings settings = lineSettings();
    settings.parity = parity;
    TVaTermiosPlan plan;
    // A setting the plan cannot express leaves everything unchanged, parity included.
    if (!buildTermiosPlan(settings, plan))
        return false;
    // The component's parity and byte time take the new value now, although the device only
    // switches when the piece is written.
    parity_ = parity;
    port_->byteMicros = byteMicrosOf(settings.speed, databits_, parity_, stopbits_);
    const std::chrono::milliseconds delay(qMax(0, delayMs));
    std::optional<std::chrono::steady_clock::time_point> arm;
    {
        std::lock_guard lock(*writeLock_);
        // After pieces still queued the delay counts from the last of them, and the
        // event thread sets the time when that one has gone out.
        TVaPortShared::LaterWrite piece{std::chrono::steady_clock::time_point::max(), delay, plan, bytes};
        // Only a piece entering an empty queue gets a real time and wakes the event thread; one
        // behind others keeps time_point::max until its predecessor goes out, e.g. delays 20 and 5
        // give now+20, then that write's time +5.
        if (port_->later.empty())
            arm = piece.at = std::chrono::steady_clock::now() + delay;
        port_->later.push_back(std::move(piece));
        port_->laterPending = true;
    }
    if (arm)
        eventThread_->LaterWriteQueued(*arm);
    return true;
}

bool TVaCustomComm::TakeBackLaterWrite(int pieces)
{
    return port_ && pieces > 0 && takeBackLaterBytes(*port_, std::size_t(pieces));
}

bool TVaCustomComm::IsPseudoTerminal() const
{
    // Linux gives the slaves of pseudo-terminals the character-device majors 136..143.
    struct stat st {};
    if (!port_ || port_->fd < 0 || ::fstat(port_->fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned int devMajor = major(st.st_rdev);
    return devMajor >= 136 && devMajor <= 143;
}

bool TVaCustomComm::WritePending() const
{
    return port_ && port_->laterPending;
}

void TVaCustomComm::DropLaterWrite()
{
    if (port_)
        dropLaterBytes(*port_);
}

void TVaCustomComm::writeLaterNow()
{
    if (port_ && port_->laterPending)
        writeLaterBytes(*port_, true);
}

bool TVaCustomComm::WriteText(const QByteArray& bytes)
{
    return !bytes.isEmpty() && WriteBuf(bytes.constData(), int(bytes.size())) == int(bytes.size());
}

bool TVaCustomComm::WriteChar(char byte)
{
    return WriteBuf(&byte, 1) == 1;
}

int TVaCustomComm::ReadPortStatus(int* waiting)
{
    if (waiting)
        *waiting = 0;
    if (!Active())
        return 0;
    std::lock_guard lock(*readLock_);
    // Errors the workers recorded are taken and cleared in one step, so each is reported once.
    int errors = port_->pendingErrors.exchange(0);
    if (port_->lost)
        return errors;
    const int fd = port_->fd;

    // Error flags from the driver's interrupt counters, where it keeps them.
    serial_icounter_struct ic{};
    // When the driver does not support the counters (ENOTTY or EINVAL) they are never asked for
    // again; any other failure is retried at the next check.
    const bool counted = !errorCounts_.none && ::ioctl(fd, TIOCGICOUNT, &ic) == 0;
    if (!counted && !errorCounts_.none)
        errorCounts_.none = errno == ENOTTY || errno == EINVAL;
    if (counted) {
        // The first successful read only records a baseline, so counts from before it raise
        // nothing. Afterwards a counter that changed by any amount sets its flag once, e.g.
        // overrun going 2 -> 5 gives VaCe::Overrun.
        if (errorCounts_.valid) {
            if (ic.buf_overrun != errorCounts_.bufOverrun)
                errors |= VaCe::RxOver;
            if (ic.overrun != errorCounts_.overrun)
                errors |= VaCe::Overrun;
            if (ic.parity != errorCounts_.parity)
                errors |= VaCe::RxParity;
            if (ic.frame != errorCounts_.frame)
                errors |= VaCe::Frame;
            if (ic.brk != errorCounts_.brk)
                errors |= VaCe::Break;
        }
        errorCounts_ = {true, ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    }

    // The device count and the kept bytes are taken under the input lock, which endLaterWrite also
    // holds when it clears both, so the total is consistent.
    std::lock_guard input(port_->inputLock);
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0) {
        const int err = errno;
        // A vanished device still reports its kept bytes as waiting and returns IoError instead of
        // throwing.
        if (isLostError(err)) {
            port_->lost = true;
            if (waiting)
                *waiting = int(port_->kept.size());
            return errors | VaCe::IoError;
        }
        raiseCommError(QStringLiteral("Error retrieving statistics (%d), %s"), err);
    }
    if (waiting)
        *waiting = count + int(port_->kept.size());
    return errors;
}

int TVaCustomComm::ReadCount()
{
    int waiting = 0;
    ReadPortStatus(&waiting);
    return waiting;
}

int TVaCustomComm::ReadBuf(char* buffer, int count)
{
    return readBuf(buffer, count, nullptr);
}

int TVaCustomComm::readBuf(char* buffer, int count, bool* laterPending)
{
    // Set before the Active check so a closed port still answers, then refreshed under the input
    // lock so it matches the bytes actually read.
    if (laterPending)
        *laterPending = WritePending();
    if (!Active() || count <= 0)
        return 0;
    std::lock_guard lock(*readLock_);
    std::lock_guard input(port_->inputLock);
    if (laterPending)
        *laterPending = port_->laterPending;
    // The bytes the event thread kept came first.
    QByteArray& kept = port_->kept;
    // Kept bytes are served first: asking for 10 with 4 kept copies those 4 and reads at most 6
    // from the device.
    const int taken = int(qMin<qsizetype>(count, kept.size()));
    if (taken > 0) {
        memcpy(buffer, kept.constData(), size_t(taken));
        kept.remove(0, taken);
    }
    // A lost device gives only what was kept.
    if (taken == count || port_->lost)
        return taken;
    const ssize_t n = ::read(port_->fd, buffer + taken, size_t(count - taken));
    if (n >= 0)
        return taken + int(n);
    const int err = errno;
    // EAGAIN means nothing more is waiting in the device; what was taken is returned.
    if (err == EAGAIN || err == EINTR)
        return taken;
    if (isLostError(err)) {
        port_->lost = true;
        return taken;
    }
    if (taken > 0)
        return taken;  // the error comes again at the next read
    raiseCommError(QStringLiteral("Read error (%d), %s"), err);
}

QByteArray TVaCustomComm::ReadText()
{
    bool beforeLaterWrite;
    return ReadText(beforeLaterWrite);
}

QByteArray TVaCustomComm::ReadText(bool& beforeLaterWrite)
{
    // The count is taken before the read, so bytes arriving in between stay for the next call, and
    // a read can return fewer than counted.
    const int waiting = ReadCount();
    QByteArray bytes(qMax(0, waiting), '\0');
    const int got = readBuf(bytes.data(), waiting, &beforeLaterWrite);
    // Only the bytes actually read: padding the rest would hand over bytes that never
    // came from the line.
    bytes.truncate(got);
    return bytes;
}

bool TVaCustomComm::GetModemState(int index)
{
    // Entry 0 is unused so that the index given is the line number itself.
    static constexpr int lineBits[] = {0, TIOCM_CTS, TIOCM_DSR, TIOCM_RI, TIOCM_CD};
    if (!Active() || index < 1 || index > 4)
        return false;
    int status = 0;
    if (::ioctl(port_->fd, TIOCMGET, &status) != 0) {
        const int err = errno;
        if (err == ENOTTY || err == EINVAL)
            return false;  // no modem lines: a pseudo-terminal
        raiseCommError(QStringLiteral("Error reading modem state (%d), %s"), err);
    }
    return (status & lineBits[index]) != 0;
}

void TVaCustomComm::DispatchEvents(std::uint32_t events)
{
    try {
        // The waiting count is passed to OnRxChar only when positive; when RxChar is the only
        // event the function returns right after it.
        if (events & VaEv::RxChar) {
            const int count = ReadCount();
            if (count > 0 && OnRxChar)
                OnRxChar(this, count);
            events &= ~VaEv::RxChar;
        }
        if (events == 0)
            return;
        if (events & VaEv::Err) {
            const int errors = ReadPortStatus();
            if (errors != 0 && OnError) {
                // A failing OnError is reported on its own so the other handlers still run; a
                // failure in any later handler is caught outside and ends the batch.
                try {
                    OnError(this, errors);
                } catch (const std::exception& e) {
                    report(QString::fromUtf8(e.what()));
                }
            }
        }
        // Handlers run in this table's order, whatever order the bits arrive in.
        const struct {
            std::uint32_t bit;
            TVaNotifyEvent* handler;
        } inOrder[] = {
            {VaEv::RxFlag, &OnRxFlag}, {VaEv::Cts, &OnCts},         {VaEv::Dsr, &OnDsr},
            {VaEv::Ring, &OnRing},     {VaEv::Rlsd, &OnRlsd},       {VaEv::TxEmpty, &OnTxEmpty},
            {VaEv::Break, &OnBreak},   {VaEv::PErr, &OnPErr},       {VaEv::Rx80Full, &OnRx80Full},
            {VaEv::Event1, &OnEvent1}, {VaEv::Event2, &OnEvent2},
        };
        for (const auto& entry : inOrder) {
            if ((events & entry.bit) && *entry.handler)
                (*entry.handler)(this);
        }
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
}
