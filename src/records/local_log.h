#pragma once
// The local settings log: the row LogWriteLocal appends after a finished settings
// write, the values RestoreLastSettings loads back at start-up, and the "+" number
// proposal. Plain values in and out; the window reads its controls into these structs
// and applies the results.
#include "records/db_outcome.h"
#include "records/db_params.h"
#include "records/setting_table.h"
#include "records/written_settings.h"
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

// The window's state when a settings write has finished.
struct LocalWriteInput : WrittenSettings {
    quint8 statusByte = 0;  // StatusByte
    QDateTime now;          // the workstation clock as the row is written
};

// Display-set bit mask: bit 0 CheckBox1 "Суммарная" ... bit 3 CheckBox4 "Время".
int displaySetMask(const std::array<bool, 4>& boxes);

// QueryInsert's parameters for a finished write, or the conversion error of a current
// reading that is not a number (then no row is written); an empty current reading
// (not reported by the meter) stays NULL. `locale` gives the decimal
// separator the readings are shown with.
DbOutcome<DbParams> settingRowFromWrite(const LocalWriteInput& input, const QLocale& locale = QLocale());

struct LocalLogResult {
    enum class Outcome {
        Logged,
        BadReading,    // a current reading is not a number: error box with `message`
        InsertFailed,  // "Ошибка БД" box: "Ошибка записи в БД: " + `message`
    };
    Outcome outcome = Outcome::Logged;
    QString message;
    bool tableCreated = false;  // the table was missing and has been created (terminal log)
    // The current readings not known when the write finished ("Т1".."Т3"), left NULL.
    QStringList unknownReadings;
};

// The terminal line that names the current readings logged as unknown.
QString unknownReadingsLine(const QStringList& tariffs);

// LogWriteLocal: the row for `input`, appended to `table` (created first when missing).
LocalLogResult LogWriteLocal(const SettingTable& table, const LocalWriteInput& input,
                             const QLocale& locale = QLocale());

// What the local branch of RestoreLastSettings loads into the controls. An empty
// optional leaves that control as it is.
struct RestoredSettings {
    bool oneTariff = true;                                // CheckOneTarif
    std::optional<QString> password;                      // LabeledPass1
    std::array<std::optional<QString>, 6> zoneTariffs;    // ValueListEditor1 rows "0".."5"
    std::array<std::optional<QTime>, 6> zoneTimes;        // Picker_Zone0..5
    std::optional<std::array<bool, 4>> displaySet;        // CheckBox1..4
};

// From the last row written on the newest day; the defaults (one-tariff operation
// ticked, nothing else) for an empty table. A table that cannot be read gives its
// error, and then nothing is restored.
DbOutcome<RestoredSettings> restoreLastSettingsLocal(const SettingTable& table);

