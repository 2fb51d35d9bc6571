/*
 * Escapes C0 controls, DEL and C1 controls as two lowercase hex digits, so ESC becomes "\x1b";
 * other characters pass unchanged.
 */
#include "records/terminal_text.h"

QString terminalText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
