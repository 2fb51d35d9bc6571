#pragma once
// What the virtual scanner sends for one line of its input.
#include <QByteArray>
#include <QString>
#include <optional>

enum class LineEnd { Cr, Lf, CrLf };

// "cr", "lf" or "crlf" (any letter case); nothing for any other text.
std::optional<LineEnd> lineEndOf(const QString& text);

// The code of an input line followed by the line end; an input line without any
// character but blanks sends nothing (empty result).
QByteArray scannerBytes(const QByteArray& inputLine, LineEnd end);
