#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace formmain {

namespace {

template <typename W>
W* placed(W* w, const char* name, const QRect& geometry)
{
    w->setObjectName(QLatin1String(name));
    if (geometry.isValid())
        w->setGeometry(geometry);
    return w;
}

} // namespace

QGroupBox* group(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    return placed(new QGroupBox(caption, parent), name, geometry);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, bool checked)
{
    auto* box = placed(new QCheckBox(caption, parent), name, geometry);
    box->setChecked(checked);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    return placed(new QLabel(caption, parent), name, geometry);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    return placed(new QPushButton(caption, parent), name, geometry);
}

QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value, const QRect& geometry)
{
    auto* box = placed(new QSpinBox(parent), name, geometry);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

LabeledEdit* labeledEdit(QWidget* parent, const char* name, const QString& caption, const QRect& labelAt,
                         const QRect& editAt)
{
    auto* edit = new LabeledEdit(QLatin1String(name), caption, parent);
    if (labelAt.isValid())
        edit->label()->setGeometry(labelAt);
    if (editAt.isValid())
        edit->setGeometry(editAt);
    return edit;
}

void showsMeterData(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setReadOnly(true);
    setParentBackground(field, true);
}

} // namespace formmain
