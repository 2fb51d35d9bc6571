#pragma once
// Texts of fields that change at every poll cycle: the meter's clock and its operating
// time. A field's frame is see-through at its corners, so writing one repaints the group
// box, the page and the window behind it, in a paint pass of its own. Their texts are
// written instead at the pickers' tick of each new second, in the one pass that shows
// the workstation's clock: the two clocks change on screen together.
#include <QHash>
#include <QPointer>
#include <QString>

class QLineEdit;

class TickedFieldTexts {
public:
    // Keeps the text for the next showHeld(); a text the field already shows drops
    // what was kept for it.
    void setText(QLineEdit* field, const QString& text);
    // Writes the kept texts into their fields.
    void showHeld();
    // Forgets every kept text, as the fields are cleared for another meter.
    void dropHeld() { held_.clear(); }

private:
    QHash<const QLineEdit*, std::pair<QPointer<QLineEdit>, QString>> held_;
};
