#pragma once
// The named, typed parameters of a statement (":name" in its text). Every parameter
// starts NULL, and clear() makes them all NULL again before an insert is filled, so a
// column the operation does not touch stays NULL.
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

enum class DbType { Integer, Float, Text, Date, DateTime, Time, Boolean };

// The QVariant type a parameter of this type carries (a NULL is a null of that type).
QMetaType dbMetaType(DbType type);

struct DbParam {
    QString name;
    DbType type;
    QVariant value;  // null QVariant of the parameter's type = NULL
    bool isNull() const { return value.isNull(); }
};

class DbParams {
public:
    DbParams() = default;
    DbParams(std::initializer_list<std::pair<const char*, DbType>> declared);

    void declare(const QString& name, DbType type);
    // Every parameter NULL.
    void clear();
    // Sets a parameter, converted to its declared type; a null QVariant sets NULL.
    // False (and nothing changed) for an undeclared name or a value of another kind.
    bool set(const QString& name, const QVariant& value);
    void setNull(const QString& name) { set(name, QVariant()); }

    const DbParam* find(const QString& name) const;
    bool isNull(const QString& name) const;
    QVariant value(const QString& name) const;
    const std::vector<DbParam>& all() const { return params_; }
    int size() const { return int(params_.size()); }

private:
    DbParam* findMutable(const QString& name);
    std::vector<DbParam> params_;
};
