#pragma once
// The "База данных" page: the filter panel, the row count and the read-only view of the
// local settings log. The view is open while it shows rows; any change of the filter
// is announced, so that the rows shown never disagree with it.
#include "records/db_outcome.h"
#include <QWidget>

class QDate;
class QDateEdit;
class QLabel;
class QSpinBox;
class QStatusBar;
class QTableView;
class SettingGridModel;

class DatabasePage : public QWidget {
    Q_OBJECT
public:
    explicit DatabasePage(QWidget* parent = nullptr);

    // Both filter dates on `today`, as at start-up.
    void startFilterAt(const QDate& today);
    // The rows of the local table in `directory` that pass the operator's filter into the
    // view, with their count; when the table cannot be read, the failure, and the view
    // stays as it was.
    DbStatus browse(const QString& directory);
    // The view closes: no rows, no count.
    void closeView();

signals:
    // The operator changed the number or a date of the filter.
    void filterChanged();

private:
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
    SettingGridModel* rows_;
};
