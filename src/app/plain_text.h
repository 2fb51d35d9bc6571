#pragma once
// Text from outside the program (the scanner, the meter, the database, files, the
// configuration) is shown as the characters it holds. Qt's labels, tool tips and boxes
// take text that looks like markup for rich text by default: a scanned "<img src=…>"
// would open that file to draw it, "<font size=6>" would restyle the status bar.
#include <QString>

class QLabel;

// `label` shows its text as plain text from now on.
QLabel* plainLabel(QLabel* label);

// A tool tip (which Qt takes as rich text when it looks like markup) that shows exactly
// `text`: the text itself when it does not look like markup, else the text escaped
// inside markup of our own.
QString plainToolTip(const QString& text);
