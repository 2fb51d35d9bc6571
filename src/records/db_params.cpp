/*
 * Keeps a statement's named, typed parameters in declaration order, each starting as a null
 * QVariant of its type. Values set on a parameter are converted to that type.
 */
#include "records/db_params.h"
#include <QDate>
#include <QDateTime>
#include <QTime>

QMetaType dbMetaType(DbType type)
{
    switch (type) {
    case DbType::Integer: return QMetaType::fromType<qlonglong>();
    case DbType::Float: return QMetaType::fromType<double>();
    case DbType::Text: return QMetaType::fromType<QString>();
    case DbType::Date: return QMetaType::fromType<QDate>();
    case DbType::DateTime: return QMetaType::fromType<QDateTime>();
    case DbType::Time: return QMetaType::fromType<QTime>();
    case DbType::Boolean: return QMetaType::fromType<bool>();
    }
    return QMetaType();
}

// Declares the pairs in order; a repeated name keeps its first position and takes the last type.
DbParams::DbParams(std::initializer_list<std::pair<const char*, DbType>> declared)
{
    for (const auto& [name, type] : declared)
        declare(QString::fromLatin1(name), type);
}

void DbParams::declare(const QString& name, DbType type)
{
    // Redeclaring a name changes its type and resets it to NULL instead of adding a second entry.
    if (DbParam* existing = findMutable(name)) {
        existing->type = type;
        existing->value = QVariant(dbMetaType(type));
        return;
    }
    params_.push_back({name, type, QVariant(dbMetaType(type))});
}

void DbParams::clear()
{
    for (DbParam& param : params_)
        param.value = QVariant(dbMetaType(param.type));
}

bool DbParams::set(const QString& name, const QVariant& value)
{
    DbParam* param = findMutable(name);
    if (!param)
        return false;
    if (value.isNull()) {
        param->value = QVariant(dbMetaType(param->type));
        return true;
    }
    // The conversion works on this copy, so a failed conversion leaves the parameter's previous
    // value in place.
    QVariant converted = value;
    // A text that is not a number must not turn silently into 0.
    if ((param->type == DbType::Integer || param->type == DbType::Float)
        && value.metaType() == QMetaType::fromType<QString>()) {
        bool ok = false;
        value.toString().toDouble(&ok);
        if (!ok)
            return false;
    }
    if (!converted.convert(dbMetaType(param->type)))
        return false;
    param->value = converted;
    return true;
}

const DbParam* DbParams::find(const QString& name) const
{
    // Names match case-insensitively, so ":Number" and ":number" are one parameter, and the first
    // match wins.
    for (const DbParam& param : params_)
        if (param.name.compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

DbParam* DbParams::findMutable(const QString& name)
{
    return const_cast<DbParam*>(static_cast<const DbParams*>(this)->find(name));
}

bool DbParams::isNull(const QString& name) const
{
    const DbParam* param = find(name);
    // An undeclared name also reads as NULL.
    return !param || param->isNull();
}

QVariant DbParams::value(const QString& name) const
{
    const DbParam* param = find(name);
    return param ? param->value : QVariant();
}
