// The menu items that open the other windows modally.
#include "app/about_box.h"
#include "app/form_help.h"
#include "app/formmain.h"

void TFormMain::N15Click()
{
    if (windows().AboutBox)
        windows().AboutBox->exec();
}

void TFormMain::N17Click()
{
    if (windows().FormStatus)
        windows().FormStatus->exec();
}

void TFormMain::N19Click()
{
    if (windows().FormHelp)
        windows().FormHelp->exec();
}
