/*
 * Reads values whose type differs between database drivers into the integer, float, text, date,
 * time or boolean a caller asks for, and looks fields up by row and column in a result set. Each
 * accessor gives 0, false, empty or invalid for NULL, and falls back to parsing text when the
 * value is not of the asked type.
 */
#include "records/db_rows.h"
#include <cmath>

namespace {

bool isNumber(const QVariant& value)
{
    // Bool is left out here because the accessors treat it separately.
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Date-times come back as QDateTime from typed drivers and as ISO text from SQLite.
QDateTime dateTimeFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Tries plain ISO first, then the same text with spaces turned into 'T', then a date alone at
    // midnight; anything else gives an invalid QDateTime.
    QDateTime value = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (value.isValid())
        return value;
    QString spaced = trimmed;
    spaced.replace(QLatin1Char(' '), QLatin1Char('T'));
    value = QDateTime::fromString(spaced, Qt::ISODateWithMs);
    if (value.isValid())
        return value;
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace

bool DbField::isNull() const
{
    return value_.isNull();
}

qint64 DbField::asInteger() const
{
    if (isNull())
        return 0;
    if (value_.metaType().id() == QMetaType::Bool)
        return value_.toBool() ? 1 : 0;
    // Floating values are rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3; text such
    // as " 7.6 " is parsed and rounds to 8, and text that is not a number gives 0.
    if (isNumber(value_))
        return value_.metaType().id() == QMetaType::Double || value_.metaType().id() == QMetaType::Float
            ? qint64(std::llround(value_.toDouble()))
            : value_.toLongLong();
    bool ok = false;
    const double number = value_.toString().trimmed().toDouble(&ok);
    return ok ? qint64(std::llround(number)) : 0;
}

double DbField::asFloat() const
{
    if (isNull())
        return 0;
    if (isNumber(value_) || value_.metaType().id() == QMetaType::Bool)
        return value_.toDouble();
    bool ok = false;
    const double number = value_.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

QString DbField::asText() const
{
    if (isNull())
        return QString();
    if (value_.metaType().id() == QMetaType::Double || value_.metaType().id() == QMetaType::Float) {
        const double number = value_.toDouble();
        // Whole values under 1e15 print without a decimal part, 42.0 as "42"; others use up to 15
        // significant digits, so 0.1 stays "0.1".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    if (value_.metaType().id() == QMetaType::QDate)
        return value_.toDate().toString(Qt::ISODate);
    if (value_.metaType().id() == QMetaType::QTime)
        return value_.toTime().toString(QStringLiteral("HH:mm:ss"));
    if (value_.metaType().id() == QMetaType::QDateTime)
        return value_.toDateTime().toString(Qt::ISODate);
    return value_.toString();
}

QDateTime DbField::asDateTime() const
{
    if (isNull())
        return QDateTime();
    switch (value_.metaType().id()) {
    case QMetaType::QDateTime: return value_.toDateTime();
    case QMetaType::QDate: return QDateTime(value_.toDate(), QTime(0, 0));
    // A time of day alone is a date-time on day 0 of the fractional-day scale.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), value_.toTime());
    default: return dateTimeFromText(value_.toString());
    }
}

QDate DbField::asDate() const
{
    return asDateTime().date();
}

QTime DbField::asTime() const
{
    if (isNull())
        return QTime();
    if (value_.metaType().id() == QMetaType::QTime)
        return value_.toTime();
    if (value_.metaType().id() == QMetaType::QString) {
        const QString text = value_.toString().trimmed();
        // Formats are tried longest first; text matching none, such as a full date-time, is parsed
        // by asDateTime below.
        for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
            const QTime time = QTime::fromString(text, QLatin1String(format));
            if (time.isValid())
                return time;
        }
    }
    return asDateTime().time();
}

bool DbField::asBoolean() const
{
    if (isNull())
        return false;
    if (value_.metaType().id() == QMetaType::QString) {
        // Text is true only for "t", "true", "1" or "y" in any case, so "yes" or "on" give false.
        const QString text = value_.toString().trimmed().toLower();
        return text == QLatin1String("t") || text == QLatin1String("true") || text == QLatin1String("1")
            || text == QLatin1String("y");
    }
    return value_.toBool();
}

int DbRows::columnIndex(const QString& name) const
{
    // Matches case-insensitively; an unknown name gives -1, which field() then turns into a
    // default DbField.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DbField DbRows::field(int row, const QString& name) const
{
    return field(row, columnIndex(name));
}

DbField DbRows::field(int row, int column) const
{
    // A row or column out of range gives a default DbField rather than failing.
    if (row < 0 || row >= recordCount() || column < 0)
        return DbField();
    const QVariantList& values = rows_.at(std::size_t(row));
    return column < values.size() ? DbField(values.at(column)) : DbField();
}
