#pragma once
// The edit mark: one integer per control of the "Установка" page, 0 when its value came
// from the meter or from start-up, 1 once the operator changed it. The six schedule
// time pickers use the same slot for their zone number instead.
// Marks are kept for the page's own controls, which live as long as the page.
#include <QHash>
#include <QList>

class QWidget;

class EditMarks {
public:
    int mark(const QWidget* w) const { return marks_.value(w, 0); }
    void setMark(const QWidget* w, int value);

    // The six schedule pickers, zone 0 first; their slots become 0..5.
    void setZoneSlots(const QList<const QWidget*>& pickers);

    // The mark of `root` and, depth first, of every control inside it
    // becomes 0; then the schedule pickers get their zone numbers back.
    void clearTree(const QWidget* root);

private:
    QHash<const QWidget*, int> marks_;
    QList<const QWidget*> zoneSlots_;
};
