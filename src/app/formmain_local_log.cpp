// The local settings log in the window: restored settings come back into the controls
// (from either recorder), and the "База данных" page browses the rows of Setting.DBF
// read-only.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include "app/setting_grid_model.h"
#include "app/window_settings.h"
#include "records/local_log.h"
#include "records/setting_browse.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

const QString DbErrorCaption = QStringLiteral("Ошибка БД");

SettingGridModel* gridModel(const QTableView* grid)
{
    return qobject_cast<SettingGridModel*>(grid->model());
}

} // namespace

void TFormMain::WireLocalLog()
{
    databasePage().DBGrid1->setModel(new SettingGridModel(databasePage().DBGrid1));
    databasePage().DBGrid1->verticalHeader()->setDefaultSectionSize(databasePage().DBGrid1->fontMetrics().height() + 4);
    databasePage().DBGrid1->resizeColumnsToContents();  // the column titles show whole before any row
    // The rows shown never disagree with the filter: any change of it closes the view.
    connect(databasePage().SpinFilter, &QSpinBox::valueChanged, this, [this] { ActionCloseExecute(); });
    connect(databasePage().DTP1, &QDateEdit::dateChanged, this, [this] { ActionCloseExecute(); });
    connect(databasePage().DTP2, &QDateEdit::dateChanged, this, [this] { ActionCloseExecute(); });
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
    const SettingFilter filter{databasePage().SpinFilter->value(), databasePage().DTP1->date(), databasePage().DTP2->date()};
    DbOutcome<DbRows> rows = SettingTable::inDirectory(workDir()).selectFiltered(filter);
    if (!rows.ok()) {
        presenter().error(DbErrorCaption, rows.error());
        return false;
    }
    const int count = rows->recordCount();
    gridModel(databasePage().DBGrid1)->setRows(std::move(rows.value()));
    databasePage().DBGrid1->resizeColumnsToContents();
    databasePage().StatusBar2Panel0->setText(settingRowCountText(count));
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
    gridModel(databasePage().DBGrid1)->clear();
    databasePage().StatusBar2Panel0->clear();
    // The filter dates are set at start-up in either mode; the view is never offered
    // in production-database mode.
    actionList().ActionOpen->setEnabled(mode_.browsesLocalLog());
    actionList().ActionClose->setEnabled(false);
}
