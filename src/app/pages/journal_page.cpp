/*
 * Builds the "Журнал" page with two inner tabs, each with a read button, a progress gauge and an
 * export button. The annual journal is a fixed 13 by 5 grid beside a chart, and the consumption
 * journal a flat list. Button clicks are only re-emitted as the page's signals. follow connects a
 * JournalReading's signals, so the grid, chart, list and gauges redraw from the reading's own
 * table as it proceeds. setReadable enables the read buttons.
 */
#include "app/pages/journal_page.h"
#include "app/formmain_widgets.h"
#include "app/journal_chart.h"
#include "journals/journal_reading.h"
#include "journals/journal_replies.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace formmain;

namespace {

// QProgressBar ignores a value beyond its range; the gauge shows it as full instead.
void setProgress(QProgressBar* gauge, int value)
{
    // With a range of 0 to 10, a value of 14 shows as 10 and -2 as 0.
    gauge->setValue(std::clamp(value, gauge->minimum(), gauge->maximum()));
}

void startGauge(QProgressBar* gauge, int maximum)
{
    // Each read resets the gauge to 0 over its new range and shows it.
    gauge->setRange(0, maximum);
    gauge->setValue(0);
    gauge->setVisible(true);
}

QProgressBar* gauge(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setAccessibleName(QStringLiteral("Ход чтения"));
    // Hidden until the first read starts the gauge.
    bar->setVisible(false);
    return bar;
}

QWidget* journalTab(const char* name, const QString& caption)
{
    // Created without a parent; addTab in the constructor gives it one.
    auto* tab = new QWidget;
    tab->setObjectName(QLatin1String(name));
    tab->setAccessibleName(caption);
    return tab;
}

} // namespace

JournalPage::JournalPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet3"));
    setAccessibleName(QStringLiteral("Журнал"));
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setAccessibleName(QStringLiteral("Журналы"));
    PageControl2->setDocumentMode(true);  // tabs drawn flat, like buttons

    TabSheet7 = journalTab("TabSheet7", QStringLiteral("Годовой журнал"));
    BitBtn3 = button(TabSheet7, "BitBtn3", QStringLiteral("Прочитать"));
    BitBtn3->setAccessibleName(QStringLiteral("Прочитать годовой журнал"));
    Gauge1 = gauge(TabSheet7, "Gauge1");
    Panel4 = label(TabSheet7, "Panel4", QStringLiteral("Годовой журнал"));
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setFrameShadow(QFrame::Raised);
    // Every cell gets an item in the loop below, so the code that fills the grid calls
    // item()->setText without checking for null. Whatever is written must therefore stay within
    // rows 0 to 12 and columns 0 to 4.
    GridJour = new QTableWidget(13, 5, TabSheet7);
    GridJour->setObjectName(QStringLiteral("GridJour"));
    GridJour->setAccessibleName(QStringLiteral("Годовой журнал"));
    GridJour->horizontalHeader()->hide();
    GridJour->verticalHeader()->hide();
    GridJour->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridJour->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows as high as the text needs in the desktop's font.
    GridJour->verticalHeader()->setDefaultSectionSize(GridJour->fontMetrics().height() + 4);
    for (int row = 0; row < 13; ++row) {
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem;
            if (row == 0 || column == 0) {
                // The fixed row and column: headings, drawn like a header.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(GridJour->palette().button());
            }
            GridJour->setItem(row, column, item);
        }
    }
    BtnJournal = button(TabSheet7, "BtnJournal", QStringLiteral("Экспорт"));
    BtnJournal->setAccessibleName(QStringLiteral("Экспорт годового журнала"));
    auto* yearTop = new QHBoxLayout;
    yearTop->addWidget(BitBtn3);
    // The gauge takes the spare width between the read button and the export button.
    yearTop->addWidget(Gauge1, 1);
    yearTop->addStretch();
    yearTop->addWidget(BtnJournal);
    auto* year = new QVBoxLayout(TabSheet7);
    year->addLayout(yearTop);
    year->addWidget(Panel4);
    ChartJour = new JournalChart(TabSheet7);
    auto* yearBody = new QHBoxLayout;
    // The grid and the chart share the width equally.
    yearBody->addWidget(GridJour, 1);
    yearBody->addWidget(ChartJour, 1);
    year->addLayout(yearBody, 1);

    TabSheet8 = journalTab("TabSheet8", QStringLiteral("Журнал потребления"));
    BitBtn5 = button(TabSheet8, "BitBtn5", QStringLiteral("Прочитать"));
    BitBtn5->setAccessibleName(QStringLiteral("Прочитать журнал потребления"));
    Gauge2 = gauge(TabSheet8, "Gauge2");
    ListView1 = new QTreeWidget(TabSheet8);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Журнал потребления"));
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels(consumptionJournalTitles());
    BtnDiary = button(TabSheet8, "BtnDiary", QStringLiteral("Экспорт"));
    BtnDiary->setAccessibleName(QStringLiteral("Экспорт журнала потребления"));
    auto* diaryTop = new QHBoxLayout;
    diaryTop->addWidget(BitBtn5);
    diaryTop->addWidget(Gauge2, 1);
    diaryTop->addStretch();
    diaryTop->addWidget(BtnDiary);
    auto* diary = new QVBoxLayout(TabSheet8);
    diary->addLayout(diaryTop);
    diary->addWidget(ListView1, 1);

    PageControl2->addTab(TabSheet7, QStringLiteral("Годовой журнал"));
    PageControl2->addTab(TabSheet8, QStringLiteral("Журнал потребления"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(PageControl2);

    // The clicks are passed on as the page's signals; reading and exporting are done by whoever
    // listens.
    connect(BitBtn3, &QPushButton::clicked, this, &JournalPage::readAnnualClicked);
    connect(BitBtn5, &QPushButton::clicked, this, &JournalPage::readConsumptionClicked);
    connect(BtnJournal, &QPushButton::clicked, this, &JournalPage::exportAnnualClicked);
    connect(BtnDiary, &QPushButton::clicked, this, &JournalPage::exportConsumptionClicked);
}

void JournalPage::showAnnualTable(const JournalTable& annual)
{
    // Copies cell by cell over the table's own size, so a shorter table leaves the rest of the
    // grid as it was.
    for (int row = 0; row < annual.size(); ++row)
        for (int column = 0; column < annual[row].size(); ++column)
            GridJour->item(row, column)->setText(annual[row][column]);
}

void JournalPage::showAnnualValues(const JournalTable& annual, int row)
{
    // Fills columns 1 to 4 only; column 0, the row's heading, is left to the caller.
    for (int column = 1; column <= 4; ++column)
        GridJour->item(row, column)->setText(annual[row][column]);
}

void JournalPage::follow(const JournalReading& reading)
{
    // The reading is captured by pointer in each lambda; Qt removes the connections when either
    // the reading or the page is destroyed.
    const JournalReading* r = &reading;
    connect(r, &JournalReading::annualStarted, this, [this, r] {
        const JournalTable& annual = r->annual();
        // Every value row, 1 through JournalMonthCount, is refreshed from the reading's table at
        // the start, so values from an earlier read are replaced.
        for (int row = 1; row <= JournalMonthCount; ++row)
            showAnnualValues(annual, row);
        ChartJour->setEnergies(annualEnergies(annual));
        // The gauge counts months and is full at JournalMonthCount.
        startGauge(Gauge1, JournalMonthCount);
    });
    connect(r, &JournalReading::annualRowChanged, this, [this, r](int row, bool values) {
        const JournalTable& annual = r->annual();
        // The row's heading cell changes on every notice; its values and the chart change only
        // when `values` is true.
        GridJour->item(row, 0)->setText(annual[row][0]);
        if (values) {
            showAnnualValues(annual, row);
            ChartJour->setEnergies(annualEnergies(annual));
        }
    });
    connect(r, &JournalReading::annualProgress, this, [this](int months) { setProgress(Gauge1, months); });
    connect(r, &JournalReading::consumptionStarted, this, [this] {
        ListView1->clear();
        // The gauge is full once the reported page reaches JournalPageCount - 1; larger values are
        // clamped.
        startGauge(Gauge2, JournalPageCount - 1);
    });
    connect(r, &JournalReading::consumptionRecordAdded, this,
            [this](const QStringList& record) { new QTreeWidgetItem(ListView1, record); });
    connect(r, &JournalReading::consumptionProgress, this, [this](int page) { setProgress(Gauge2, page); });
}

void JournalPage::setReadable(bool annual, bool consumption)
{
    // Each journal's read button is enabled on its own.
    BitBtn3->setEnabled(annual);
    BitBtn5->setEnabled(consumption);
}
