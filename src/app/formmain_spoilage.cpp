// The reject command (F4): opens the reject window. Placeholder without the database
// check.
#include "app/formmain.h"
#include <QDialog>

void TFormMain::ActionSpoilageExecute()
{
    if (FormSpoilage)
        FormSpoilage->exec();
}
