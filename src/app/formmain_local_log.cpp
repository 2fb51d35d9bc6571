// The local settings log in the window: restored settings come back into the controls
// (from either recorder), and "Открыть" and "Закрыть" open and close the browse view
// of Setting.DBF on the "База данных" page.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include "app/window_settings.h"
#include "records/local_log.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

const QString DbErrorCaption = QStringLiteral("Ошибка БД");

} // namespace

void TFormMain::WireLocalLog()
{
    // The rows shown never disagree with the filter: any change of it closes the view.
    connect(&databasePage(), &DatabasePage::filterChanged, this, [this] { ActionCloseExecute(); });
}

void TFormMain::applyRestoredSettings(const RestoredSettings& restored)
{
    setupPage().CheckOneTarif->setChecked(restored.oneTariff);
    if (restored.password)
        setupPage().LabeledPass1->setText(*restored.password);
    for (int zone = 0; zone < 6; ++zone) {
        if (const auto& tariff = restored.zoneTariffs[std::size_t(zone)])
            setZoneTariffText(setupPage().ValueListEditor1, zone, *tariff);
        if (const auto& time = restored.zoneTimes[std::size_t(zone)]) {
            // Restored start times are taken as they are: no zone shift behind them.
            QTimeEdit* picker = setupPage().Picker_Zone[std::size_t(zone)];
            const QSignalBlocker quiet(picker);
            setPickerTime(picker, *time);
        }
    }
    if (restored.displaySet) {
        // Values from start-up carry no edit mark.
        const std::array<QCheckBox*, 4> boxes = {setupPage().CheckBox1, setupPage().CheckBox2, setupPage().CheckBox3, setupPage().CheckBox4};
        for (std::size_t bit = 0; bit < boxes.size(); ++bit) {
            const int mark = marks().mark(boxes[bit]);
            boxes[bit]->setChecked((*restored.displaySet)[bit]);
            marks().setMark(boxes[bit], mark);
        }
    }
}

bool TFormMain::reloadBrowseView()
{
    const DbStatus read = databasePage().browse(workDir());
    if (!read.ok()) {
        presenter().error(DbErrorCaption, read.error());
        return false;
    }
    return true;
}

void TFormMain::ActionOpenExecute()
{
    if (!reloadBrowseView())
        return;
    actionList().ActionOpen->setEnabled(false);
    actionList().ActionClose->setEnabled(true);
    pages().PageControl1->setCurrentWidget(pages().TabSheet5);
}

void TFormMain::ActionCloseExecute()
{
    databasePage().closeView();
    // The filter dates are set at start-up in either mode; the view is never offered
    // in production-database mode.
    actionList().ActionOpen->setEnabled(mode_.browsesLocalLog());
    actionList().ActionClose->setEnabled(false);
}
