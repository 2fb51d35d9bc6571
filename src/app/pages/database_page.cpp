/*
 * Builds the database page: a filter panel of a number and two dates, a status bar with the row
 * count, and a read-only table view over a SettingGridModel. Edits of the filter only emit
 * filterChanged. browse reads the local table through SettingTable with the current filter and
 * replaces the model's rows. closeView empties both the model and the count.
 */
#include "app/pages/database_page.h"
#include "app/plain_text.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include "app/setting_grid_model.h"
#include "app/text_fit.h"
#include "records/setting_browse.h"
#include "records/setting_table.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

using namespace formmain;

namespace {

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    fitWidthTo(picker, everyDateText(picker));
    return picker;
}

} // namespace

DatabasePage::DatabasePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet5"));
    setAccessibleName(QStringLiteral("База данных"));

    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setAccessibleName(QStringLiteral("Фильтр"));
    Label4 = label(Panel6, "Label4", QStringLiteral("Номер:"));
    SpinFilter = spin(Panel6, "SpinFilter", 0, std::numeric_limits<int>::max(), 0);
    attachLabel(Label4, SpinFilter);
    Label5 = label(Panel6, "Label5", QStringLiteral("c"));
    DTP1 = datePicker(Panel6, "DTP1");
    attachLabel(Label5, DTP1);
    Label6 = label(Panel6, "Label6", QStringLiteral("по"));
    DTP2 = datePicker(Panel6, "DTP2");
    attachLabel(Label6, DTP2);
    auto* filter = new QHBoxLayout(Panel6);
    filter->setContentsMargins(4, 4, 4, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, SpinFilter, Label5, DTP1, Label6, DTP2})
        filter->addWidget(w);
    filter->addStretch();

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Записи журнала установок"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_ = new SettingGridModel(DBGrid1);
    DBGrid1->setModel(rows_);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->resizeColumnsToContents();  // the column titles show whole before any row

    StatusBar2 = new QStatusBar(this);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->setAccessibleName(QStringLiteral("Число записей"));
    StatusBar2->setSizeGripEnabled(false);
    StatusBar2Panel0 = plainLabel(new QLabel(StatusBar2));
    StatusBar2Panel0->setObjectName(QStringLiteral("StatusBar2Panel0"));
    StatusBar2Panel0->setAccessibleName(QStringLiteral("Число записей"));
    StatusBar2->addWidget(StatusBar2Panel0, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(Panel6);
    // The status bar sits between the filter and the grid; only the grid takes the spare height
    // (stretch 1).
    page->addWidget(StatusBar2);
    page->addWidget(DBGrid1, 1);

    // The three editors only announce the change; the page never re-reads rows itself, which is
    // left to whoever listens.
    connect(SpinFilter, &QSpinBox::valueChanged, this, &DatabasePage::filterChanged);
    connect(DTP1, &QDateEdit::dateChanged, this, &DatabasePage::filterChanged);
    connect(DTP2, &QDateEdit::dateChanged, this, &DatabasePage::filterChanged);
}

void DatabasePage::startFilterAt(const QDate& today)
{
    // Setting the dates emits dateChanged, and so filterChanged, when they differ from what the
    // pickers held.
    DTP1->setDate(today);
    DTP2->setDate(today);
}

DbStatus DatabasePage::browse(const QString& directory)
{
    // The filter is read from the widgets at the moment of the call: the number, then the from and
    // to dates.
    const SettingFilter filter{SpinFilter->value(), DTP1->date(), DTP2->date()};
    DbOutcome<DbRows> rows = SettingTable::inDirectory(directory).selectFiltered(filter);
    // On failure the status is returned before the model or the count is touched, so the view
    // keeps its earlier rows.
    if (!rows.ok())
        return rows.status();
    // Taken before the rows are moved into the model.
    const int count = rows->recordCount();
    rows_->setRows(std::move(rows.value()));
    // Resized after the rows arrive, so the widest value, not just the title, sets each width.
    DBGrid1->resizeColumnsToContents();
    StatusBar2Panel0->setText(settingRowCountText(count));
    return DbStatus::success();
}

void DatabasePage::closeView()
{
    // Both the model and the count are emptied; the filter keeps its values.
    rows_->clear();
    StatusBar2Panel0->clear();
}
