#pragma once
// The workstation's benchmark: the real main window (offscreen) in this process,
// against the virtual meter pacing its answers at the line speed in another process,
// so the CPU and memory measured here are the program's alone.
//
// Each figure is a function that adds lines to the report; main.cpp runs them in
// order on one session. A new figure is a new file with its function and one line in
// main.cpp's list.
#include "meter_process.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TFormMain;
class QTemporaryDir;
class RecordingPresenter;


// One line of the report: what, the measured value, and the goal it is held against.
struct Figure {
    QString name;
    QString value;
    QString goal;
};

// Median and 99th percentile of a set of samples (nearest rank); 0 for none.
struct Spread {
    double median = 0;
    double p99 = 0;
};
Spread spreadOf(QList<double> samples);

// The ideal time of one exchange, from its request complete at the meter to the next
// request: the meter's answer on the line at `baud`, the 50 ms send timer and the 10 ms
// parity pause.
double idealExchangeMs(const MeterExchange& exchange, int baud);

// Each exchange's time (from its request complete at the meter to the next request)
// against its ideal.
QList<double> exchangeRatios(const QList<MeterExchange>& exchanges, int baud);

// This process's CPU time so far (user and system), s.
double processCpuSeconds();
// This process's resident memory, MB.
double residentMb();

// Runs the event loop for `ms`, or until `done` holds (checked every 20 ms).
void runEvents(int ms, const std::function<bool()>& done = {});

// How long each polling measurement lasts (BENCH_SECONDS, 30 by default).
int benchSeconds();

// The time a byte takes on the line at `baud`: start bit, 8 data bits, the address
// (parity) bit and a stop bit.
constexpr int BitsPerByte = 11;
inline double byteMs(int baud) { return 1000.0 * BitsPerByte / baud; }

class BenchSession {
public:
    BenchSession();
    ~BenchSession();

    // The process's age: from the start of this program to now.
    static double processAgeMs();

    // Builds and shows the main window; the time from the process start to the first
    // painted window is kept as `windowMs`.
    void openWindow();
    double windowMs = 0;
    TFormMain& window() { return *window_; }

    // Starts the virtual meter (pacing at 4800 baud), once; its link is `meterLink()`.
    bool startMeter(QString* error);
    QString meterLink() const;
    // Starts the meter where needed and connects the window to it at `baud`.
    bool connectMeter(int baud, QString* error);
    int baud = 4800;

    // The minimal poller's figures, measured against the same meter before the
    // window polls it: what the program's figures are held against.
    double pollerCpuShare = 0;
    double pollerExchangeRatio = 0;

    // Runs the event loop for `ms`, or until `done` holds.
    void run(int ms, const std::function<bool()>& done = {});

    // The exchanges the meter logged so far (read from its traffic log).
    QList<MeterExchange> exchanges();

    // The directory holding the window's working files.
    QString workDir() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<TFormMain> window_;
    std::unique_ptr<MeterProcess> meter_;
};

using FigureFunction = std::function<QList<Figure>(BenchSession&)>;

QList<Figure> windowFigures(BenchSession& session);    // time to the first window
QList<Figure> pollerFigures(BenchSession& session);    // the minimal poller alone
QList<Figure> pollingFigures(BenchSession& session);   // exchange ratio, CPU, memory
QList<Figure> journalFigures(BenchSession& session);   // a full consumption-journal reading
QList<Figure> appendFigures(BenchSession& session);    // local log append with fsync
// With BENCH_BENCH=1 (they take minutes):
QList<Figure> benchFigures(BenchSession& session);     // "Записать все" on 1 and 8 positions; 8 polling
QList<Figure> keptScheduleFigures(BenchSession& session);  // a bench of 8 whose two meters keep their old schedule
QList<Figure> conveyorFigures(BenchSession& session);  // a line of 20 meters through one position
// Ten quick rounds on 8 positions, a gapless line of 25, a bench of 32 polling.
QList<Figure> paceFigures(BenchSession& session);
