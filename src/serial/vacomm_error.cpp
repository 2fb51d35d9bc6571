/*
 * Builds the failure messages of EVaCommError: fillCommMessage copies a pattern character by
 * character, commErrorText feeds it the error number and the system's text for it, and
 * raiseCommError throws the result.
 */
#include "serial/vacomm_error.h"
#include <QStringList>
#include <cstring>

QString fillCommMessage(const QString& pattern, const QStringList& args)
{
    QString out;
    out.reserve(pattern.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar kind = pattern.at(i + 1);
            if (kind == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (kind == u'd' || kind == u's') {
                if (next < args.size())
                    out += args.at(next);
                // The argument index advances even past the last argument, so "%d %s" with the
                // single argument "5" gives "5 " followed by nothing.
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString commErrorText(const QString& pattern, int err)
{
    // strerror is only called on the GUI thread, so its static buffer is safe here.
    return fillCommMessage(pattern, {QString::number(err), QString::fromLocal8Bit(std::strerror(err))});
}

void raiseCommError(const QString& pattern, int err)
{
    throw EVaCommError(commErrorText(pattern, err), err);
}
