#pragma once
// Checks that a shown window fits its texts: every label, button, check box, value
// field, list and picker has the width its text needs, and no two controls overlap
// or stick out of their parent. Each fault is one line naming the control.
//
// The room a control has for text is worked out from the style's metrics (frame,
// margins, the arrow of a list), never from how the window sized the control, so a
// control made too narrow shows up whatever made it so.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace fit {

inline QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

inline int advance(const QWidget* w, const QString& text)
{
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    return w->fontMetrics().horizontalAdvance(shown);
}

// Width a line edit can show text in without scrolling it: the contents of its frame
// less the edit's own margin of 2 on each side and one pixel for the cursor.
inline int lineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins text = e->textMargins();
    return contents.width() - text.left() - text.right() - 2 * 2 - 1;
}

// Width of the text part of a drop-down list.
inline int comboRoom(const QComboBox* c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.rect = c->rect();
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return field.width() - 2 * 2;
}

// Texts a spin box or picker can show: the ends of its range; for a date picker every
// day of a leap year (month and weekday names differ in width), for a time picker the
// widest digits.
inline QStringList possibleTexts(const QAbstractSpinBox* box)
{
    QStringList texts;
    if (auto* spin = qobject_cast<const QSpinBox*>(box)) {
        for (int v : {spin->minimum(), spin->maximum()}) {
            QString number = spin->locale().toString(v);
            if (!spin->isGroupSeparatorShown())
                number.remove(spin->locale().groupSeparator());
            texts << spin->prefix() + number + spin->suffix();
        }
    } else if (auto* edit = qobject_cast<const QDateTimeEdit*>(box)) {
        const QString format = edit->displayFormat();
        for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1))
            for (QTime t : {QTime(0, 0, 0), QTime(23, 58, 58), QTime(20, 20, 20)})
                texts << edit->locale().toString(QDateTime(d, t), format);
    }
    return texts;
}

// Faults of one control's own text.
inline void checkText(const QWidget* w, QStringList& faults)
{
    auto need = [&](int needed, int has, const QString& what) {
        if (has < needed)
            faults << QStringLiteral("%1: %2 needs %3 px, has %4").arg(nameOf(w), what).arg(needed).arg(has);
    };
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->text().isEmpty() && !label->wordWrap()) {
            need(label->minimumSizeHint().width(), label->width(), QStringLiteral("«%1»").arg(label->text()));
            need(label->minimumSizeHint().height(), label->height(), QStringLiteral("height of «%1»").arg(label->text()));
        } else if (!label->text().isEmpty()) {
            need(label->heightForWidth(label->width()), label->height(), QStringLiteral("lines of «%1»").arg(label->text()));
        }
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* box = static_cast<const QAbstractButton*>(w);
        need(box->sizeHint().width(), box->width(), QStringLiteral("«%1»").arg(box->text()));
        need(box->sizeHint().height(), box->height(), QStringLiteral("height of «%1»").arg(box->text()));
    } else if (auto* button = qobject_cast<const QPushButton*>(w)) {
        if (!button->text().isEmpty()) {
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            need(advance(button, button->text()) + margin, button->width(), QStringLiteral("«%1»").arg(button->text()));
        }
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (!qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
            need(advance(edit, edit->displayText()), lineEditRoom(edit), QStringLiteral("«%1»").arg(edit->text()));
        need(edit->minimumSizeHint().height(), edit->height(), QStringLiteral("height"));
    } else if (auto* box = qobject_cast<const QAbstractSpinBox*>(w)) {
        const QLineEdit* inner = box->findChild<QLineEdit*>();
        int widest = 0;
        QString widestText;
        for (const QString& text : possibleTexts(box)) {
            if (advance(box, text) > widest) {
                widest = advance(box, text);
                widestText = text;
            }
        }
        if (inner)
            need(widest, lineEditRoom(inner), QStringLiteral("«%1»").arg(widestText));
        need(box->minimumSizeHint().height(), box->height(), QStringLiteral("height"));
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            need(advance(combo, combo->itemText(i)), comboRoom(combo), QStringLiteral("«%1»").arg(combo->itemText(i)));
    }
    // Column titles of tables and lists.
    if (auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<const QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<const QTreeView*>(view))
            header = tree->header();
        if (header && header->isVisible() && view->model()) {
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int s = 0; s < header->count(); ++s) {
                if (header->isSectionHidden(s))
                    continue;
                const QString title = view->model()->headerData(s, Qt::Horizontal).toString();
                need(header->fontMetrics().horizontalAdvance(title) + margin, header->sectionSize(s),
                     QStringLiteral("column «%1»").arg(title));
            }
        }
    }
}

// Controls whose inside belongs to Qt: their children are not checked.
inline bool isComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w);
}

// The title of a group box, which its children must leave free.
inline QRect groupTitle(const QGroupBox* box)
{
    if (box->title().isEmpty())
        return {};
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
}

// Faults of `root` and every shown control inside it.
inline void checkTree(const QWidget* root, QStringList& faults)
{
    if (!root->isVisible())
        return;
    checkText(root, faults);
    if (isComposite(root))
        return;
    QList<const QWidget*> shown;
    for (const QObject* child : root->children()) {
        auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        shown << w;
    }
    const QRect title = qobject_cast<const QGroupBox*>(root) ? groupTitle(static_cast<const QGroupBox*>(root)) : QRect();
    for (int i = 0; i < shown.size(); ++i) {
        const QRect g = shown[i]->geometry();
        if (!root->rect().contains(g))
            faults << QStringLiteral("%1 sticks out of %2").arg(nameOf(shown[i]), nameOf(root));
        if (title.isValid() && g.intersects(title))
            faults << QStringLiteral("%1 covers the title of %2").arg(nameOf(shown[i]), nameOf(root));
        for (int j = i + 1; j < shown.size(); ++j)
            if (g.intersects(shown[j]->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(nameOf(shown[i]), nameOf(shown[j]));
        checkTree(shown[i], faults);
    }
}

} // namespace fit
