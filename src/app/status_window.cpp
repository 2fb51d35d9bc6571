#include "app/secondary_windows.h"

QDialog* createStatusWindow(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("FormStatus"));
    dialog->setWindowTitle(QStringLiteral("Расшифровка статуса"));
    dialog->setFixedSize(327, 168);
    return dialog;
}
