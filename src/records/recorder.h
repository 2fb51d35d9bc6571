#pragma once
// What the window needs from storage, whichever storage the mode keeps: the last
// settings at start-up, what a settings write needs before it starts, whether drift is
// measured for the record, a finished programming, the number "+" proposes, the date of
// a meter's last programming and a reject. The mode picks one recorder at start-up;
// the window hands it plain values and shows the notices it gives back.
#include "programming/number_proposal.h"
#include "records/db_outcome.h"
#include "records/local_log.h"
#include "records/written_settings.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One thing the operator is told about a recorder's work, in the order it happened.
struct RecorderNotice {
    enum class Kind {
        TerminalLine,   // a warning line in the terminal log: `text`
        ErrorBox,       // an error box: `caption`, `text`
        DatabaseBox,    // a production-database box: `caption`, what to do (`text`), the server's `engineText`
        WriteResult,    // the write-result panel of the status bar: `text`
    };
    Kind kind = Kind::TerminalLine;
    QString caption;
    QString text;
    QString engineText;
    bool operator==(const RecorderNotice&) const = default;
};
using RecorderNotices = QList<RecorderNotice>;

// A finished settings write as the window saw it.
struct FinishedProgramming : WrittenSettings {
    quint8 statusByte = 0;      // StatusByte
    QDateTime now;              // the workstation clock as the write finished
    bool numberMarked = false;  // typed, proposed by "+" or scanned, not read from the meter
    quint32 readNumber = 0;     // ReadNumber: 0 when the meter had no number
    int meterTypeId = 0;        // MeterTypeId
    QString deltaText;          // LabeledDelta
};

struct RestoreOutcome {
    std::optional<RestoredSettings> settings;  // nothing: the controls keep their start-up values
    RecorderNotices notices;
};

struct RecordOutcome {
    bool recorded = false;  // a row (or the programming's rows) was written
    RecorderNotices notices;
};

struct ProposalOutcome {
    NumberProposal proposal;  // NoNumber as well when the query failed
    RecorderNotices notices;
};

// The last-programming query: not kept at all by a store without history.
struct LastProgramming {
    bool asked = false;  // false: this store keeps no history, nothing changes
    QDateTime time;      // null: none recorded, or the query failed
    RecorderNotices notices;
};

// A reject about to be classified: where the classifier stores the code and reads the
// codes used so far.
struct RejectStart {
    bool offered = false;  // false: no classifier opens
    qint64 electroId = 0;  // the meter in the database
    std::function<DbStatus(qint64 electroId, const QString& code)> store;
    std::function<DbOutcome<QStringList>()> usedCodes;
    RecorderNotices notices;
};

class Recorder {
public:
    virtual ~Recorder() = default;
    virtual RestoreOutcome restoreLastSettings() = 0;
    // Before a settings write (the window's or the bench's): empty when the write may
    // start, else why not; nothing is queued then.
    virtual QString prepareWrite() = 0;
    // Whether the meter's clock drift is measured while it is polled, to be recorded.
    virtual bool measuresDrift() const = 0;
    virtual RecordOutcome recordProgramming(const FinishedProgramming& done) = 0;
    virtual ProposalOutcome proposeNumber(int meterTypeId) = 0;
    virtual LastProgramming lastProgramming(int number, int meterTypeId) = 0;
    virtual RejectStart startReject(int number, int meterTypeId) = 0;
};
