#pragma once
// The window "Стенд": one row per position of the bench, each its own meter session on
// its own port. "Записать все" (F12) writes the settings chosen on "Установка" into
// every meter that answers and has not been written since it arrived; "Повторить
// ошибки" writes again those whose write failed; a row's menu writes that position.
// "Автоматически" lets each position write a meter that arrives by itself (the
// conveyor); "Стоп" ends it. Failures show in their rows, never in a box that would
// hold up the other positions, and every attempt is a line of the bench's log.
#include "app/bench/bench_config.h"
#include "app/bench/bench_host.h"
#include "app/bench/bench_log.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

class BenchPosition;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class BenchWindow : public QWidget {
    Q_OBJECT
public:
    // The columns of the table.
    enum Column {
        ColPosition,  // checkable: the position is switched on
        ColPort,
        ColNumber,
        ColVersion,
        ColClock,
        ColState,
        ColWrittenToday,
        ColFailedToday,
        ColResult,
        ColumnCount
    };

    BenchWindow(const QList<BenchPositionConfig>& positions, BenchHost host, QWidget* parent = nullptr);
    ~BenchWindow() override;

    QTableWidget* table() const { return table_; }
    QPushButton* connectAllButton() const { return connectAll_; }
    QPushButton* disconnectAllButton() const { return disconnectAll_; }
    QPushButton* writeAllButton() const { return writeAll_; }
    QPushButton* retryFailedButton() const { return retryFailed_; }
    QPushButton* stopButton() const { return stop_; }
    QAction* writeAllAction() const { return writeAllAction_; }
    QAction* writePositionAction() const { return writePosition_; }
    QCheckBox* automaticBox() const { return automatic_; }
    QLabel* statusLine() const { return status_; }
    const QList<BenchPosition*>& positions() const { return positions_; }

    void connectAll();
    void disconnectAll();
    void writeAll();
    void retryFailed();
    void writePosition(int row);
    void stop();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Batch { All, Failed, One };
    void startBatch(const QList<BenchPosition*>& targets, Batch kind);
    void showRow(int row);
    void attemptEnded(int row, BenchLogEntry entry);
    // Positions of the batch that no longer write nor wait leave it.
    void settleBatch();
    void endBatchIfDone();
    void positionSwitched(QTableWidgetItem* item);
    void automaticToggled(bool on);
    void showStatus();

    BenchHost host_;
    QList<BenchPosition*> positions_;
    QTableWidget* table_ = nullptr;
    QPushButton* connectAll_ = nullptr;
    QPushButton* disconnectAll_ = nullptr;
    QPushButton* writeAll_ = nullptr;
    QPushButton* retryFailed_ = nullptr;
    QPushButton* stop_ = nullptr;
    QAction* writeAllAction_ = nullptr;
    QAction* writePosition_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QLabel* status_ = nullptr;
    bool sized_ = false;
    bool showingRow_ = false;

    // Today's attempts by port, from the log and kept up as they end.
    QDate day_;
    QHash<QString, BenchDayCount> today_;
    // The batch under way ("Записать все", a retry, one position) and its counts.
    QSet<BenchPosition*> batch_;
    Batch batchKind_ = Batch::All;
    struct BatchCounts {
        int written = 0, failed = 0, missed = 0, silent = 0, noPort = 0, done = 0, cancelled = 0;
    } counts_;
    QString notice_;  // what the last batch did, or why it did not start
    QString logProblem_;  // why the log could not be kept
};
