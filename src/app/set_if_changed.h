#pragma once
// Writes a text into a field only when it differs from what the field shows. The meter's
// values come in every poll cycle, mostly unchanged; QLineEdit::setText and
// QPlainTextEdit::setPlainText repaint (and the latter lays its document out again) even
// for the same text, and put the caret and the selection back to the start or the end.
#include <QString>

class QLineEdit;
class QPlainTextEdit;

// Returns whether the text was written.
bool setTextIfChanged(QLineEdit* field, const QString& text);
bool setPlainTextIfChanged(QPlainTextEdit* field, const QString& text);
