#pragma once
// The rows a select gave, read the way the record code relies on: a field by name or
// by position as integer, number, text or date-time, and a NULL test. A NULL field,
// like any field of a missing row, reads as 0, 0, empty text and no date-time.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <vector>

class DbField {
public:
    DbField() = default;
    explicit DbField(QVariant value) : value_(std::move(value)) {}

    bool isNull() const;
    qint64 asInteger() const;   // numbers rounded to the nearest integer
    double asFloat() const;
    QString asText() const;     // whole numbers without a decimal part
    QDateTime asDateTime() const;  // invalid for NULL ("0, no time")
    QDate asDate() const;
    QTime asTime() const;
    bool asBoolean() const;
    const QVariant& value() const { return value_; }

private:
    QVariant value_;
};

class DbRows {
public:
    DbRows() = default;
    explicit DbRows(QStringList columns) : columns_(std::move(columns)) {}

    void append(QVariantList row) { rows_.push_back(std::move(row)); }

    int recordCount() const { return int(rows_.size()); }
    const QStringList& columns() const { return columns_; }
    // Case-insensitive; -1 when there is no such column.
    int columnIndex(const QString& name) const;
    DbField field(int row, const QString& name) const;
    DbField field(int row, int column) const;
    // The first row, as one-row and one-column results are read.
    DbField first(const QString& name) const { return field(0, name); }
    DbField first(int column) const { return field(0, column); }
    const QVariantList& row(int index) const { return rows_.at(std::size_t(index)); }

private:
    QStringList columns_;
    std::vector<QVariantList> rows_;
};
