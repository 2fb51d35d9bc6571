#pragma once
// The "Журнал" page: the annual journal and the consumption journal, each with its
// read button, progress bar, table and export button.
#include <QWidget>

class JournalChart;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

class JournalPage : public QWidget {
public:
    explicit JournalPage(QWidget* parent = nullptr);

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
