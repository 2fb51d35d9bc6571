#include "app/scan_text.h"

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Blanks and control characters, as the scanner may put around a code.
QString trimmedCode(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// Control characters of a rejected code made visible, so the operator sees what came.
QString printable(const QString& code)
{
    QString out;
    for (QChar c : code) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QStringList takeScans(QString& scanText, const QByteArray& received)
{
    // A scanner sends ASCII; any other byte is kept as one character for the report.
    scanText += QString::fromLatin1(received);
    QStringList codes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < scanText.size(); ++i) {
        if (!isLineEnd(scanText.at(i)))
            continue;
        const QString code = trimmedCode(scanText.mid(start, i - start));
        if (!code.isEmpty())
            codes.append(code);
        start = i + 1;
    }
    scanText.remove(0, start);
    if (scanText.size() > ScanTextLimit)
        scanText.remove(0, scanText.size() - ScanTextLimit);
    return codes;
}

ScanNumber readScanNumber(const QString& code)
{
    if (code.isEmpty())
        return {};
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return {};
    }
    // Leading zeros do not count; more digits than the largest number has is above it.
    qsizetype first = 0;
    while (first < code.size() - 1 && code.at(first) == u'0')
        ++first;
    const QString digits = code.mid(first);
    if (digits.size() > 6)
        return {ScanNumber::AboveRange, 0};
    const int value = digits.toInt();
    if (value > ScanNumberMax)
        return {ScanNumber::AboveRange, 0};
    // No meter carries number 0: programmed, it would be refused, or would wipe the
    // meter's factory number.
    if (value == 0)
        return {};
    return {ScanNumber::Number, value};
}

QString scanRejectText(const QString& code, const ScanNumber& number)
{
    switch (number.kind) {
    case ScanNumber::Number:
        return {};
    case ScanNumber::AboveRange:
        return QStringLiteral("Сканер: номер %1 больше %2, заводской номер не изменен. Проверьте этикетку счетчика.")
            .arg(printable(code))
            .arg(ScanNumberMax);
    case ScanNumber::NotNumber:
        break;
    }
    return QStringLiteral("Сканер: код «%1» не является заводским номером, номер не изменен. Отсканируйте код еще раз.")
        .arg(printable(code));
}
