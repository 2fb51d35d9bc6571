// Daily clock correction: the recalculation (F9) and the focus key (F8).
#include "app/formmain.h"
#include <QLineEdit>

void TFormMain::WireCorrection() {}

void TFormMain::ActionCountCorrectExecute() {}

void TFormMain::ActionFocusCorrectExecute()
{
    EditCorrect->setFocus();
}
