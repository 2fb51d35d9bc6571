#pragma once
// Windows-1251, the single-byte code page the meters' passwords are typed in: Latin
// and Cyrillic letters, digits and the usual signs each have one byte.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <optional>

// The byte of one character, or nothing when the code page has none for it.
std::optional<char> cp1251Byte(QChar ch);

// True when every character of the text has a byte in the code page.
bool isCp1251Encodable(const QString& text);

// The text as bytes of the code page; a character without a byte becomes '?'.
QByteArray toCp1251(const QString& text);

// The character of one byte; U+FFFD for the one unassigned byte (0x98).
QChar cp1251Char(char byte);
