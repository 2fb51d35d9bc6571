/*
 * Describes the local settings table file through one column list, which drives the file's
 * creation, the insert parameters, the layout check and the reads. Inserts and reads first check
 * that the file has every listed column with the kind of its values, then go to the file. The
 * queries read all rows into memory and work there: maxima of a column, one record date, and a
 * date range with an optional number. Failures come back as a DbStatus or DbOutcome carrying a
 * message for the operator.
 */
#include "records/setting_table.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// The signed 16-bit range that QueryInsert accepts for SmallInt columns.
constexpr int SmallIntMin = -32768;
constexpr int SmallIntMax = 32767;

// Widths hold every value the program writes: the meter number (0..131071) and the
// 32-bit operating counter in ten digits, readings (up to about 1.07e6 kWh with three
// decimals) with room for typed values, 16-bit integers with their sign.
const std::vector<SettingColumn> Columns = {
    {"c_number", SettingColumnType::Float, 10, 0},
    {"version", SettingColumnType::Text, 7, 0},  // up to "165.165": two BCD bytes
    {"turn_on", SettingColumnType::Float, 10, 0},
    {"status", SettingColumnType::Float, 3, 0},
    {"c_date", SettingColumnType::Date, 8, 0},
    {"c_time", SettingColumnType::Text, 8, 0},
    {"summer", SettingColumnType::Boolean, 1, 0},
    {"correct", SettingColumnType::SmallInt, 6, 0},
    {"pass", SettingColumnType::Text, 6, 0},
    {"t_1_1", SettingColumnType::Float, 18, 5},
    {"t_1_c", SettingColumnType::Float, 18, 5},
    {"t_2_1", SettingColumnType::Float, 18, 5},
    {"t_2_c", SettingColumnType::Float, 18, 5},
    {"t_3_1", SettingColumnType::Float, 18, 5},
    {"t_3_c", SettingColumnType::Float, 18, 5},
    {"zone_0", SettingColumnType::SmallInt, 6, 0},
    {"time_0", SettingColumnType::Text, 5, 0},
    {"zone_1", SettingColumnType::SmallInt, 6, 0},
    {"time_1", SettingColumnType::Text, 5, 0},
    {"zone_2", SettingColumnType::SmallInt, 6, 0},
    {"time_2", SettingColumnType::Text, 5, 0},
    {"zone_3", SettingColumnType::SmallInt, 6, 0},
    {"time_3", SettingColumnType::Text, 5, 0},
    {"zone_4", SettingColumnType::SmallInt, 6, 0},
    {"time_4", SettingColumnType::Text, 5, 0},
    {"zone_5", SettingColumnType::SmallInt, 6, 0},
    {"time_5", SettingColumnType::Text, 5, 0},
    {"report", SettingColumnType::Boolean, 1, 0},
    {"date_rec", SettingColumnType::Date, 8, 0},
    {"time_rec", SettingColumnType::Text, 5, 0},
    {"ncorrect", SettingColumnType::SmallInt, 6, 0},
    {"indicator", SettingColumnType::SmallInt, 6, 0},
    {"account_d", SettingColumnType::SmallInt, 6, 0},
    {"account_h", SettingColumnType::SmallInt, 6, 0},
};

// Float and SmallInt both become numeric file fields. The return after the switch covers a value
// outside the enum.
DbfKind fileKind(SettingColumnType type)
{
    switch (type) {
    case SettingColumnType::Float:
    case SettingColumnType::SmallInt: return DbfKind::Number;
    case SettingColumnType::Text: return DbfKind::Text;
    case SettingColumnType::Date: return DbfKind::Date;
    case SettingColumnType::Boolean: return DbfKind::Logical;
    }
    return DbfKind::Text;
}

// The letter is used only in the layout-mismatch message.
char nativeTypeLetter(DbfKind kind)
{
    switch (kind) {
    case DbfKind::Number: return 'N';
    case DbfKind::Date: return 'D';
    case DbfKind::Logical: return 'L';
    case DbfKind::Text: break;
    }
    return 'C';
}

// SmallInt falls to the default and is declared as Float. QueryInsert rounds it to an integer when
// it stores it.
DbType paramType(SettingColumnType type)
{
    switch (type) {
    case SettingColumnType::Text: return DbType::Text;
    case SettingColumnType::Date: return DbType::Date;
    case SettingColumnType::Boolean: return DbType::Boolean;
    default: return DbType::Float;
    }
}

} // namespace

const std::vector<SettingColumn>& settingColumns()
{
    return Columns;
}

DbParams settingInsertParams()
{
    DbParams params;
    // report is left out because QueryInsert always writes false for it, so callers have nothing
    // to fill.
    for (const SettingColumn& column : Columns)
        if (QLatin1String(column.name) != QLatin1String("report"))
            params.declare(QString::fromLatin1(column.name), paramType(column.type));
    return params;
}

SettingTable SettingTable::inDirectory(const QString& directory)
{
    // FileName is joined onto the directory with QDir's separator.
    return SettingTable(QDir(directory).filePath(QString::fromLatin1(FileName)));
}

DbOutcome<bool> SettingTable::createIfMissing() const
{
    std::vector<DbfColumn> columns;
    // Column names are upper-cased in the file. checkLayout compares them case-insensitively, so
    // files with either case pass.
    for (const SettingColumn& column : Columns)
        columns.push_back({QString::fromLatin1(column.name).toUpper(), fileKind(column.type), column.width, column.decimals});
    return file_.createIfMissing(columns);
}

DbStatus SettingTable::QueryInsert(const DbParams& row) const
{
    QHash<QString, QVariant> values;
    for (const SettingColumn& column : Columns) {
        const QString name = QString::fromLatin1(column.name);
        if (name == QLatin1String("report")) {
            // report is stored as false whatever the row holds.
            values.insert(name, false);
            continue;
        }
        const DbParam* param = row.find(name);
        // A parameter that is missing and one that is NULL are treated alike: both store NULL.
        if (!param || param->isNull()) {
            // Named all the same: a table without this column is refused even when the
            // row leaves it empty, as the statements that read the table refuse it.
            values.insert(name, QVariant());
            continue;
        }
        // Example: 32767.4 rounds to 32767 and is stored; 32767.5 rounds to 32768 and fails. NaN
        // or an infinity fails before rounding.
        if (column.type == SettingColumnType::SmallInt) {
            const double number = param->value.toDouble();
            if (!std::isfinite(number) || std::round(number) < SmallIntMin || std::round(number) > SmallIntMax)
                return DbStatus::failure(QStringLiteral("Значение %1 вне допустимого диапазона поля %2")
                                             .arg(QString::number(number), name.toUpper()));
            // lround gives the same rounded value that was just range-checked, now as an int.
            values.insert(name, int(std::lround(number)));
        } else {
            values.insert(name, param->value);
        }
    }
    // The layout is checked only after all values are built, so a range error is reported first.
    // Either failure returns before anything is appended.
    if (DbStatus checked = checkLayout(); !checked.ok())
        return checked;
    return file_.append(values);
}

DbStatus SettingTable::checkLayout() const
{
    // An error from reading the file's layout is passed on unchanged.
    DbOutcome<DbfLayout> layout = file_.layout();
    if (!layout.ok())
        return layout.status();
    const QString table = QFileInfo(path()).fileName();
    // Only the first missing or mistyped column is reported. Extra columns in the file are
    // allowed.
    for (const SettingColumn& column : Columns) {
        const QString name = QString::fromLatin1(column.name).toUpper();
        const auto found = std::find_if(layout->columns.begin(), layout->columns.end(),
                                        [&](const DbfColumn& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == layout->columns.end())
            return DbStatus::failure(QStringLiteral("В таблице %1 нет поля %2").arg(table, name));
        // A number compared as text would put "99" after "104": every column must be
        // of the kind its values are.
        if (found->kind != fileKind(column.type))
            return DbStatus::failure(QStringLiteral("В таблице %1 поле %2 имеет тип %3, нужен тип %4")
                                         .arg(table, name, QString(QLatin1Char(nativeTypeLetter(found->kind))),
                                              QString(QLatin1Char(nativeTypeLetter(fileKind(column.type))))));
    }
    return DbStatus::success();
}

DbOutcome<DbRows> SettingTable::readChecked() const
{
    if (DbStatus checked = checkLayout(); !checked.ok())
        return checked;
    return file_.readAll();
}

DbOutcome<DbRows> SettingTable::maxOf(const char* column) const
{
    // Every read goes through the layout check, so the column looked up below exists.
    DbOutcome<DbRows> rows = readChecked();
    if (!rows.ok())
        return rows;
    const int index = rows->columnIndex(QString::fromLatin1(column));
    QVariant best;
    for (int i = 0; i < rows->recordCount(); ++i) {
        const QVariant value = rows->row(i).at(index);
        if (value.isNull())
            continue;  // MAX skips NULL
        // Example: 7, NULL, 12 gives 12. An empty table or an all-NULL column leaves best null, so
        // the single row holds NULL, as SQL MAX would.
        if (best.isNull() || QVariant::compare(value, best) == QPartialOrdering::Greater)
            best = value;
    }
    // One column named max with one row: the shape of a SELECT MAX result.
    DbRows result(QStringList{QStringLiteral("max")});
    result.append(QVariantList{best});
    return result;
}

DbOutcome<DbRows> SettingTable::QueryMax() const
{
    return maxOf("c_number");
}

DbOutcome<DbRows> SettingTable::QueryMaxDate() const
{
    return maxOf("date_rec");
}

DbOutcome<DbRows> SettingTable::QuerySelect(const QDate& dateRec) const
{
    DbOutcome<DbRows> rows = readChecked();
    if (!rows.ok())
        return rows;
    const int index = rows->columnIndex(QStringLiteral("date_rec"));
    DbRows result(rows->columns());
    for (int i = 0; i < rows->recordCount(); ++i) {
        const QVariant value = rows->row(i).at(index);
        // Matched by date alone. Rows without date_rec are never selected.
        if (!value.isNull() && value.toDate() == dateRec)
            result.append(rows->row(i));
    }
    return result;
}

DbOutcome<DbRows> SettingTable::selectFiltered(const SettingFilter& filter) const
{
    DbOutcome<DbRows> rows = readChecked();
    if (!rows.ok())
        return rows;
    const int dateIndex = rows->columnIndex(QStringLiteral("date_rec"));
    const int numberIndex = rows->columnIndex(QStringLiteral("c_number"));
    DbRows result(rows->columns());
    for (int i = 0; i < rows->recordCount(); ++i) {
        const QVariantList& row = rows->row(i);
        const QVariant date = row.at(dateIndex);
        // Both from and to are inclusive, and rows without a date are left out.
        if (date.isNull() || date.toDate() < filter.from || date.toDate() > filter.to)
            continue;
        // A number of 0 or below means no number filter. Otherwise c_number is compared as a
        // double, and a row without a number is left out.
        if (filter.number > 0 && (row.at(numberIndex).isNull() || row.at(numberIndex).toDouble() != double(filter.number)))
            continue;
        result.append(row);
    }
    return result;
}
