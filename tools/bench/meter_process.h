#pragma once
// A virtual meter in a process of its own (lentar-meter-sim), pacing its answers at the
// line speed, and what its traffic log says: each request with the size of its answer
// and, on a line of meters, when each meter arrived.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// One request as the meter saw it, and the answer it gave.
struct MeterExchange {
    double atMs = 0;  // the request was complete at the meter (its clock, ms)
    int requestCode = 0;
    int requestBytes = 0;
    int replyBytes = 0;  // 0 while the answer is not yet logged, or when none was given
};

// A meter of a line arriving: when, its number, and the index of the first exchange
// logged after it.
struct MeterArrival {
    double atMs = 0;
    unsigned number = 0;
    qsizetype firstExchange = 0;
};

class MeterProcess {
public:
    // The meter's link is `dir`/`name`, its traffic log `dir`/`name`.log.
    MeterProcess(const QString& dir, const QString& name);
    ~MeterProcess();

    // Starts `lentar-meter-sim --link LINK --pace --verbose` with `extra` options, and
    // waits until its link is there.
    bool start(const QStringList& extra, QString* error);
    // Ends the meter (SIGTERM: it writes its --dump file) and waits for it.
    void stop();
    bool running() const;
    QString link() const { return link_; }

    // What the meter logged so far.
    QList<MeterExchange> exchanges();
    QList<MeterArrival> arrivals();

private:
    void readLog();

    QString link_;
    QString logPath_;
    std::unique_ptr<QProcess> process_;
    QByteArray pending_;  // read, not yet a whole line
    qint64 logRead_ = 0;
    QList<MeterExchange> exchanges_;
    QList<MeterArrival> arrivals_;
};
