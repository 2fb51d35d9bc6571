#pragma once
// The "Журнал" page: the annual journal and the consumption journal, each with its
// read button, progress bar, table and export button. It shows what a journal reading
// decodes; the operator's read and export clicks go out as signals.
#include "journals/journal_export.h"
#include <QWidget>

class JournalChart;
class JournalReading;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

class JournalPage : public QWidget {
    Q_OBJECT
public:
    explicit JournalPage(QWidget* parent = nullptr);

    // The whole annual table, headings included (start-up).
    void showAnnualTable(const JournalTable& annual);
    // What `reading` decodes from now on: the tables, the chart and the gauges.
    void follow(const JournalReading& reading);
    // "Прочитать" of each journal is offered only while its reading can start.
    void setReadable(bool annual, bool consumption);

signals:
    // The operator's "Прочитать" and "Экспорт" of each journal.
    void readAnnualClicked();
    void readConsumptionClicked();
    void exportAnnualClicked();
    void exportConsumptionClicked();

private:
    void showAnnualValues(const JournalTable& annual, int row);

    QTabWidget* PageControl2;
    QWidget* TabSheet7;  // "Годовой журнал"
    QPushButton* BitBtn3;
    QProgressBar* Gauge1;
    QLabel* Panel4;
    QTableWidget* GridJour;   // 13 x 5; row 0 and column 0 hold the headings
    JournalChart* ChartJour;  // monthly energy per tariff, beside GridJour
    QPushButton* BtnJournal;
    QWidget* TabSheet8;  // "Журнал потребления"
    QPushButton* BitBtn5;
    QProgressBar* Gauge2;
    QTreeWidget* ListView1;
    QPushButton* BtnDiary;
};
