#pragma once
// A dBase III table file read and appended through shapelib. Each operation opens
// the file, takes an flock (shared to read, exclusive to append), checks the header
// against the file's size, does its work and closes again; nothing stays open.
//
// Safety rules of the append: it never writes inside an existing row, it refuses a
// file that is read-only, locked, or damaged (bad header, rows cut off, data past the
// last counted row), it is on disk (fsync) before it reports success, and a failed
// append puts the header and the length back as they were.
#include "records/db_outcome.h"
#include "records/db_rows.h"
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

enum class DbfKind { Text, Number, Date, Logical };  // C, N (or F), D, L

struct DbfColumn {
    QString name;
    DbfKind kind = DbfKind::Text;
    int width = 1;
    int decimals = 0;
};

// What a check of the header against the file found.
struct DbfLayout {
    std::vector<DbfColumn> columns;
    int declaredRows = 0;   // the header's row count
    int completeRows = 0;   // rows wholly present in the file
    int headerLength = 0;
    int recordLength = 0;
    long long fileSize = 0;
    // Empty when the file is sound; else why nothing may be appended to it.
    QString damage;
};

class DbfFile {
public:
    explicit DbfFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }
    bool exists() const;

    // Creates the file with these columns (code page 1251) unless a file of that name
    // exists; the new file appears whole or not at all. True when it was created.
    DbOutcome<bool> createIfMissing(const std::vector<DbfColumn>& columns) const;

    DbOutcome<DbfLayout> layout() const;

    // The rows not marked deleted, in stored order, under the column names in lower
    // case: Text as QString, Number as double, Date as QDate, Logical as bool, NULL as
    // a null QVariant. Of a file cut short, the rows wholly present.
    DbOutcome<DbRows> readAll() const;

    // Appends one row. Values by column name (any case): QString, a number, QDate or
    // bool; a null QVariant or a column not given is written as the dBase NULL filler.
    DbStatus append(const QHash<QString, QVariant>& values) const;

private:
    QString path_;
};

// Text in the table's code page (1251); false when a character has no code there.
bool dbfEncodeText(const QString& text, QByteArray& bytes);
QString dbfDecodeText(const QByteArray& bytes);
