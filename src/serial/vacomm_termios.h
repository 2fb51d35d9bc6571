#pragma once
// The line settings of the component as a termios block for a Linux tty, built from
// zero each time: raw mode, no echo, reads that return at once with what is waiting.
#include "serial/vacomm_settings.h"
#include <atomic>
#include <termios.h>

struct TVaLineSettings {
    int speed = 1200;  // baud
    TVaDatabits databits = db8;
    TVaParity parity = paNone;
    TVaStopbits stopbits = sb1;
    TVaEventChars chars;
    TVaFlowControl flow;
    TVaCommOptions options;
};

// What has to reach the device for one set of line settings.
struct TVaTermiosPlan {
    termios tio{};
    // The speed has no Bxxx constant and goes to the driver through termios2 (BOTHER).
    bool customSpeed = false;
    int speed = 0;
    // Modem-control lines to raise and to drop (TIOCM_DTR / TIOCM_RTS).
    int raiseLines = 0;
    int dropLines = 0;
};

// Builds the plan; false when a Linux tty cannot carry the settings (4 data bits, a
// speed of 0 or below, which termios would take as "hang up").
//
// Parity: odd = PARENB|PARODD, even = PARENB, mark = PARENB|CMSPAR|PARODD,
// space = PARENB|CMSPAR. The receiver checks parity (INPCK) only with coParityCheck.
// Breaks put nothing into the received bytes (IGNBRK) and raise no signal: the event
// thread sees them in the driver's break counter.
// Not available on a tty and left out: DSR flow control and sensitivity, continue-on-
// XOFF, the XON/XOFF limits, the error-replacement, event and end-of-file characters,
// and null stripping. DTR handshake keeps DTR raised; RTS toggle keeps RTS raised.
bool buildTermiosPlan(const TVaLineSettings& settings, TVaTermiosPlan& plan);

// Sets a speed that has no Bxxx constant on an open tty (termios2, BOTHER).
// Returns 0 or the errno of the failed call.
int setCustomTtySpeed(int fd, int speed);

// Hands a plan to an open tty: the termios block (after the bytes in the driver have
// left, when `drain`), a custom speed and the modem lines. A device without modem lines
// (a pseudo-terminal) sets `noModemLines`, and they are not asked of it again. Returns
// 0 or the errno of the failed call.
int applyTermiosPlan(int fd, const TVaTermiosPlan& plan, bool drain, std::atomic<bool>& noModemLines);
