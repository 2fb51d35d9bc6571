#pragma once
// The "База данных" page: the filter panel, the row count and the table view of the
// local settings log.
#include <QWidget>

class QDateEdit;
class QLabel;
class QSpinBox;
class QStatusBar;
class QTableView;

class DatabasePage : public QWidget {
public:
    explicit DatabasePage(QWidget* parent = nullptr);

    QWidget* Panel6;
    QLabel* Label4;
    QSpinBox* SpinFilter;
    QLabel* Label5;
    QDateEdit* DTP1;
    QLabel* Label6;
    QDateEdit* DTP2;
    QStatusBar* StatusBar2;
    QLabel* StatusBar2Panel0;
    QTableView* DBGrid1;
};
