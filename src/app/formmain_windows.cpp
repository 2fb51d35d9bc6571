// The menu items that open the other windows modally.
#include "app/about_box.h"
#include "app/form_help.h"
#include "app/formmain.h"

void TFormMain::N15Click()
{
    if (AboutBox)
        AboutBox->exec();
}

void TFormMain::N17Click()
{
    if (FormStatus)
        FormStatus->exec();
}

void TFormMain::N19Click()
{
    if (FormHelp)
        FormHelp->exec();
}
