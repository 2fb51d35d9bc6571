/*
 * Implements the dBase table operations declared for DbfFile, each on a freshly opened descriptor
 * that is closed before returning. openLocked opens the path without following links or blocking,
 * insists on a regular file and takes an flock. readLayout then checks the header against the
 * file's size. The same descriptor is handed to shapelib through a DbfIo, so the library reads and
 * writes only the locked file. readAll decodes raw record bytes by column kind. append formats
 * every value first, saves the header prefix and the trailing bytes, writes, fsyncs and re-reads
 * the header, restoring the saved bytes on any failure.
 */
#include "records/dbf_file.h"
#include "records/dbf_io.h"
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <cerrno>
#include <climits>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed part of the header before the 32-byte field descriptors; the 0x0D byte ends the descriptor
// list.
constexpr int HeaderPrefix = 32;
constexpr int FieldDescriptorSize = 32;
constexpr char FieldListEnd = 0x0D;
constexpr int LockAttempts = 20;  // 20 x 25 ms: a writer holds the lock for milliseconds
constexpr int LockPauseMs = 25;

// The table's file name: the working directory is the program's own, so the name says
// which file is meant.
QString tableName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// User-facing text for a failed system call: the table's name, strerror's text in the local
// encoding, and the errno number.
QString systemMessage(const QString& path, int error)
{
    return QStringLiteral("Таблица %1 недоступна: %2 (ошибка %3)")
        .arg(tableName(path), QString::fromLocal8Bit(std::strerror(error)))
        .arg(error);
}

// Used for a directory, a pipe or a device found under the table's name.
QString notRegularFile(const QString& path)
{
    return QStringLiteral("%1 не является файлом таблицы (это каталог, канал или устройство). "
                          "Уберите его из рабочего каталога программы.")
        .arg(tableName(path));
}

// The descriptor of one operation; closing it also drops its flock.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(-1); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes any descriptor already held before taking the new one, so handing a descriptor over
    // passes ownership and the destructor closes it on every return path.
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Expects out to be empty; on success out holds a descriptor that is locked shared for reading or
// exclusive for appending.
DbStatus openLocked(const QString& path, bool forAppend, FileDescriptor& out)
{
    const QByteArray name = QFile::encodeName(path);
    // Without blocking: a FIFO or a device under the table's name would otherwise hold
    // the open until something writes to it. Not through a link: in a shared directory
    // it could lead the program's rows into another user's file.
    const int fd = ::open(name.constData(), (forAppend ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ELOOP)
            return DbStatus::failure(QStringLiteral("Таблица %1 — символическая ссылка, а программа открывает таблицу "
                                                    "только как файл. Положите на место ссылки сам файл таблицы")
                                         .arg(tableName(path)));
        if (errno == ENOENT)
            return DbStatus::failure(QStringLiteral("Таблица %1 не найдена").arg(tableName(path)));
        // Only a write open of a directory fails here; a read-only open succeeds and is caught by
        // the S_ISREG test below.
        if (errno == EISDIR)
            return DbStatus::failure(notRegularFile(path));
        return DbStatus::failure(systemMessage(path, errno));
    }
    // Handed to out before any further check, so each failure below still closes the descriptor,
    // and drops any lock, when the caller's FileDescriptor goes away.
    out.reset(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return DbStatus::failure(systemMessage(path, errno));
    if (!S_ISREG(st.st_mode))
        return DbStatus::failure(notRegularFile(path));
    // The file's own read-only mark counts even for a user (root) whom the permission
    // bits would not stop.
    if (forAppend && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return DbStatus::failure(QStringLiteral("Таблица %1 доступна только для чтения").arg(tableName(path)));
    // EINTR is retried like a busy lock; the last attempt returns without sleeping, so a held lock
    // is given up after 19 pauses, about 475 ms.
    for (int attempt = 0;; ++attempt) {
        if (flock(fd, (forAppend ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return DbStatus::success();
        if (errno != EWOULDBLOCK && errno != EINTR)
            return DbStatus::failure(systemMessage(path, errno));
        if (attempt + 1 >= LockAttempts)
            return DbStatus::failure(QStringLiteral("Таблица %1 занята другой программой").arg(tableName(path)));
        QThread::msleep(LockPauseMs);
    }
}

// Little-endian: the byte at the highest index is shifted in first, e.g. {0x10, 0x02} with count 2
// gives 0x0210, 528.
unsigned readLe(const unsigned char* bytes, int count)
{
    unsigned value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// pread leaves the descriptor's file position alone; short reads are continued, and false means an
// error or end of file before size bytes.
bool readExactly(int fd, long long offset, char* buffer, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, buffer + done, std::size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

// On success the layout is returned even when damage is set; only append refuses a damaged file,
// while readAll reads its complete rows.
DbOutcome<DbfLayout> readLayout(int fd, const QString& path)
{
    const auto bad = [&](const QString& why) {
        return DbStatus::failure(QStringLiteral("Таблица %1 повреждена: неверный заголовок (%2)").arg(tableName(path), why));
    };
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return DbStatus::failure(systemMessage(path, errno));
    DbfLayout layout;
    layout.fileSize = st.st_size;

    unsigned char prefix[HeaderPrefix];
    if (layout.fileSize < HeaderPrefix || !readExactly(fd, 0, reinterpret_cast<char*>(prefix), HeaderPrefix))
        return bad(QStringLiteral("файл слишком короткий"));
    // Header bytes 4-7 hold the row count, 8-9 the header length, 10-11 the record length.
    const unsigned declared = readLe(prefix + 4, 4);
    layout.headerLength = int(readLe(prefix + 8, 2));
    layout.recordLength = int(readLe(prefix + 10, 2));
    // 65 bytes at least: the prefix, one field descriptor and the end byte.
    if (layout.headerLength < HeaderPrefix + FieldDescriptorSize + 1 || layout.headerLength > layout.fileSize)
        return bad(QStringLiteral("длина заголовка %1").arg(layout.headerLength));

    QByteArray header(layout.headerLength, '\0');
    if (!readExactly(fd, 0, header.data(), layout.headerLength))
        return bad(QStringLiteral("список полей не читается"));
    int offset = HeaderPrefix;
    int width = 1;  // the deletion flag
    bool ended = false;
    while (offset < layout.headerLength) {
        if (header.at(offset) == FieldListEnd) {
            ended = true;
            break;
        }
        // A descriptor that would run past the header ends the loop without the end byte, which is
        // reported below as a missing list end.
        if (offset + FieldDescriptorSize > layout.headerLength)
            break;
        const auto* d = reinterpret_cast<const unsigned char*>(header.constData() + offset);
        DbfColumn column;
        // The name is at most 11 bytes and stops at the first NUL.
        column.name = QString::fromLatin1(reinterpret_cast<const char*>(d), int(strnlen(reinterpret_cast<const char*>(d), 11)))
                          .trimmed();
        const char type = char(d[11]);
        // Only the kinds this program writes: a memo, binary or other column holds
        // something else than its bytes say (a memo pointer, for one), and writing text
        // into it would corrupt what other dBase readers find there.
        if (type != 'C' && type != 'N' && type != 'F' && type != 'D' && type != 'L')
            return DbStatus::failure(QStringLiteral("Таблица %1: поле %2 имеет тип %3, а программа работает только "
                                                    "с полями типов C, N, F, D и L")
                                         .arg(tableName(path), column.name,
                                              type >= 0x21 && type < 0x7F ? QString(QLatin1Char(type))
                                                                         : QStringLiteral("0x%1").arg(int(d[11]), 2, 16, QLatin1Char('0'))));
        if (type == 'N' || type == 'F') {
            column.kind = DbfKind::Number;
            // Numbers keep width and decimals in bytes 16 and 17; other kinds read both as one
            // 16-bit width, so a text field with 0x2C and 0x01 is 44 + 256 = 300 bytes wide.
            column.width = d[16];
            column.decimals = d[17];
        } else {
            column.kind = type == 'D' ? DbfKind::Date : type == 'L' ? DbfKind::Logical : DbfKind::Text;
            column.width = d[16] + 256 * d[17];
        }
        if (column.name.isEmpty() || column.width == 0)
            return bad(QStringLiteral("поле %1").arg(layout.columns.size() + 1));
        width += column.width;
        layout.columns.push_back(column);
        offset += FieldDescriptorSize;
    }
    if (!ended)
        return bad(QStringLiteral("нет конца списка полей"));
    if (layout.columns.empty())
        return bad(QStringLiteral("нет ни одного поля"));
    // The record is the flag byte plus every field, e.g. fields of 10 and 8 need a record length
    // of 19; since each width is at least 1, a passing check also means the division below is
    // never by zero.
    if (width != layout.recordLength)
        return bad(QStringLiteral("длина записи %1, сумма полей %2").arg(layout.recordLength).arg(width));
    // Keeps the count within int and leaves room for append's declaredRows + 1.
    if (declared > unsigned(INT_MAX - 1))
        return bad(QStringLiteral("число записей %1").arg(declared));

    layout.declaredRows = int(declared);
    const long long data = layout.fileSize - layout.headerLength;
    // Example: header 97, record 19, size 164, 5 declared rows: 67 data bytes hold 3 whole rows,
    // and 164 is below the expected 192, so damage is set.
    layout.completeRows = int(std::min<long long>(declared, data / layout.recordLength));
    const long long expected = layout.headerLength + (long long)declared * layout.recordLength;
    if (layout.fileSize < expected)
        layout.damage = QStringLiteral("Таблица %1 повреждена: в заголовке записей %2, в файле целых записей %3")
                            .arg(tableName(path)).arg(declared).arg(layout.completeRows);
    else if (layout.fileSize > expected + 1)  // one byte: the end-of-file mark
        layout.damage = QStringLiteral("Таблица %1 повреждена: за последней записью лишних байт: %2")
                            .arg(tableName(path)).arg(layout.fileSize - expected);
    return layout;
}

// Opens the locked file through shapelib and checks that the library sees the same table.
DBFHandle openWithLibrary(DbfIo& io, const DbfLayout& layout, bool forAppend, const QString& path, QString& error)
{
    SAHooks hooks = dbfIoHooks();
    // The name carries the address of io, so io must outlive the handle until DBFClose.
    DBFHandle handle = DBFOpenLL(dbfIoName(io).constData(), forAppend ? "rb+" : "rb", &hooks);
    if (!handle) {
        // io.error tells a failed read from a header the library rejected.
        error = io.error ? systemMessage(path, io.error)
                         : QStringLiteral("Таблица %1 повреждена: неверный заголовок (не читается как dBase)").arg(tableName(path));
        return nullptr;
    }
    // Both parsers must agree on the field count and the row count before either is used.
    if (DBFGetFieldCount(handle) != int(layout.columns.size()) || DBFGetRecordCount(handle) != layout.declaredRows) {
        DBFClose(handle);
        error = QStringLiteral("Таблица %1 повреждена: неверный заголовок (список полей)").arg(tableName(path));
        return nullptr;
    }
    return handle;
}

// Empty bytes, as passed for a NULL field, give a null QVariant of the column's type for every
// kind.
QVariant parseValue(const DbfColumn& column, QByteArray raw)
{
    switch (column.kind) {
    case DbfKind::Text: {
        while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0'))
            raw.chop(1);
        return raw.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(dbfDecodeText(raw));
    }
    case DbfKind::Number: {
        QByteArray text = raw.trimmed();
        // Leading asterisks are dropped, so "**12.5" reads as 12.5.
        while (text.startsWith('*'))
            text.remove(0, 1);
        // A comma decimal separator is accepted: "3,5" reads as 3.5.
        text.replace(',', '.');
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? QVariant(value) : QVariant(QMetaType::fromType<double>());
    }
    case DbfKind::Date: {
        const QDate date = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
    }
    case DbfKind::Logical: {
        const char c = raw.isEmpty() ? ' ' : raw.at(0);
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return true;
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return false;
        return QVariant(QMetaType::fromType<bool>());  // '?' or blank
    }
    }
    return QVariant();
}

// The bytes of one field, or an error naming the value and the column.
DbOutcome<QByteArray> formatValue(const DbfColumn& column, const QVariant& value)
{
    const auto misfit = [&](const QString& shown) {
        return DbStatus::failure(QStringLiteral("Значение %1 не подходит для поля %2").arg(shown, column.name));
    };
    switch (column.kind) {
    case DbfKind::Text: {
        // Anything that converts to QString is accepted; its text must round-trip through code
        // page 1251 and contain no NUL byte.
        if (value.metaType() != QMetaType::fromType<QString>() && !value.canConvert<QString>())
            return misfit(QStringLiteral("такого вида"));
        const QString text = value.toString();
        QByteArray bytes;
        if (!dbfEncodeText(text, bytes) || bytes.contains('\0'))
            return misfit(QLatin1Char('\'') + text + QLatin1Char('\''));
        // The limit is in encoded bytes, one per character in this code page.
        if (bytes.size() > column.width)
            return DbStatus::failure(QStringLiteral("Значение '%1' слишком длинное для поля %2 (не более %3 символов)")
                                         .arg(text, column.name).arg(column.width));
        return bytes;
    }
    case DbfKind::Number: {
        const int id = value.metaType().id();
        // Only numeric types pass; a string holding digits is refused.
        const bool numeric = id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong
            || id == QMetaType::ULongLong || id == QMetaType::Double || id == QMetaType::Float
            || id == QMetaType::Long || id == QMetaType::ULong || id == QMetaType::Short || id == QMetaType::UShort;
        if (!numeric)
            return misfit(QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return misfit(QString::number(number));
        // Example: -0.001 with 2 decimals gives "-0.00", whose zeros and point count 4 = size - 1,
        // so it becomes "0.00"; in an 8-wide field the result is "    0.00", right-aligned.
        QByteArray text = QByteArray::number(number, 'f', column.decimals);
        if (text.startsWith('-') && text.count('0') + text.count('.') == text.size() - 1)
            text.remove(0, 1);  // no "-0"
        if (text.size() > column.width)
            return misfit(QString::fromLatin1(text));
        return QByteArray(column.width - text.size(), ' ') + text;
    }
    case DbfKind::Date: {
        // A QDateTime contributes only its date part.
        const QDate date = value.metaType() == QMetaType::fromType<QDateTime>() ? value.toDateTime().date() : value.toDate();
        // The stored form yyyyMMdd needs a four-digit year and 8 bytes.
        if (!date.isValid() || date.year() < 1 || date.year() > 9999 || column.width < 8)
            return misfit(value.toString());
        return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    }
    case DbfKind::Logical:
        // Only a real bool is accepted; its text or an integer is refused.
        if (value.metaType() != QMetaType::fromType<bool>())
            return misfit(value.toString());
        return QByteArray(value.toBool() ? "T" : "F");
    }
    return misfit(value.toString());
}

// A Number column is always created as type N, whatever its decimals.
char nativeType(DbfKind kind)
{
    switch (kind) {
    case DbfKind::Text: return 'C';
    case DbfKind::Number: return 'N';
    case DbfKind::Date: return 'D';
    case DbfKind::Logical: return 'L';
    }
    return 'C';
}

void stampToday(DBFHandle handle)
{
    const QDate today = QDate::currentDate();
    // The header keeps the year as an offset from 1900.
    DBFSetLastModifiedDate(handle, today.year() - 1900, today.month(), today.day());
}

// Flushes the directory itself, so a name just added to it is on disk too.
bool syncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Puts the file back as it was before an append: its header prefix, its length and
// the bytes after the last row (the end-of-file mark).
void restoreFile(int fd, const QByteArray& header, long long size, const QByteArray& tail)
{
    // Order matters: the prefix brings back the old row count and date, truncation drops the new
    // row, and the tail goes back where the new row started; each step stops at the first failed
    // write.
    if (pwrite(fd, header.constData(), std::size_t(header.size()), 0) != header.size())
        return;
    if (ftruncate(fd, size) != 0)
        return;
    if (!tail.isEmpty() && pwrite(fd, tail.constData(), std::size_t(tail.size()), size - tail.size()) != tail.size())
        return;
    fsync(fd);
}

} // namespace

// The round trip catches characters the code page lacks: the encoder would replace them, so
// decoding gives different text and false results; false too when the codec is unavailable.
bool dbfEncodeText(const QString& text, QByteArray& bytes)
{
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid())
        return false;
    bytes = encoder(text);
    QStringDecoder decoder("windows-1251");
    return !encoder.hasError() && QString(decoder(bytes)) == text;
}

QString dbfDecodeText(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1251");
    // Latin-1 is used when the codec is unavailable, so every byte still yields a character.
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

// Tests only that the name exists, not that it is a table or a regular file.
bool DbfFile::exists() const
{
    return QFileInfo::exists(path_);
}

DbOutcome<DbfLayout> DbfFile::layout() const
{
    FileDescriptor fd;
    // Opened shared, like a read, so a running append cannot be seen half done.
    if (DbStatus opened = openLocked(path_, false, fd); !opened.ok())
        return opened;
    return readLayout(fd.get(), path_);
}

DbOutcome<DbRows> DbfFile::readAll() const
{
    FileDescriptor fd;
    if (DbStatus opened = openLocked(path_, false, fd); !opened.ok())
        return opened;
    DbOutcome<DbfLayout> layout = readLayout(fd.get(), path_);
    if (!layout.ok())
        return layout.status();

    DbfIo io;
    io.fd = fd.get();
    QString error;
    DBFHandle handle = openWithLibrary(io, layout.value(), false, path_, error);
    if (!handle)
        return DbStatus::failure(error);

    QStringList names;
    std::vector<int> offsets;
    // Field offsets start after the flag byte: widths 10 and 8 give offsets 1 and 11.
    int offset = 1;
    for (const DbfColumn& column : layout->columns) {
        names.append(column.name.toLower());
        offsets.push_back(offset);
        offset += column.width;
    }
    DbRows rows(names);
    // Only complete rows are read, so a row cut off at the end of the file is skipped.
    for (int row = 0; row < layout->completeRows; ++row) {
        const char* tuple = DBFReadTuple(handle, row);
        if (!tuple) {
            DBFClose(handle);
            return DbStatus::failure(io.error ? systemMessage(path_, io.error)
                                              : QStringLiteral("Таблица %1: запись %2 не читается").arg(tableName(path_)).arg(row + 1));
        }
        const QByteArray record(tuple, layout->recordLength);
        if (record.at(0) == '*')
            continue;  // deleted
        QVariantList values;
        values.reserve(int(layout->columns.size()));
        for (std::size_t i = 0; i < layout->columns.size(); ++i) {
            const DbfColumn& column = layout->columns[i];
            // The library's NULL test decides; such a field reads as a null value of its column's
            // type.
            if (DBFIsAttributeNULL(handle, row, int(i)))
                values.append(parseValue(column, QByteArray()));
            else
                values.append(parseValue(column, record.mid(offsets[i], column.width)));
        }
        rows.append(std::move(values));
    }
    DBFClose(handle);
    return rows;
}

DbStatus DbfFile::append(const QHash<QString, QVariant>& values) const
{
    FileDescriptor fd;
    if (DbStatus opened = openLocked(path_, true, fd); !opened.ok())
        return opened;
    DbOutcome<DbfLayout> layout = readLayout(fd.get(), path_);
    if (!layout.ok())
        return layout.status();
    if (!layout->damage.isEmpty())
        return DbStatus::failure(layout->damage);

    // Every value is checked and formatted before the file is touched.
    QHash<QString, QVariant> pending;
    // Keys are lower-cased so columns match in any case; keys differing only in case collapse to
    // one entry.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        pending.insert(it.key().toLower(), it.value());
    std::vector<std::optional<QByteArray>> fields;
    for (const DbfColumn& column : layout->columns) {
        // take removes each matched key, so whatever remains names no column; a missing key yields
        // an invalid QVariant, which is null.
        const QVariant value = pending.take(column.name.toLower());
        if (value.isNull()) {
            fields.emplace_back();
            continue;
        }
        DbOutcome<QByteArray> formatted = formatValue(column, value);
        if (!formatted.ok())
            return formatted.status();
        fields.emplace_back(formatted.value());
    }
    if (!pending.isEmpty())
        return DbStatus::failure(
            QStringLiteral("В таблице %1 нет поля %2").arg(tableName(path_), pending.keys().constFirst().toUpper()));

    // The file was found sound, so its size is dataEnd or one byte more, and the saved tail is
    // empty or the end-of-file mark.
    const long long dataEnd = layout->headerLength + (long long)layout->declaredRows * layout->recordLength;
    QByteArray savedHeader(HeaderPrefix, '\0');
    QByteArray savedTail(int(layout->fileSize - dataEnd), '\0');
    // A short read at end of file leaves errno unset, hence EIO.
    if (!readExactly(fd.get(), 0, savedHeader.data(), HeaderPrefix)
        || (!savedTail.isEmpty() && !readExactly(fd.get(), dataEnd, savedTail.data(), savedTail.size())))
        return DbStatus::failure(systemMessage(path_, errno ? errno : EIO));

    DbfIo io;
    io.fd = fd.get();
    QString error;
    DBFHandle handle = openWithLibrary(io, layout.value(), true, path_, error);
    if (!handle)
        return DbStatus::failure(error);
    // The new row goes right after the last counted row, never inside an existing one.
    const int row = layout->declaredRows;
    bool written = true;
    for (std::size_t i = 0; i < fields.size() && written; ++i) {
        if (fields[i])
            written = DBFWriteAttributeDirectly(handle, row, int(i), const_cast<char*>(fields[i]->constData()));
        else
            written = DBFWriteNULLAttribute(handle, row, int(i));
    }
    // The date is stamped even after a failed field; restoreFile puts the saved prefix, which
    // holds the date, back.
    stampToday(handle);
    DBFClose(handle);

    const auto fail = [&](const QString& message) {
        restoreFile(fd.get(), savedHeader, layout->fileSize, savedTail);
        return DbStatus::failure(message);
    };
    // Hook errors are checked after closing, since a failed write through the hooks may not fail
    // the library call.
    if (io.error)
        return fail(systemMessage(path_, io.error));
    if (!written)
        return fail(QStringLiteral("Таблица %1: запись не удалось сохранить").arg(tableName(path_)));
    if (fsync(fd.get()) != 0)
        return fail(systemMessage(path_, errno));
    // Re-reading from the file confirms the header counts exactly one more row and the size
    // matches it.
    DbOutcome<DbfLayout> after = readLayout(fd.get(), path_);
    if (!after.ok() || !after->damage.isEmpty() || after->declaredRows != row + 1)
        return fail(QStringLiteral("Таблица %1: запись не сохранилась").arg(tableName(path_)));
    return DbStatus::success();
}

DbOutcome<bool> DbfFile::createIfMissing(const std::vector<DbfColumn>& columns) const
{
    // An existing name is left untouched and reported as not created.
    if (exists())
        return false;
    const QFileInfo info(path_);
    const QString directory = info.absolutePath();
    QByteArray tempName;
    int fd = -1;
    // Up to 10 random names in the table's directory; a taken name tries another, any other error
    // stops at once.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(QDir(directory).filePath(
            QStringLiteral(".%1.%2.%3.tmp").arg(info.fileName()).arg(getpid()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        // No access for others (meter passwords are logged in it); the group may share
        // it. The umask still applies.
        fd = ::open(tempName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
        if (fd < 0 && errno != EEXIST)
            return DbStatus::failure(systemMessage(path_, errno));
    }
    if (fd < 0)
        return DbStatus::failure(systemMessage(path_, EEXIST));
    // Owns the descriptor from here, so every return closes it, while fail also removes the
    // temporary name.
    FileDescriptor owner(fd);
    const auto fail = [&](const QString& message) {
        ::unlink(tempName.constData());
        return DbStatus::failure(message);
    };

    DbfIo io;
    io.fd = fd;
    // Lets the hooks truncate the new file when the library opens it for writing.
    io.truncateOnCreate = true;
    SAHooks hooks = dbfIoHooks();
    DBFHandle handle = DBFCreateLL(dbfIoName(io).constData(), "LDID/201", &hooks);
    if (!handle)
        return fail(io.error ? systemMessage(path_, io.error)
                             : QStringLiteral("Таблицу %1 не удалось создать").arg(tableName(path_)));
    for (const DbfColumn& column : columns) {
        if (DBFAddNativeFieldType(handle, column.name.toLatin1().constData(), nativeType(column.kind), column.width,
                                  column.decimals) < 0) {
            DBFClose(handle);
            return fail(QStringLiteral("Таблица %1: поле %2 не удалось создать").arg(tableName(path_), column.name));
        }
    }
    stampToday(handle);
    DBFClose(handle);
    // Close only ends the handle; the file's descriptor stays open until owner goes away.
    if (io.error)
        return fail(systemMessage(path_, io.error));
    if (fsync(fd) != 0)
        return fail(systemMessage(path_, errno));

    // Appears whole under its name, and never replaces a file that came meanwhile.
    const QByteArray target = QFile::encodeName(path_);
    // EEXIST means another process created the table meanwhile; that file is kept and false
    // returned.
    if (renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        const int renameError = errno;
        if (renameError == EEXIST) {
            ::unlink(tempName.constData());
            return false;
        }
        // Refused as unsupported (some file systems, sandboxes): a link, which never
        // replaces a name either.
        if (renameError != EINVAL && renameError != ENOSYS && renameError != EPERM)
            return fail(systemMessage(path_, renameError));
        // link fails with EEXIST rather than replace a name; on success the temporary name is
        // removed and the table stays under its own.
        if (::link(tempName.constData(), target.constData()) != 0) {
            const int linkError = errno;
            ::unlink(tempName.constData());
            if (linkError == EEXIST)
                return false;
            return DbStatus::failure(systemMessage(path_, linkError));
        }
        ::unlink(tempName.constData());
    }
    // The table is already in place; the result of this flush is not used.
    syncDirectory(directory);
    return true;
}
