#pragma once
// An edit field with its caption label: the label is the field's buddy, gives it its
// accessible name, and is shown and hidden together with it.
#include <QLabel>
#include <QLineEdit>

class LabeledEdit : public QLineEdit {
public:
    // Creates the field and its label (named `name` + "Label") under `parent`.
    LabeledEdit(const QString& name, const QString& caption, QWidget* parent);

    QLabel* label() const { return label_; }
    void setVisible(bool visible) override;

private:
    QLabel* label_;
};

// Gives `control` the caption of `label` (a buddy, and the accessible name).
void attachLabel(QLabel* label, QWidget* control);

// Read-only meter fields take their parent's background; editable ones their own.
void setParentBackground(QWidget* control, bool parentBackground);
