// The menu items that open the other windows modally.
#include "app/about_box.h"
#include "app/form_help.h"
#include "app/formmain_p.h"

void TFormMain::Private::N15Click()
{
    if (windows().AboutBox)
        windows().AboutBox->exec();
}

void TFormMain::Private::N17Click()
{
    if (windows().FormStatus)
        windows().FormStatus->exec();
}

void TFormMain::Private::N19Click()
{
    if (windows().FormHelp)
        windows().FormHelp->exec();
}
