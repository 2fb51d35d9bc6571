#include "records/hidden_passwords.h"
#include <QRegularExpression>

namespace {

// Where a value that starts at `from` ends (the index after it).
qsizetype valueEnd(const QString& text, qsizetype from)
{
    if (from >= text.size())
        return from;
    const QChar first = text.at(from);
    if (first == QLatin1Char('{')) {
        for (qsizetype i = from + 1; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('}'))
                continue;
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                ++i;  // "}}" stands for one brace inside the value
                continue;
            }
            return i + 1;
        }
        return text.size();
    }
    if (first == QLatin1Char('\'') || first == QLatin1Char('"')) {
        for (qsizetype i = from + 1; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (text.at(i) == first)
                return i + 1;
        }
        return text.size();
    }
    // Unquoted: to the end of the attribute. A value that reads on past a blank (a
    // conninfo's next keyword) is hidden too: better too much than too little.
    qsizetype i = from;
    while (i < text.size() && text.at(i) != QLatin1Char(';') && text.at(i) != QLatin1Char('\n'))
        ++i;
    return i;
}

} // namespace

QString withPasswordsHidden(const QString& text)
{
    static const QRegularExpression key(QStringLiteral("(?:^|(?<=[;\\s{(,]))(?:pwd|password)\\s*=\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < copied)
            continue;  // inside a value already hidden
        const qsizetype from = m.capturedEnd();
        const qsizetype end = valueEnd(text, from);
        out += QStringView(text).mid(copied, from - copied);
        out += QStringLiteral("***");
        copied = end;
    }
    out += QStringView(text).mid(copied);
    return out;
}
