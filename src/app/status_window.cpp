#include "app/secondary_windows.h"
#include "app/form_status.h"

QDialog* createStatusWindow(QWidget* parent)
{
    // Made once and reused, so the typed value stays from one opening to the next.
    return new TFormStatus(parent);
}
