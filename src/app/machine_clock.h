#pragma once
// Setting the machine's clock (needs the CAP_SYS_TIME capability, which the program
// usually lacks). Only the program entry hands this to the window: tests never set the
// machine's clock.
#include <QDateTime>

// Sets the system clock to `local` (a local date and time); false when the system
// refuses.
bool setMachineClock(const QDateTime& local);
