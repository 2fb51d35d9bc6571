/*
 * Table model that shows DbRows through the column list from settingGridColumns. setRows maps each
 * listed column to an index in the rows once, and cellText and data read cells through that map.
 * The Sumer_correct column is read from the rows' "summer" field and formatted by
 * sumerCorrectText.
 */
#include "app/setting_grid_model.h"
#include "records/setting_browse.h"
#include <cmath>

namespace {

constexpr const char* SummerColumn = "Sumer_correct";

bool isComputed(const SettingGridColumn& column)
{
    // A column counts as computed by its field name alone.
    return QLatin1String(column.field) == QLatin1String(SummerColumn);
}

} // namespace

SettingGridModel::SettingGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Numbers as the workstation writes them, without thousands separators.
    locale_.setNumberOptions(QLocale::OmitGroupSeparator);
}

void SettingGridModel::setRows(DbRows rows)
{
    // Views are told of a full reset, because both the rows and the column map change.
    beginResetModel();
    rows_ = std::move(rows);
    sourceColumns_.clear();
    for (const SettingGridColumn& column : settingGridColumns()) {
        const QString field = isComputed(column) ? QStringLiteral("summer") : QString::fromLatin1(column.field);
        // cellText and data treat a negative index as a column with no value.
        sourceColumns_.push_back(rows_.columnIndex(field));
    }
    endResetModel();
}

int SettingGridModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a valid parent has no children.
    return parent.isValid() ? 0 : rows_.recordCount();
}

int SettingGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(settingGridColumns().size());
}

QString SettingGridModel::cellText(int row, int column) const
{
    // Cells outside the rows or the column map give empty text without reading rows_.
    if (row < 0 || row >= rows_.recordCount() || column < 0 || column >= int(sourceColumns_.size()))
        return QString();
    const int source = sourceColumns_[std::size_t(column)];
    if (source < 0)
        return QString();
    const DbField field = rows_.field(row, source);
    // The computed column is formatted before the null check, so sumerCorrectText receives null
    // fields too.
    if (isComputed(settingGridColumns()[std::size_t(column)]))
        return sumerCorrectText(field);
    if (field.isNull())
        return QString();
    const QVariant& value = field.value();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return locale_.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::Double: {
        const double number = value.toDouble();
        // A whole double under 1e15 in magnitude prints as an integer, so 42.0 shows as 42. The
        // bound keeps the qint64 conversion exact. Other values take the shortest text that reads
        // back exactly, for example 2.5.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return locale_.toString(qint64(number));
        return locale_.toString(number, 'f', QLocale::FloatingPointShortest);
    }
    default:
        // Other types show the field's text with surrounding blanks removed.
        return field.asText().trimmed();
    }
}

QVariant SettingGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int source = sourceColumns_[std::size_t(index.column())];
        const QVariant value = source < 0 ? QVariant() : rows_.field(index.row(), source).value();
        // Only double cells are right-aligned. Every other cell keeps the view's default
        // alignment.
        if (value.metaType().id() == QMetaType::Double)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant SettingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and every role other than display fall back to the base class.
    if (role != Qt::DisplayRole || orientation == Qt::Vertical)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= int(settingGridColumns().size()))
        return {};
    return QString::fromUtf8(settingGridColumns()[std::size_t(section)].title);
}
