#pragma once
// What the bench asks of the program around it: the operator's choices of the main
// window (the settings of "Установка", the "Не считывать" boxes, the port speed), the
// workstation clock, and the recorder that keeps every finished write. Tests answer
// it themselves.
#include "app/bench/bench_log.h"
#include "programming/password.h"
#include "programming/settings_write.h"
#include "records/recorder.h"
#include "serial/vacomm_settings.h"
#include <QDateTime>
#include <functional>
#include <optional>

class MeterSession;

struct BenchHost {
    std::function<bool()> readsSchedule = [] { return true; };
    std::function<bool()> readsDisplaySet = [] { return true; };
    std::function<bool()> measuresDrift = [] { return false; };
    std::function<bool()> verifiesWrites = [] { return true; };
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<TVaBaudrate()> baudrate = [] { return br4800; };
    // The settings chosen on "Установка"; the bench switches the number's write off.
    std::function<SettingsWriteRead()> settings;
    // Before writes start (the workstation clock from the server in the production
    // mode): why they cannot start, empty when they can.
    std::function<QString()> prepareWrite = [] { return QString(); };
    // The date of a meter's last recorded programming, which its clock drift is measured
    // from, where the recorder keeps a history (no value: it keeps none).
    std::function<std::optional<QDateTime>(int number, int typeId)> lastProgramming =
        [](int, int) { return std::optional<QDateTime>(); };
    // A finished write of a position, recorded as a single write is.
    std::function<RecordOutcome(const MeterSession&)> record;
    // A line for the main window's terminal log (the recorder's warnings).
    std::function<void(const QString&)> terminalLine = [](const QString&) {};
    // A line of the bench's lasting log; why it could not be kept, empty when it was.
    std::function<QString(const BenchLogEntry&)> log = [](const BenchLogEntry&) { return QString(); };
    // The bench's written and failed attempts of a day, by port, from that log.
    std::function<QHash<QString, BenchDayCount>(const QDate&)> dayCounts = [](const QDate&) {
        return QHash<QString, BenchDayCount>();
    };
    // A meter took the new password of a write with `fields`: the page follows it.
    std::function<void(const PasswordFields&)> newPasswordTaken = [](const PasswordFields&) {};
    // "Установка" becomes read-only saying `why`; editable again when `why` is empty.
    std::function<void(const QString& why)> lockSettings = [](const QString&) {};
    // The ports of the positions switched off, to be kept in the configuration.
    std::function<void(const QStringList&)> savePositionsOff = [](const QStringList&) {};
};
