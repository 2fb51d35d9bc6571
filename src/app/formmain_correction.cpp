// Daily clock correction: the recalculation (F9) and the focus key (F8), both the
// page's. Only master mode shows the recalculation group and lets SpinClock be typed
// into, so both keys do nothing in the other modes.
#include "app/formmain_p.h"

void TFormMain::Private::ActionCountCorrectExecute()
{
    if (mode_.correctsClock())
        setupPage().recalculateCorrection();
}

void TFormMain::Private::ActionFocusCorrectExecute()
{
    if (mode_.correctsClock())
        setupPage().focusCorrection();
}
