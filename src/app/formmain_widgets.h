#pragma once
// Small makers for the controls of the main window's pages: each names the control,
// gives it its caption and accessible name and, where a position is given, places it
// at that absolute position inside its parent.
#include <QRect>
#include <QString>

class LabeledEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace formmain {

QGroupBox* group(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QCheckBox* check(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, bool checked = false);
QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value, const QRect& geometry);
// A labelled edit: the label at `labelAt`, the field at `editAt`.
LabeledEdit* labeledEdit(QWidget* parent, const char* name, const QString& caption, const QRect& labelAt,
                         const QRect& editAt);
// A field that shows meter data: read-only on its parent's background.
void showsMeterData(QWidget* field);

} // namespace formmain
