#pragma once
// The recorder of a workstation with the production database: programmings, the last
// settings, number proposals, programming history and rejects live in the plant's
// database. The connection, the workstation's identity and two queries come from the
// window through ProductionLink, so tests can answer them.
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
};

class ProductionRecorder : public Recorder {
public:
    explicit ProductionRecorder(ProductionLink link);

    RestoreOutcome restoreLastSettings() override;
    RecordOutcome recordProgramming(const FinishedProgramming& done) override;
    ProposalOutcome proposeNumber(int meterTypeId) override;
    LastProgramming lastProgramming(int number, int meterTypeId) override;
    RejectStart startReject(int number, int meterTypeId) override;

private:
    ProductionLink link_;
};
