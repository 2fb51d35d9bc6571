#pragma once
// An item delegate whose editor is a drop-down list of fixed entries: the value can be
// picked, not typed.
#include <QStringList>
#include <QStyledItemDelegate>

class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QStringList entries, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList entries_;
};
