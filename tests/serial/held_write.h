#pragma once
// Holds whoever writes to one descriptor for a while once the bytes are out, as if its
// thread had been preempted the moment its write returned: what it does next comes
// that much later, made certain rather than left to the scheduler. Every write() of
// the test program passes through here; the others go straight on.
#include <QString>

class HeldWrites {
public:
    // The descriptor this process has open on `path` is held `ms` after each write.
    HeldWrites(const QString& path, int ms);
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    bool armed() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
