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
    DBGrid1->setModel(new SettingGridModel(DBGrid1));
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->resizeColumnsToContents();  // the column titles show whole before any row
    // The rows shown never disagree with the filter: any change of it closes the view.
    connect(SpinFilter, &QSpinBox::valueChanged, this, [this] { ActionCloseExecute(); });
    connect(DTP1, &QDateEdit::dateChanged, this, [this] { ActionCloseExecute(); });
    connect(DTP2, &QDateEdit::dateChanged, this, [this] { ActionCloseExecute(); });
}

void TFormMain::applyRestoredSettings(const RestoredSettings& restored)
{
    CheckOneTarif->setChecked(restored.oneTariff);
    if (restored.password)
        LabeledPass1->setText(*restored.password);
    for (int zone = 0; zone < 6; ++zone) {
        if (const auto& tariff = restored.zoneTariffs[std::size_t(zone)])
            setZoneTariffText(ValueListEditor1, zone, *tariff);
        if (const auto& time = restored.zoneTimes[std::size_t(zone)]) {
            // Restored start times are taken as they are: no zone shift behind them.
            QTimeEdit* picker = Picker_Zone[std::size_t(zone)];
            const QSignalBlocker quiet(picker);
            setPickerTime(picker, *time);
        }
    }
    if (restored.displaySet) {
        // Values from start-up carry no edit mark.
        const std::array<QCheckBox*, 4> boxes = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
        for (std::size_t bit = 0; bit < boxes.size(); ++bit) {
            const int mark = marks.mark(boxes[bit]);
            boxes[bit]->setChecked((*restored.displaySet)[bit]);
            marks.setMark(boxes[bit], mark);
        }
    }
}

bool TFormMain::reloadBrowseView()
{
    const SettingFilter filter{SpinFilter->value(), DTP1->date(), DTP2->date()};
    DbOutcome<DbRows> rows = SettingTable::inDirectory(workDir).selectFiltered(filter);
    if (!rows.ok()) {
        presenter.error(DbErrorCaption, rows.error());
        return false;
    }
    const int count = rows->recordCount();
    gridModel(DBGrid1)->setRows(std::move(rows.value()));
    DBGrid1->resizeColumnsToContents();
    StatusBar2Panel0->setText(settingRowCountText(count));
    return true;
}

void TFormMain::ActionOpenExecute()
{
    if (!reloadBrowseView())
        return;
    ActionOpen->setEnabled(false);
    ActionClose->setEnabled(true);
    PageControl1->setCurrentWidget(TabSheet5);
}

void TFormMain::ActionCloseExecute()
{
    gridModel(DBGrid1)->clear();
    StatusBar2Panel0->clear();
    // The filter dates are set at start-up in either mode; the view is never offered
    // in production-database mode.
    ActionOpen->setEnabled(!SqlMode);
    ActionClose->setEnabled(false);
}
