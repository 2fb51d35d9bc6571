#pragma once
// shapelib's file hooks over a descriptor the caller has already opened, locked and
// checked, so the library works on exactly that file, and every read or write error
// is kept with its errno instead of being lost inside the library.
#include <shapefil.h>
#include <QByteArray>
#include <QString>

struct DbfIo {
    int fd = -1;
    long long position = 0;
    int error = 0;  // errno of the first failed read, write or seek
    bool truncateOnCreate = false;
};

// Hooks that reach DbfIo objects through the file name handed to DBFOpenLL/DBFCreateLL.
const SAHooks& dbfIoHooks();
// The name under which `io` is handed to shapelib.
QByteArray dbfIoName(const DbfIo& io);
