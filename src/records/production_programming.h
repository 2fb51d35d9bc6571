#pragma once
// Recording a finished settings write in the production database: the number checks,
// then one programming operation with its settings row and, for a meter that had no
// number before, its modem row, all in one transaction.
#include "records/db_outcome.h"
#include "records/db_params.h"
#include "records/sql_database.h"
#include "records/written_settings.h"
#include <QDate>
#include <QLocale>
#include <QString>
#include <QList>
#include <QTime>
#include <array>
#include <optional>

// The window's state when a settings write has finished.
struct ProgrammingInput : WrittenSettings {
    bool numberMarked = false;  // typed, proposed by "+" or scanned, not read from the meter
    quint32 readNumber = 0;     // ReadNumber: 0 when the meter had no number
    int meterTypeId = 0;        // MeterTypeId
    qint64 plantId = 0;         // PlantId
    qint64 personId = 0;        // PersonId
    QString deltaText;          // LabeledDelta
};

// The rows of one programming, apart from the operation id they get when inserted.
struct ProgrammingRows {
    DbParams settings;               // QueryIns
    std::optional<DbParams> modem;   // QueryInsPlm, for a meter that had no number
    // Tariffs (1..3) whose current reading was not a number: recorded as NULL.
    QList<int> unknownCurrentTariffs;
};

// Pure: what InsertProgramming writes for `input`. `locale` reads the readings and the
// drift figure the way the window shows them.
ProgrammingRows programmingRows(const ProgrammingInput& input, const QLocale& locale = QLocale());

// InsertProgramming: the operation (type 3, successful) for meter `electroId`, its
// settings row and its modem row in one transaction; nothing stays when any of them
// fails. The operation id is the one the server gave the inserted row. Gives it back.
// A number given by hand (`numberMarked`) that `set_dm` holds already, or that another
// workstation records at the same moment, fails it with isDuplicateNumber().
DbOutcome<qint64> InsertProgramming(SqlConnection& db, qint64 electroId, const ProgrammingInput& input,
                                    const ProgrammingRows& rows);

struct SqlLogResult {
    enum class Outcome {
        Recorded,
        UnknownNumber,    // the number is not listed for the meter's type
        DuplicateNumber,  // a typed, proposed or scanned number that `set_dm` already holds
        Failed,           // a database error: `message`; nothing recorded
    };
    Outcome outcome = Outcome::Recorded;
    QString message;
    qint64 operationId = 0;
    QList<int> unknownCurrentTariffs;  // of the recorded row
};

bool isDuplicateNumber(const DbStatus& status);

// LogWriteSql without the window.
SqlLogResult LogWriteSql(SqlConnection& db, const ProgrammingInput& input, const QLocale& locale = QLocale());

// QueryCheckNumber: the `electro_id` of the meter with this number and type, 0 when the
// table of meters does not list it.
DbOutcome<qint64> checkNumber(SqlConnection& db, qint64 number, int typeId);
