/*
 * Writes and reads back the bench's daily CSV log. benchLogLine joins quoted fields,
 * benchLogFields undoes that quoting, and append adds one line per attempt, putting the mark and
 * header first in a new file. countsOf reads a day's file back, skips the header and the single
 * window's lines, and counts outcomes by the port field.
 */
#include "app/bench/bench_log.h"
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

const QChar Separator = u';';
// The field indices follow the order benchLogLine writes. countsOf ignores lines with fewer fields
// than this.
constexpr int FieldCount = 8;
constexpr int PositionField = 1;
constexpr int PortField = 2;
constexpr int OutcomeField = 6;

QString quoted(const QString& field)
{
    // Only fields that need quoting get quotes, so plain fields stay as typed. For example a;b
    // becomes "a;b", and say "x" becomes "say ""x""".
    if (!field.contains(Separator) && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString inner = field;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

QString benchOutcomeText(BenchOutcome outcome)
{
    switch (outcome) {
    case BenchOutcome::Written: return QStringLiteral("записан");
    case BenchOutcome::Failed: return QStringLiteral("ошибка");
    case BenchOutcome::Missed: return QStringLiteral("пропущен");
    case BenchOutcome::NoPort: return QStringLiteral("порт не открыт");
    }
    // This is reached only for a value outside the enumerators.
    return {};
}

QString benchLogHeader()
{
    return QStringLiteral("Время;Позиция;Порт;Заводской №;Задано;Принято счетчиком;Результат;Подробности");
}

QString benchLogLine(const BenchLogEntry& e)
{
    const QStringList fields = {e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                e.position,
                                e.port,
                                e.number ? QString::number(*e.number) : QString(),
                                e.asked,
                                e.taken,
                                benchOutcomeText(e.outcome),
                                e.detail};
    QStringList out;
    for (const QString& field : fields)
        out << quoted(QString(field).replace(u'\n', u' '));
    return out.join(Separator);
}

QStringList benchLogFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            // Inside quotes a doubled quote is one literal quote, and a single quote ends the
            // quoting. Text after the closing quote joins the same field.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == Separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is added after the loop, so "a;b" gives two fields and an empty line gives
    // one empty field.
    fields << field;
    return fields;
}

QString BenchLog::pathFor(const QDate& day) const
{
    return QDir(directory_).filePath(QStringLiteral("Bench-%1.csv").arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
}

QString BenchLog::append(const BenchLogEntry& entry) const
{
    QFile file(pathFor(entry.time.date()));
    // This is checked before open(), because opening in append mode creates the file. An existing
    // empty file also gets the mark and header.
    const bool fresh = !file.exists() || file.size() == 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("Журнал стенда %1 не записан: %2. Проверьте права на папку программы.")
            .arg(file.fileName(), file.errorString());
    QByteArray bytes;
    if (fresh)
        bytes = "\xEF\xBB\xBF" + benchLogHeader().toUtf8() + "\r\n";
    bytes += benchLogLine(entry).toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("Журнал стенда %1 не записан: %2. Проверьте место на диске.")
            .arg(file.fileName(), file.errorString());
    return {};
}

QHash<QString, BenchDayCount> BenchLog::countsOf(const QDate& day) const
{
    QHash<QString, BenchDayCount> counts;
    QFile file(pathFor(day));
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    // The byte-order mark stays at the start of the first line, the header, which the loop skips.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {  // after the header
        const QStringList fields = benchLogFields(lines[i]);
        if (fields.size() < FieldCount || fields[PositionField] == SingleWindowPosition)
            continue;
        // The port's entry is created before the outcome is compared, so a port whose lines only
        // say the port was not opened still shows up, with all counts zero.
        BenchDayCount& count = counts[fields[PortField]];
        if (fields[OutcomeField] == benchOutcomeText(BenchOutcome::Written))
            ++count.written;
        else if (fields[OutcomeField] == benchOutcomeText(BenchOutcome::Failed))
            ++count.failed;
        else if (fields[OutcomeField] == benchOutcomeText(BenchOutcome::Missed))
            ++count.missed;
    }
    return counts;
}
