#pragma once
// Small makers for the controls of the main window's pages: each names the control and
// gives it its caption and accessible name. Placing them is left to the pages' layouts.
#include <QString>
#include <QStringList>

class LabeledEdit;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace formmain {

QGroupBox* group(QWidget* parent, const char* name, const QString& caption);
QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked = false);
QLabel* label(QWidget* parent, const char* name, const QString& caption);
QPushButton* button(QWidget* parent, const char* name, const QString& caption);
QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value);
LabeledEdit* labeledEdit(QWidget* parent, const char* name, const QString& caption);
// A field that shows meter data: read-only on its parent's background, reached by the
// mouse but not by Tab, as wide as the widest of `widest` and showing a text that
// does not fit from its first, most significant, character.
void showsMeterData(QWidget* field, const QStringList& widest = {});
// A row of a form grid: the label in column 0, the field from column 1 over `span`
// columns.
void addRow(QGridLayout* grid, QWidget* label, QWidget* field, int span = 1);

} // namespace formmain
