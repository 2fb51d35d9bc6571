// Daily clock correction: the recalculation (F9) and the focus key (F8). Only master
// mode shows the recalculation group and lets SpinClock be typed into, so both keys do
// nothing in the other modes.
#include "app/formmain.h"
#include "app/text_length_limit.h"
#include "programming/clock_correction.h"
#include <QAction>
#include <QLineEdit>
#include <QSpinBox>

void TFormMain::WireCorrection()
{
    connect(setupPage().EditCorrect, &QLineEdit::textChanged, this, [this] { EditCorrectChange(); });
    // The correction is typed with at most two characters ("-9" to "31").
    new TextLengthLimit(setupPage().SpinClock, 2);
}

void TFormMain::EditCorrectChange()
{
    actionList().ActionCountCorrect->setEnabled(acceptedMeasuredFigure(setupPage().EditCorrect->text()).has_value());
}

void TFormMain::ActionCountCorrectExecute()
{
    if (!mode_.correctsClock())
        return;
    const auto figure = acceptedMeasuredFigure(setupPage().EditCorrect->text());
    if (!figure)
        return;
    // SpinClock's own change handler gives it the edit mark, so the next poll reply
    // does not overwrite the recalculated value.
    setupPage().SpinClock->setValue(limitCorrection(correctionFromFigure(*figure)));
}

void TFormMain::ActionFocusCorrectExecute()
{
    if (!mode_.correctsClock())
        return;
    setupPage().EditCorrect->setFocus();
}
