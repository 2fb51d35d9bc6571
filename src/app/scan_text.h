#pragma once
// The barcode scanner's input, as plain functions: received characters are gathered
// into codes, and a code is read as a meter number.
#include <QByteArray>
#include <QString>
#include <QStringList>

// A scanner sends a code followed by a carriage return, a line feed or both. Longer
// text without a line end is noise: only its newest characters are kept.
inline constexpr int ScanTextLimit = 64;

// Appends `received` to `scanText` and takes out the codes it completes, in order,
// without their leading and trailing blanks and control characters. A carriage return
// and a line feed both end a code; empty codes (the line feed of a CR LF pair) are
// dropped, so CR, LF and CR LF give the same codes. `scanText` keeps the unfinished
// rest, at most ScanTextLimit characters.
QStringList takeScans(QString& scanText, const QByteArray& received);

// A code read as a meter number (1..131071).
struct ScanNumber {
    enum Kind { Number, NotNumber, AboveRange };
    Kind kind = NotNumber;
    int value = 0;  // for Number only
    friend bool operator==(const ScanNumber&, const ScanNumber&) = default;
};

inline constexpr int ScanNumberMax = 131071;

// Only decimal digits make a number; a sign, a blank or any other character inside
// the code does not, and neither does 0, which is no factory number.
ScanNumber readScanNumber(const QString& code);

// The status and log text for a code that does not give a meter number; empty for
// one that does.
QString scanRejectText(const QString& code, const ScanNumber& number);
