#pragma once
// The lasting log of the bench: every attempt to program a meter, on the bench, on the
// conveyor or in the single window, is one line of a daily file beside Setting.DBF
// ("Bench-YYYY-MM-DD.csv"), so that the plant keeps a trace of what a meter took even
// when no row of the table was recorded. The file is CSV with a header, fields separated
// by semicolons and text in UTF-8 with a byte-order mark, as a spreadsheet opens it.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The outcome of one attempt, as its line names it.
enum class BenchOutcome {
    Written,    // "записан": the write finished and was recorded
    Failed,     // "ошибка": the write stopped, or its record could not be kept
    Missed,     // "пропущен": the meter answered and left without being written
    NoPort,     // "порт не открыт": the position could not be opened
};
QString benchOutcomeText(BenchOutcome outcome);

struct BenchLogEntry {
    QDateTime time;
    QString position;  // "1", "2", … on the bench; "Окно" for the single window
    QString port;      // "COM3"
    std::optional<std::uint32_t> number;  // the meter's, when it was read
    QString asked;     // what the write was to set, in the operator's words
    QString taken;     // what the meter acknowledged
    BenchOutcome outcome = BenchOutcome::Written;
    QString detail;    // the reason, as the window shows it
};

// The position of the single window in the log.
inline const QString SingleWindowPosition = QStringLiteral("Окно");

// The header line and the line of `entry`, without the line end.
QString benchLogHeader();
QString benchLogLine(const BenchLogEntry& entry);
// The fields of one line, quotes undone; the inverse of benchLogLine's quoting.
QStringList benchLogFields(const QString& line);

// Written, failed and missed meters of one port in a day.
struct BenchDayCount {
    int written = 0;
    int failed = 0;
    int missed = 0;
    bool operator==(const BenchDayCount&) const = default;
};

class BenchLog {
public:
    explicit BenchLog(QString directory) : directory_(std::move(directory)) {}

    QString pathFor(const QDate& day) const;
    // Appends `entry` to the file of its day (created with its header); an empty
    // string, or why the line could not be kept.
    QString append(const BenchLogEntry& entry) const;
    // The day's bench attempts counted by port; the single window's lines are not
    // the bench's.
    QHash<QString, BenchDayCount> countsOf(const QDate& day) const;

private:
    QString directory_;
};
