// The reject command (F4, production-database mode only): the meter shown must be one
// of the plant's meters of its type (the recorder checks); then the reject classifier
// opens for it.
#include "app/formmain_p.h"
#include "app/labeled_edit.h"
#include "app/message_presenter.h"
#include "app/spoilage_window.h"
#include <QSpinBox>

void TFormMain::Private::ActionSpoilageExecute()
{
    auto* window = qobject_cast<TFormSpoilage*>(windows().FormSpoilage);
    if (!window)
        return;
    // 1-2. The recorder identifies the workstation first and checks the number; only
    // the production database keeps rejects.
    const int number = int(meterNumber());
    const RejectStart start = recorder->startReject(number, session_->engine().meterTypeId());
    showNotices(start.notices);
    if (!start.offered)
        return;

    // 3. The window stores for this meter, this operator and this plant.
    window->ElectroId = start.electroId;
    window->LabeledEdit1->setText(QString::number(number));
    window->presenter = &presenter();
    window->store = [store = start.store, window](const QString& code) { return store(window->ElectroId, code); };
    window->usedCodes = start.usedCodes;
    window->exec();
}
