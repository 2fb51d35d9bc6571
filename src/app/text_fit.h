#pragma once
// Widths taken from the texts a control can show, measured in its own font, so that a
// value is never cut off whatever the desktop's font size or scale. Digits are counted
// at the font's widest digit. A control keeps its fit when its font or style changes.
#include <QStringList>

class QDateTimeEdit;
class QFontMetrics;
class QLineEdit;

// Width of the widest of `texts` in `metrics`, every digit counted as the widest one.
int widestTextWidth(const QFontMetrics& metrics, const QStringList& texts);

// `edit` is never narrower than it needs to show the widest of `texts` whole.
void fitWidthTo(QLineEdit* edit, const QStringList& texts);

// `picker` is never narrower than it needs to show the widest of `texts` whole
// (a date picker's texts change width with the month and weekday names).
void fitWidthTo(QDateTimeEdit* picker, const QStringList& texts);

// Every date of a leap year and the given time, as `picker` shows them.
QStringList everyDateText(const QDateTimeEdit* picker);
