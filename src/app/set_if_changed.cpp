/*
 * Compares a field's current text with the new text, writes only when they differ, and reports
 * whether it wrote.
 */
#include "app/set_if_changed.h"
#include <QLineEdit>
#include <QPlainTextEdit>

bool setTextIfChanged(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return false;
    field->setText(text);
    return true;
}

bool setPlainTextIfChanged(QPlainTextEdit* field, const QString& text)
{
    if (field->toPlainText() == text)
        return false;
    field->setPlainText(text);
    return true;
}
