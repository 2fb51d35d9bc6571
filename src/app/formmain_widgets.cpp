/*
 * Builds the controls of the main window's pages. Each maker creates its widget under the given
 * parent, sets its object name through the shared named helper and returns it with its own type,
 * so the caller can go on configuring it. showsMeterData turns an existing field into a display.
 * addRow appends a label and its field to a form grid below the rows the grid already has.
 */
#include "app/formmain_widgets.h"
#include "app/plain_text.h"
#include "app/group_box.h"
#include "app/labeled_edit.h"
#include "app/text_fit.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace formmain {

namespace {

// Returns the same pointer with its exact type, so naming and further setup fit in one expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

QGroupBox* group(QWidget* parent, const char* name, const QString& caption)
{
    return named(new GroupBox(caption, parent), name);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* box = named(new QCheckBox(caption, parent), name);
    box->setChecked(checked);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    return named(plainLabel(new QLabel(caption, parent)), name);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* box = named(new QSpinBox(parent), name);
    // The range is set before the value because QSpinBox clamps a value into its current range:
    // with the default range of 0 to 99, setting 150 first would leave 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

LabeledEdit* labeledEdit(QWidget* parent, const char* name, const QString& caption)
{
    // LabeledEdit takes its name in its constructor, so named is not applied here.
    return new LabeledEdit(QLatin1String(name), caption, parent);
}

void showsMeterData(QWidget* field, const QStringList& widest)
{
    // Only a QLineEdit becomes read-only, gets its cursor reset and has its width fitted; any
    // other field gets only the focus policy and the background.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setReadOnly(true);
        // A text set from the program leaves the cursor at its end, which scrolls a
        // long number to its last digits; the start is what must show.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setCursorPosition(0); });
        // An empty list leaves the edit's width as it is.
        if (!widest.isEmpty())
            fitWidthTo(edit, widest);
    }
    field->setFocusPolicy(Qt::ClickFocus);
    setParentBackground(field, true);
}

void addRow(QGridLayout* grid, QWidget* label, QWidget* field, int span)
{
    // The new row is the grid's current row count, so each call lands below every row used so far;
    // a span of 2 puts the field in columns 1 and 2.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, span);
}

} // namespace formmain
