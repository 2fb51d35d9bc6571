/*
 * Filters the key presses of one spin box and swallows any that would make its editor's text
 * longer than maxLength. Only printable typed characters and Paste are counted. Text the program
 * sets never passes through the filter.
 */
#include "app/text_length_limit.h"
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

TextLengthLimit::TextLengthLimit(QAbstractSpinBox* box, int maxLength)
    : QObject(box), box_(box), maxLength_(maxLength)
{
    box->installEventFilter(this);
}

bool TextLengthLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QString typed = key->text();
    // A paste counts the whole clipboard text.
    if (key->matches(QKeySequence::Paste))
        typed = QGuiApplication::clipboard()->text();
    else if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;  // editing and navigation keys
    const QLineEdit* edit = box_->findChild<QLineEdit*>();
    if (!edit)
        return false;
    // Selected characters are replaced, so they are subtracted. For example, with the text "-3",
    // no selection and a limit of 3, typing "1" gives 3 and passes; one more character gives 4 and
    // is swallowed.
    const qsizetype after = edit->text().size() - edit->selectedText().size() + typed.size();
    return after > maxLength_;  // swallowed: the text would grow past the limit
}
