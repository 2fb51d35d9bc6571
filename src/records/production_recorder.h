#pragma once
// The recorder of a workstation with the production database: programmings, the last
// settings, number proposals, programming history and rejects live in the plant's
// database. The meters take their time from the workstation, which follows the
// server's clock, and their drift is measured for the record. The connection, the
// workstation's identity, the clock sync and two queries come through ProductionLink,
// so tests can answer them.
#include "records/recorder.h"
#include "records/sql_database.h"

// The plant and operator an identified workstation records with.
struct Workstation {
    qint64 plantId = 0;
    qint64 personId = 0;
};

struct ProductionLink {
    // The open (or opening) connection, or why there is none.
    std::function<DbOutcome<SqlConnection*>()> database;
    // The identified workstation, identifying it first when needed; nothing when it
    // cannot be identified (the program is then ending and has said why).
    std::function<std::optional<Workstation>()> identified;
    // One row with the smallest unprogrammed number of the type, or no row.
    std::function<DbOutcome<DbRows>(int typeId)> smallestUnprogrammed;
    // The date-time of the meter's last recorded programming, null when there is none;
    // throws when the database fails.
    std::function<QDateTime(int number, int typeId)> lastProgramming;
    // The workstation clock from the server's before a settings write, identifying the
    // workstation first when needed; throws, with what to tell, when it cannot.
    std::function<void()> syncClock = [] {};
};

class ProductionRecorder : public Recorder {
public:
    explicit ProductionRecorder(ProductionLink link);

    RestoreOutcome restoreLastSettings() override;
    QString prepareWrite() override;
    bool measuresDrift() const override;
    RecordOutcome recordProgramming(const FinishedProgramming& done) override;
    ProposalOutcome proposeNumber(int meterTypeId) override;
    LastProgramming lastProgramming(int number, int meterTypeId) override;
    RejectStart startReject(int number, int meterTypeId) override;

private:
    ProductionLink link_;
};
