#pragma once
// The local table Setting ("Setting.DBF" in the working directory): its record layout
// and the statements the local settings log runs on it. The table is a dBase file, so
// each statement is a function on the table; columns are found by name, so a file from
// another installation with the same columns in another order works as it is.
#include "records/db_outcome.h"
#include "records/db_params.h"
#include "records/db_rows.h"
#include "records/dbf_file.h"
#include <QDate>
#include <QString>
#include <vector>

enum class SettingColumnType { Float, SmallInt, Text, Date, Boolean };

struct SettingColumn {
    const char* name;
    SettingColumnType type;
    int width;     // of the column in a table this program creates
    int decimals;
};

// Every column, in the order of the insert.
const std::vector<SettingColumn>& settingColumns();

// The parameters of QueryInsert, all NULL: every column except `report`, which the
// insert itself writes as false. Dates are dates, texts texts, `summer` Boolean, the
// rest floating-point numbers.
DbParams settingInsertParams();

// The browse filter: `date_rec` from `from` to `to`, both included, compared as dates;
// `number` 0 keeps every meter number.
struct SettingFilter {
    qint64 number = 0;
    QDate from;
    QDate to;
};

class SettingTable {
public:
    static constexpr const char* FileName = "Setting.DBF";
    explicit SettingTable(QString path) : file_(std::move(path)) {}
    // The table of a directory (the working directory at run time).
    static SettingTable inDirectory(const QString& directory);
    const QString& path() const { return file_.path(); }

    // Creates the table with the full layout when the file is missing; true when it did.
    DbOutcome<bool> createIfMissing() const;

    // Appends one row from QueryInsert's parameters (NULL ones stay NULL), with
    // `report` false. The row is on disk when this returns success.
    DbStatus QueryInsert(const DbParams& row) const;
    // SELECT MAX(c_number) FROM Setting: one row, one column, NULL on an empty table.
    DbOutcome<DbRows> QueryMax() const;
    // SELECT MAX(date_rec) FROM Setting: one row, one column, NULL on an empty table.
    DbOutcome<DbRows> QueryMaxDate() const;
    // SELECT * FROM Setting WHERE date_rec = :date_rec, in stored order.
    DbOutcome<DbRows> QuerySelect(const QDate& dateRec) const;
    // The rows of the browse view that pass the filter, in stored order.
    DbOutcome<DbRows> selectFiltered(const SettingFilter& filter) const;

private:
    // The table has every column of the layout, each of its kind; else why not.
    DbStatus checkLayout() const;
    DbOutcome<DbRows> readChecked() const;
    DbOutcome<DbRows> maxOf(const char* column) const;

    DbfFile file_;
};
