#include "serial/vacomm_termios.h"
#include <cerrno>
#include <sys/ioctl.h>
#include <utility>

namespace {

speed_t standardSpeed(int baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

tcflag_t sizeFlag(TVaDatabits bits)
{
    switch (bits) {
    case db5: return CS5;
    case db6: return CS6;
    case db7: return CS7;
    default: return CS8;
    }
}

tcflag_t parityFlags(TVaParity parity)
{
    switch (parity) {
    case paOdd: return PARENB | PARODD;
    case paEven: return PARENB;
    case paMark: return PARENB | CMSPAR | PARODD;
    case paSpace: return PARENB | CMSPAR;
    case paNone: break;
    }
    return 0;
}

}  // namespace

bool buildTermiosPlan(const TVaLineSettings& s, TVaTermiosPlan& plan)
{
    plan = TVaTermiosPlan{};
    if (s.databits == db4 || s.speed <= 0)
        return false;

    termios& t = plan.tio;
    t.c_cflag = CREAD | CLOCAL | sizeFlag(s.databits) | parityFlags(s.parity);
    if (s.stopbits != sb1)
        t.c_cflag |= CSTOPB;  // with 5 data bits the UART makes this 1.5 stop bits
    const bool rtsByHandshake = s.flow.ControlRts() == rtsHandshake;
    if (s.flow.OutCtsFlow() || rtsByHandshake)
        t.c_cflag |= CRTSCTS;

    if (s.flow.XonXoffOut())
        t.c_iflag |= IXON;
    if (s.flow.XonXoffIn())
        t.c_iflag |= IXOFF;
    if (s.options.contains(coParityCheck))
        t.c_iflag |= INPCK;
    // A break is reported through the driver's break counter (OnBreak), never as a
    // zero byte among the received ones, where it would spoil a reply in flight.
    t.c_iflag |= IGNBRK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = static_cast<cc_t>(s.chars.XonChar());
    t.c_cc[VSTOP] = static_cast<cc_t>(s.chars.XoffChar());

    speed_t code = standardSpeed(s.speed);
    plan.speed = s.speed;
    if (code == B0) {
        plan.customSpeed = true;
        code = B38400;  // placeholder until the custom speed is set
    }
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);

    if (s.flow.ControlDtr() == dtrDisabled)
        plan.dropLines |= TIOCM_DTR;
    else
        plan.raiseLines |= TIOCM_DTR;
    if (s.flow.ControlRts() == rtsDisabled)
        plan.dropLines |= TIOCM_RTS;
    else
        plan.raiseLines |= TIOCM_RTS;
    return true;
}

int applyTermiosPlan(int fd, const TVaTermiosPlan& plan, bool drain, std::atomic<bool>& noModemLines)
{
    if (::tcsetattr(fd, drain ? TCSADRAIN : TCSANOW, &plan.tio) != 0) {
        // A pseudo-terminal keeps CMSPAR but drops PARENB, and then refuses the same
        // mark or space parity again with EINVAL. Going through "no parity" first
        // lets it take the settings (the reopened meter link meets this).
        termios plain = plan.tio;
        plain.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        if (errno != EINVAL || ::tcsetattr(fd, TCSANOW, &plain) != 0 || ::tcsetattr(fd, TCSANOW, &plan.tio) != 0)
            return errno;
    }
    if (plan.customSpeed) {
        if (const int err = setCustomTtySpeed(fd, plan.speed))
            return err;
    }
    // A pseudo-terminal has no modem lines (ENOTTY); that is not a failure.
    for (const auto& [request, lines] : {std::pair{TIOCMBIS, plan.raiseLines}, std::pair{TIOCMBIC, plan.dropLines}}) {
        if (!lines || noModemLines || ::ioctl(fd, request, &lines) == 0)
            continue;
        if (errno != ENOTTY && errno != EINVAL)
            return errno;
        noModemLines = true;
    }
    return 0;
}
