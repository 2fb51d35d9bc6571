/*
 * Joins an edit field to its caption label: the label becomes the field's buddy, lends it an
 * accessible name and follows its visibility. setParentBackground recolours a control's Base role.
 */
#include "app/labeled_edit.h"
#include "app/plain_text.h"
#include <QApplication>
#include <QPalette>

LabeledEdit::LabeledEdit(const QString& name, const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(plainLabel(new QLabel(caption, parent)))
{
    setObjectName(name);
    label_->setObjectName(name + QStringLiteral("Label"));
    attachLabel(label_, this);
}

void LabeledEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    label_->setVisible(visible);
}

void attachLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    QString name = label->text();
    // Mnemonic ampersands are dropped, so a caption "&Номер:" gives the accessible name "Номер:".
    name.remove(QLatin1Char('&'));
    control->setAccessibleName(name.trimmed());
}

void setParentBackground(QWidget* control, bool parentBackground)
{
    QPalette palette = control->palette();
    const QPalette standard = QApplication::palette(control);
    // Read-only controls take the standard Window colour as Base; editable ones take the standard
    // Base again, so switching back undoes the change.
    palette.setColor(QPalette::Base, parentBackground ? standard.color(QPalette::Window) : standard.color(QPalette::Base));
    control->setPalette(palette);
}
