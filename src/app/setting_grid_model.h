#pragma once
// The rows of the local settings log as DBGrid1 shows them: the grid's 33 columns in
// order with their titles, the computed summer-time column, read-only. Empty while the
// browse view is closed; the titles are there either way.
#include "records/db_rows.h"
#include <QAbstractTableModel>
#include <QLocale>

class SettingGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SettingGridModel(QObject* parent = nullptr);

    // Opens the view on these rows (the columns are found by name) or empties it.
    void setRows(DbRows rows);
    void clear() { setRows(DbRows()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of one cell as the grid shows it.
    QString cellText(int row, int column) const;

private:
    DbRows rows_;
    std::vector<int> sourceColumns_;  // per grid column: the column of rows_, or -1
    QLocale locale_;
};
