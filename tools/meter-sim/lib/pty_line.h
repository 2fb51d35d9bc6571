#pragma once
// The meter's end of a pseudo-terminal: the program opens the other end (the slave)
// as if it were a serial port.
#include <QString>

struct PtyEnd {
    int master = -1;  // non-blocking
    int heldSlave = -1;  // the meter's own hold on the slave; see openMeterPty
    QString slavePath;
};

// Opens a pseudo-terminal whose slave is raw, 8 data bits, 4800 baud, space parity.
// The meter keeps the slave open itself: the path stays usable whoever closes it, the
// master never sees an endless hang-up, and the meter can still act on the terminal
// after a client has locked it for exclusive use.
bool openMeterPty(PtyEnd& pty, QString* error);

// Points `link` at `target`. An existing symbolic link there is replaced; any other
// file is left alone and reported.
bool publishLink(const QString& link, const QString& target, QString* error);
// Removes `link` if it still points at `target`.
void withdrawLink(const QString& link, const QString& target);

// The address bit the sender is using now. On a pseudo-terminal the kernel drops
// PARENB whatever is asked but keeps CMSPAR and PARODD: both set is mark parity.
bool markParityInForce(int master);
// The line speed in force, in baud (0 when unknown).
int lineBaud(int master);

// After a client has closed the slave: lift an exclusive-open flag it left behind (a
// real port forgets it on close, a pseudo-terminal kept alive by its master does not)
// and discard answer bytes it never read, so the next opener starts clean.
void resetAfterClientClose(const PtyEnd& pty);

void closeMeterPty(PtyEnd& pty);
