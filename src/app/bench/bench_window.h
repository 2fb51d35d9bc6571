#pragma once
// The window "Стенд": one row per position of the bench, each its own meter session on
// its own port. "Записать все" (F12) writes the settings chosen on "Установка" into
// every meter that answers; "Автоматически" lets each position write a meter that
// arrives by itself (the conveyor). Failures show in their rows, never in a box that
// would hold up the other positions.
#include "app/bench/bench_config.h"
#include "app/bench/bench_host.h"
#include <QList>
#include <QSet>
#include <QWidget>

class BenchPosition;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class BenchWindow : public QWidget {
    Q_OBJECT
public:
    // The columns of the table.
    enum Column { ColPosition, ColPort, ColNumber, ColVersion, ColClock, ColState, ColResult, ColumnCount };

    BenchWindow(const QList<BenchPositionConfig>& positions, BenchHost host, QWidget* parent = nullptr);
    ~BenchWindow() override;

    QTableWidget* table() const { return table_; }
    QPushButton* connectAllButton() const { return connectAll_; }
    QPushButton* disconnectAllButton() const { return disconnectAll_; }
    QPushButton* writeAllButton() const { return writeAll_; }
    QAction* writeAllAction() const { return writeAllAction_; }
    QCheckBox* automaticBox() const { return automatic_; }
    QLabel* statusLine() const { return status_; }
    const QList<BenchPosition*>& positions() const { return positions_; }

    void connectAll();
    void disconnectAll();
    void writeAll();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRow(int row);
    void writeEnded(BenchPosition* position, bool success);
    void showStatus();

    BenchHost host_;
    QList<BenchPosition*> positions_;
    QTableWidget* table_ = nullptr;
    QPushButton* connectAll_ = nullptr;
    QPushButton* disconnectAll_ = nullptr;
    QPushButton* writeAll_ = nullptr;
    QAction* writeAllAction_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QLabel* status_ = nullptr;

    // This shift's writes (since the window opened) and the last "Записать все".
    int written_ = 0;
    int failed_ = 0;
    QSet<BenchPosition*> batch_;  // positions whose write of "Записать все" is under way
    int batchWritten_ = 0;
    int batchFailed_ = 0;
    int batchSilent_ = 0;
    QString notice_;  // why "Записать все" did not start
};
