#pragma once
// A workstation with a bench, for the bench's figures: the main window in master mode
// whose `[Bench] Positions=` names one position per virtual meter, each meter pacing at
// 4800 baud in a process of its own on its own pseudo-terminal, and the window "Стенд"
// opened from the menu. It works in a directory of its own under the session's.
#include "meter_process.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class BenchWindow;
struct Figure;
class QTemporaryDir;
class RecordingPresenter;
class TFormMain;

class BenchStation {
public:
    // One position per entry of `meterOptions`: the meter-sim options of its meter.
    BenchStation(const QString& parentDir, const QList<QStringList>& meterOptions);
    ~BenchStation();

    // Whether the window's settings writes are read back ([Verify] of its
    // configuration); set before start().
    void setVerifyWrites(bool verify) { verifyWrites_ = verify; }
    // Starts the meters, then the window, and opens "Стенд"; false with the reason.
    bool start(QString* error);
    QString dir() const;
    TFormMain& window() { return *window_; }
    BenchWindow& bench();
    MeterProcess& meter(int i) { return *meters_[i]; }
    int count() const { return int(meters_.size()); }

    // Ticks every group of "Установка" a bench writes: the clock, the schedule with the
    // billing day, the display, the daily correction, the reset and a new password
    // (`newPassword`, opened with `password`). Never the factory number.
    void tickEveryGroup(const QString& password, const QString& newPassword);
    // Every position hears its meter and has its readings in.
    bool allReadingsIn() const;
    // The rows of Setting.DBF, as its header counts them (0 when there is no table).
    int settingRows() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<RecordingPresenter> presenter_;
    std::vector<std::unique_ptr<MeterProcess>> meters_;
    QList<QStringList> meterOptions_;
    bool verifyWrites_ = true;
    std::unique_ptr<TFormMain> window_;
};

// The station's positions polling for the benchmark's seconds: exchange time against the
// ideal (median and p99 over every position), the process's CPU share and resident
// memory, as figures named "<label> polling: …".
QList<Figure> stationPollingFigures(BenchStation& station, int baud, const QString& label);
