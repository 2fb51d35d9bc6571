/*
 * Item delegate whose editor is a non-editable combo box filled with the entries given at
 * construction. A pick is written to the model as soon as it is made.
 */
#include "app/pick_list_delegate.h"
#include <QComboBox>

PickListDelegate::PickListDelegate(QStringList entries, QObject* parent)
    : QStyledItemDelegate(parent), entries_(std::move(entries))
{
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->addItems(entries_);
    combo->setAccessibleName(QStringLiteral("Тариф"));
    // A pick is committed at once, as a drop-down list does.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // The delegate's overrides are const but its signals are not, so the cast is what lets the
        // lambda emit them. commitData comes first so the model gets the value before the editor
        // closes.
        auto* self = const_cast<PickListDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // A value that is not among the entries makes findText return -1, which leaves the combo with
    // no selection.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // With no selection the model keeps its old value.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}
