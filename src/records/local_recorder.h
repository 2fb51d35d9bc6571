#pragma once
// The recorder of a workstation without the production database: the local settings
// log Setting.DBF in the working directory. It keeps no programming history and no
// rejects.
#include "records/recorder.h"
#include "records/setting_table.h"

class LocalRecorder : public Recorder {
public:
    explicit LocalRecorder(QString workDir);

    RestoreOutcome restoreLastSettings() override;
    QString prepareWrite() override;
    bool measuresDrift() const override;
    RecordOutcome recordProgramming(const FinishedProgramming& done) override;
    ProposalOutcome proposeNumber(int meterTypeId) override;
    LastProgramming lastProgramming(int number, int meterTypeId) override;
    RejectStart startReject(int number, int meterTypeId) override;

private:
    SettingTable table() const;

    QString workDir_;
};
