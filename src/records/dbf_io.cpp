#include "records/dbf_io.h"
#include <QDebug>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The hooks carry no context pointer, so the address of the DbfIo travels in the file
// name: "dbfio-<hex address>.dbf". shapelib also tries ".DBF" and a ".cpg" code page
// file beside the table; those names open nothing.
constexpr char Prefix[] = "dbfio-";
constexpr char Extension[] = ".dbf";

DbfIo* ioOf(SAFile file)
{
    return reinterpret_cast<DbfIo*>(file);
}

SAFile ioOpen(const char* filename, const char* access)
{
    const std::size_t length = std::strlen(filename);
    const std::size_t prefix = sizeof(Prefix) - 1;
    const std::size_t extension = sizeof(Extension) - 1;
    if (length <= prefix + extension || std::strncmp(filename, Prefix, prefix) != 0
        || std::strcmp(filename + length - extension, Extension) != 0)
        return nullptr;
    const std::string digits(filename + prefix, length - prefix - extension);
    char* end = nullptr;
    const std::uintptr_t address = std::strtoull(digits.c_str(), &end, 16);
    if (end == digits.c_str() || *end != '\0' || address == 0)
        return nullptr;
    DbfIo* io = reinterpret_cast<DbfIo*>(address);
    io->position = 0;
    if (access[0] == 'w' && io->truncateOnCreate && ftruncate(io->fd, 0) != 0 && io->error == 0)
        io->error = errno;
    return reinterpret_cast<SAFile>(io);
}

SAOffset ioRead(void* buffer, SAOffset size, SAOffset count, SAFile file)
{
    DbfIo* io = ioOf(file);
    const std::size_t wanted = std::size_t(size) * std::size_t(count);
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t n = pread(io->fd, static_cast<char*>(buffer) + done, wanted - done, io->position + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (io->error == 0)
                io->error = errno;
            break;
        }
        if (n == 0)
            break;  // end of file: a short read, which the library reports itself
        done += std::size_t(n);
    }
    io->position += done;
    return size == 0 ? 0 : SAOffset(done / size);
}

SAOffset ioWrite(void* buffer, SAOffset size, SAOffset count, SAFile file)
{
    DbfIo* io = ioOf(file);
    const std::size_t wanted = std::size_t(size) * std::size_t(count);
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t n = pwrite(io->fd, static_cast<const char*>(buffer) + done, wanted - done, io->position + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (io->error == 0)
                io->error = errno;
            break;
        }
        done += std::size_t(n);
    }
    io->position += done;
    return size == 0 ? 0 : SAOffset(done / size);
}

SAOffset ioSeek(SAFile file, SAOffset offset, int whence)
{
    DbfIo* io = ioOf(file);
    long long base = 0;
    if (whence == SEEK_CUR) {
        base = io->position;
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (fstat(io->fd, &st) != 0) {
            if (io->error == 0)
                io->error = errno;
            return SAOffset(-1);
        }
        base = st.st_size;
    }
    const long long target = base + static_cast<long long>(static_cast<long>(offset));
    if (target < 0) {
        if (io->error == 0)
            io->error = EINVAL;
        return SAOffset(-1);
    }
    io->position = target;
    return 0;
}

SAOffset ioTell(SAFile file)
{
    return SAOffset(ioOf(file)->position);
}

int ioFlush(SAFile)
{
    return 0;  // every write goes straight to the descriptor; the caller fsyncs
}

int ioClose(SAFile)
{
    return 0;  // the descriptor belongs to the caller
}

int ioRemove(const char*)
{
    return -1;  // the table code never lets the library delete a file
}

void ioError(const char* message)
{
    qDebug("shapelib: %s", message);
}

double ioAtof(const char* text)
{
    // Locale-independent: a Russian LC_NUMERIC must not change what a number reads as.
    return QByteArray(text).trimmed().toDouble();
}

SAHooks makeHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = ioOpen;
    hooks.FRead = ioRead;
    hooks.FWrite = ioWrite;
    hooks.FSeek = ioSeek;
    hooks.FTell = ioTell;
    hooks.FFlush = ioFlush;
    hooks.FClose = ioClose;
    hooks.Remove = ioRemove;
    hooks.Error = ioError;
    hooks.Atof = ioAtof;
    return hooks;
}

} // namespace

const SAHooks& dbfIoHooks()
{
    static const SAHooks hooks = makeHooks();
    return hooks;
}

QByteArray dbfIoName(const DbfIo& io)
{
    return QByteArray(Prefix) + QByteArray::number(quint64(reinterpret_cast<std::uintptr_t>(&io)), 16)
        + QByteArray(Extension);
}
