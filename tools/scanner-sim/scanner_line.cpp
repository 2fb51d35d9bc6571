/*
 * Turns the --end text into a line end and builds the bytes the scanner sends for one input line.
 */
#include "scanner_line.h"

std::optional<LineEnd> lineEndOf(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("cr"))
        return LineEnd::Cr;
    if (t == QLatin1String("lf"))
        return LineEnd::Lf;
    if (t == QLatin1String("crlf"))
        return LineEnd::CrLf;
    return std::nullopt;
}

QByteArray scannerBytes(const QByteArray& inputLine, LineEnd end)
{
    // Trimming drops surrounding blanks, so "  123\r" with LineEnd::Cr gives "123\r", not
    // "123\r\r".
    const QByteArray code = inputLine.trimmed();
    if (code.isEmpty())
        return {};
    switch (end) {
    case LineEnd::Cr: return code + '\r';
    case LineEnd::Lf: return code + '\n';
    case LineEnd::CrLf: return code + "\r\n";
    }
    return code;
}
