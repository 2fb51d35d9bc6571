#pragma once
// The meter's state as readable JSON, so a run can start from a given meter and a test
// can check what the program wrote into it. Loading merges over a base state: a file
// may give only the keys it cares about.
#include "meter_model.h"
#include "meter_state.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// meterTime is written as "clock" for the reader; the offset is what reloads exactly.
QJsonObject meterStateToJson(const MeterState& state, const QDateTime& meterTime);

// Applies the keys present in `json` to `state`. "clockOffsetMs" wins over "clock"; a
// "clock" alone sets the meter's clock to that local time as of `localNow`. On a bad
// key or value, returns false with a message naming it and leaves `state` unchanged.
bool meterStateFromJson(const QJsonObject& json, MeterState& state, const QDateTime& localNow,
                        QString* error = nullptr);

// The clock writes as the dump lists them: when each arrived (local wall-clock time to
// the millisecond), the time it gave the meter, the difference and the meter's number.
// Only written out: a state file read back ignores them.
QJsonArray clockWritesJson(const QList<ClockWriteArrival>& writes);

bool saveMeterStateFile(const QString& path, const MeterState& state, const QDateTime& meterTime,
                        QString* error = nullptr);
// Writes `json` indented, replacing the file only once it is complete.
bool saveJsonFile(const QString& path, const QJsonObject& json, QString* error = nullptr);
bool loadMeterStateFile(const QString& path, MeterState& state, const QDateTime& localNow,
                        QString* error = nullptr);
