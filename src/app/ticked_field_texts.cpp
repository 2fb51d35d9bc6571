/*
 * Holds the latest text per field until showHeld writes them all; a field deleted meanwhile is
 * skipped through its QPointer.
 */
#include "app/ticked_field_texts.h"
#include "app/set_if_changed.h"
#include <QLineEdit>
#include <utility>

void TickedFieldTexts::setText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        held_.remove(field);
    else
        held_.insert(field, {field, text});
}

void TickedFieldTexts::showHeld()
{
    const auto held = std::exchange(held_, {});
    for (const auto& [field, text] : held) {
        if (field)
            setTextIfChanged(field, text);
    }
}
