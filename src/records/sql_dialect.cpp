#include "records/sql_dialect.h"
#include <QStringList>

bool isSqlIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

namespace {

bool isIdentifier(const QString& text)
{
    if (text.isEmpty() || text.at(0).isDigit())
        return false;
    for (QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

// Index just past a quoted text or comment starting at `i`, or `i` when none starts there.
int skipQuotedOrComment(const QString& text, int i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        int end = text.indexOf(close, i + 1);
        return end < 0 ? int(text.size()) : end + 1;
    }
    if (text.mid(i, 2) == QLatin1String("--")) {
        int end = text.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? int(text.size()) : end;
    }
    if (text.mid(i, 2) == QLatin1String("/*")) {
        int end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? int(text.size()) : end + 2;
    }
    return i;
}

int skipSpaces(const QString& text, int i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// The comma-separated arguments of the call whose "(" is at `open`, and the index just
// past its ")". Nothing when the parentheses do not close.
bool splitArguments(const QString& text, int open, QStringList& args, int& end)
{
    int depth = 0;
    int start = open + 1;
    for (int i = open; i < text.size();) {
        const int skipped = skipQuotedOrComment(text, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                args.append(text.mid(start, i - start));
                end = i + 1;
                return true;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args.append(text.mid(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    return false;
}

QString currentTime(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::PostgreSql:
        return QStringLiteral("LOCALTIMESTAMP");
    case SqlDialect::Sqlite:
        // The same ISO text form that Qt writes for date-time parameters, so values
        // stamped by the engine and values bound by the program compare as texts.
        return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now','localtime')");
    case SqlDialect::TransactSql:
        break;
    }
    return QStringLiteral("getdate()");
}

// Calendar-day boundaries between a and b (b - a), as Transact-SQL's DATEDIFF(DAY, a, b).
QString dayDifference(const QString& a, const QString& b, SqlDialect dialect)
{
    if (dialect == SqlDialect::PostgreSql)
        return QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))").arg(a, b);
    return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(a, b);
}

bool isDayUnit(const QString& unit)
{
    const QString u = unit.trimmed().toLower();
    return u == QLatin1String("day") || u == QLatin1String("dd") || u == QLatin1String("d");
}

bool isFlagLiteral(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("0") || t == QLatin1String("1");
}

// `text` with its flag literal quoted, the blanks around it kept.
QString quotedFlag(const QString& text)
{
    const int start = int(text.indexOf(text.trimmed()));
    return text.left(start) + QLatin1Char('\'') + text.trimmed() + QLatin1Char('\'') + text.mid(start + 1);
}

// PostgreSQL: the 0 and 1 that a statement writes into a column (an insert's VALUES, an
// update's SET) become quoted literals, which take the column's type: a flag column
// declared boolean, as many plants' servers do, takes them as well as a smallint one.
// A bare 0 would be an integer, which PostgreSQL refuses for a boolean column.
QString quoteWrittenFlags(const QString& sql)
{
    QString out;
    int i = 0;
    bool inSet = false;  // between SET and WHERE of an update
    int depth = 0;
    while (i < sql.size()) {
        const int skipped = skipQuotedOrComment(sql, i);
        if (skipped != i) {
            out += sql.mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char(')'))
            depth += c == QLatin1Char('(') ? 1 : -1;
        if (inSet && depth == 0 && c == QLatin1Char('=')) {
            // The value runs to the next top-level comma or keyword.
            int end = i + 1;
            while (end < sql.size() && sql.at(end) != QLatin1Char(',') && !sql.at(end).isLetter()
                   && sql.at(end) != QLatin1Char(':') && sql.at(end) != QLatin1Char('('))
                ++end;
            const QString value = sql.mid(i + 1, end - i - 1);
            out += QLatin1Char('=') + (isFlagLiteral(value) ? quotedFlag(value) : value);
            i = end;
            continue;
        }
        if (!isSqlIdentifierChar(c) || c == QLatin1Char(':')) {
            int end = i + 1;
            if (c == QLatin1Char(':'))
                while (end < sql.size() && isSqlIdentifierChar(sql.at(end)))
                    ++end;
            out += sql.mid(i, end - i);
            i = end;
            continue;
        }
        int end = i;
        while (end < sql.size() && isSqlIdentifierChar(sql.at(end)))
            ++end;
        const QString word = sql.mid(i, end - i);
        if (word.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0)
            inSet = true;
        else if (word.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0)
            inSet = false;
        const int open = skipSpaces(sql, end);
        QStringList args;
        int after = 0;
        if (word.compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0 && open < sql.size()
            && sql.at(open) == QLatin1Char('(') && splitArguments(sql, open, args, after)) {
            for (QString& arg : args)
                if (isFlagLiteral(arg))
                    arg = quotedFlag(arg);
            out += sql.mid(i, open - i) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
            i = after;
            continue;
        }
        out += word;
        i = end;
    }
    return out;
}

// SQL Server refuses OUTPUT without INTO on a table with an enabled trigger (which a
// plant may well keep on `operation`): the new id goes into a table variable and is
// selected from it in the same batch. NOCOUNT keeps the insert's row count from
// coming back as a result ahead of the id.
QString transactSqlInsertReturningId(const QString& head, const QString& source, const QString& idColumn)
{
    return QStringLiteral("SET NOCOUNT ON;\nDECLARE @inserted TABLE (id bigint);\n") + head
        + QStringLiteral("OUTPUT INSERTED.") + idColumn + QStringLiteral(" INTO @inserted\n") + source
        + QStringLiteral(";\nSELECT id FROM @inserted;");
}

} // namespace

SqlDialect dialectForDriver(const QString& driver)
{
    const QString d = driver.trimmed().toUpper();
    if (d.startsWith(QLatin1String("QPSQL")))
        return SqlDialect::PostgreSql;
    if (d.startsWith(QLatin1String("QSQLITE")))
        return SqlDialect::Sqlite;
    return SqlDialect::TransactSql;
}

std::optional<SqlDialect> parseSqlDialect(const QString& text)
{
    for (SqlDialect d : {SqlDialect::TransactSql, SqlDialect::PostgreSql, SqlDialect::Sqlite})
        if (text.trimmed().compare(sqlDialectName(d), Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

QString sqlDialectName(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::TransactSql: return QStringLiteral("TransactSql");
    case SqlDialect::PostgreSql: return QStringLiteral("PostgreSql");
    case SqlDialect::Sqlite: return QStringLiteral("Sqlite");
    }
    return QString();
}

QString translateSql(const QString& tsql, SqlDialect dialect)
{
    if (dialect == SqlDialect::TransactSql)
        return tsql;
    QString out;
    out.reserve(tsql.size() + 32);
    int i = 0;
    while (i < tsql.size()) {
        const int skipped = skipQuotedOrComment(tsql, i);
        if (skipped != i) {
            out += tsql.mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = tsql.at(i);
        // A parameter name is never a function name, whatever it is called.
        if (c == QLatin1Char(':') || !isSqlIdentifierChar(c)) {
            int end = i + 1;
            if (c == QLatin1Char(':'))
                while (end < tsql.size() && isSqlIdentifierChar(tsql.at(end)))
                    ++end;
            out += tsql.mid(i, end - i);
            i = end;
            continue;
        }
        int end = i;
        while (end < tsql.size() && isSqlIdentifierChar(tsql.at(end)))
            ++end;
        const QString word = tsql.mid(i, end - i);
        const int open = skipSpaces(tsql, end);
        const bool call = open < tsql.size() && tsql.at(open) == QLatin1Char('(');
        if (call && word.compare(QLatin1String("getdate"), Qt::CaseInsensitive) == 0) {
            const int close = skipSpaces(tsql, open + 1);
            if (close < tsql.size() && tsql.at(close) == QLatin1Char(')')) {
                out += currentTime(dialect);
                i = close + 1;
                continue;
            }
        }
        if (call && word.compare(QLatin1String("datediff"), Qt::CaseInsensitive) == 0) {
            QStringList args;
            int after = 0;
            if (splitArguments(tsql, open, args, after) && args.size() == 3 && isDayUnit(args.at(0))) {
                out += dayDifference(translateSql(args.at(1).trimmed(), dialect),
                                     translateSql(args.at(2).trimmed(), dialect), dialect);
                i = after;
                continue;
            }
        }
        out += word;
        i = end;
    }
    return dialect == SqlDialect::PostgreSql ? quoteWrittenFlags(out) : out;
}

QString insertReturningIdSql(const QString& insert, const QString& idColumn, SqlDialect dialect)
{
    if (!isIdentifier(idColumn))
        return QString();
    QString body = insert.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    if (dialect != SqlDialect::TransactSql)
        return body + QStringLiteral("\nRETURNING ") + idColumn;

    // OUTPUT goes between the column list and VALUES/SELECT, outside any parentheses.
    int depth = 0;
    for (int i = 0; i < body.size();) {
        const int skipped = skipQuotedOrComment(body, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = body.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (!isSqlIdentifierChar(c) || c == QLatin1Char(':')) {
            ++i;
            continue;
        }
        int end = i;
        while (end < body.size() && isSqlIdentifierChar(body.at(end)))
            ++end;
        const bool wordStart = i == 0 || !isSqlIdentifierChar(body.at(i - 1)) ;
        const bool param = i > 0 && body.at(i - 1) == QLatin1Char(':');
        const QString word = body.mid(i, end - i);
        if (depth == 0 && wordStart && !param
            && (word.compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0))
            return transactSqlInsertReturningId(body.left(i), body.mid(i), idColumn);
        i = end;
    }
    return QString();
}
