// The reject command (F4, production-database mode only): the meter shown must be one
// of the plant's meters of its type; then the reject classifier opens for it.
#include "app/formmain.h"
#include "app/labeled_edit.h"
#include "app/message_presenter.h"
#include "app/spoilage_window.h"
#include "records/production_programming.h"
#include "records/production_spoilage.h"
#include <QSpinBox>

void TFormMain::ActionSpoilageExecute()
{
    auto* window = qobject_cast<TFormSpoilage*>(FormSpoilage);
    if (!SqlMode || !window)
        return;
    // A reject is recorded with the plant and the operator: identify first.
    if (!ensureWorkstationIdentified())
        return;

    // 1-2.
    const DbOutcome<SqlConnection*> db = productionDatabase();
    const int number = SpinEdit_Number->value();
    const DbOutcome<qint64> electroId = db.ok() ? checkNumber(*db.value(), number, engine->MeterTypeId)
                                                : DbOutcome<qint64>(db.status());
    if (!electroId.ok()) {
        databaseError(QStringLiteral("Ошибка БД"),
                      QStringLiteral("Номер счетчика не проверен по БД, брак не записан. Проверьте сервер БД и "
                                     "повторите (F4)."),
                      electroId.error());
        return;
    }
    if (electroId.value() == 0) {
        presenter.error(QStringLiteral("Ошибка записи"), QStringLiteral("Номер прибора не описан в БД. Установите его."));
        return;
    }

    // 3. The window stores for this meter, this operator and this plant.
    SqlConnection* connection = db.value();
    window->ElectroId = electroId.value();
    window->LabeledEdit1->setText(QString::number(number));
    window->presenter = &presenter;
    window->store = [this, connection, window](const QString& code) {
        return storeReject(*connection, RejectRecord{window->ElectroId, PlantId, PersonId, code}).status();
    };
    window->usedCodes = [connection] { return usedRejectCodes(*connection); };
    window->exec();
}
