#include "app/secondary_windows.h"

QDialog* createSpoilageWindow(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("FormSpoilage"));
    dialog->setWindowTitle(QStringLiteral("Классификатор брака"));
    dialog->resize(544, 372);
    return dialog;
}
