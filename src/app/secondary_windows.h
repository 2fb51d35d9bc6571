#pragma once
// The windows whose classes live with their subsystems: the reject classifier and the
// status decoder. Each function makes the program's instance; until the subsystem's
// window exists it is an empty dialog with the window's caption.
#include <QDialog>

QDialog* createSpoilageWindow(QWidget* parent);
QDialog* createStatusWindow(QWidget* parent);
