/*
 * Keeps the marks in a hash that holds only nonzero values, so a control without an entry reads as
 * 0.
 */
#include "app/edit_marks.h"
#include <QWidget>

void EditMarks::setMark(const QWidget* w, int value)
{
    if (value == 0)
        marks_.remove(w);
    else
        marks_.insert(w, value);
}

void EditMarks::setZoneSlots(const QList<const QWidget*>& pickers)
{
    zoneSlots_ = pickers;
    for (int i = 0; i < zoneSlots_.size(); ++i)
        setMark(zoneSlots_[i], i);
}

void EditMarks::clearTree(const QWidget* root)
{
    setMark(root, 0);
    for (const QWidget* w : root->findChildren<QWidget*>())
        setMark(w, 0);
    // Picker 0 gets mark 0, which removes its entry; it still reads as zone 0.
    for (int i = 0; i < zoneSlots_.size(); ++i)
        setMark(zoneSlots_[i], i);
}
