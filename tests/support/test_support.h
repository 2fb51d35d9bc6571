#pragma once
// Small helpers shared by the test programs.
#include <QByteArray>
#include <QString>

// Bytes from a text of hexadecimal pairs: "00 02 80 71".
inline QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Bytes as upper-case hexadecimal pairs separated by blanks, for readable failures.
inline QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
