#pragma once
// Setting the machine's clock, and whether the program may. The time comes from the
// production database's server, and the server from the configuration file: whoever
// can write that file chooses the time the clock would be set to. So the clock is set
// only when no one but root can have chosen the server; otherwise the program keeps
// the server's offset for itself and the machine's clock is kept by its time service.
// Only the program entry hands the real setter to the window: tests never set the
// machine's clock.
#include <QDateTime>
#include <QString>
#include <sys/types.h>
#include <vector>

// Sets the system clock to `local` (a local date and time); false when the system
// refuses.
bool setMachineClock(const QDateTime& local);

// Who may have written a file or a directory.
struct PathOwner {
    uid_t owner = 0;
    mode_t mode = 0;
};

// True when only root can have chosen what the configuration says: the program runs
// as root (really: not a capability or a set-user-id bit lent to another user's
// process), and the configuration file (first in `path`) and every directory above it
// (the rest, up to "/") belong to root and are writable by no group and no other user.
bool onlyRootChoosesTheServer(uid_t realUser, uid_t effectiveUser, const std::vector<PathOwner>& path);

// The same for a configuration file on this machine, its links resolved; false when
// it or a directory above it cannot be examined.
bool onlyRootChoosesTheServer(const QString& configFile);
