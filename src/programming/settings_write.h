#pragma once
// The settings write (F12): the request frames that program every ticked group of
// settings into the meter, in the order they are sent.
#include "programming/schedule.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

// Everything the write reads from the main window, under the names of its controls.
struct SettingsWriteInput {
    // " Установки для записи "
    QString LabeledPass2;        // access password
    QString LabeledPass1;        // new password
    bool CheckPassword = false;  // "Записать новый пароль"
    bool CheckTime = true;       // "Установить время"
    bool CheckCorrect = false;   // "Установить суточную коррекцию"
    bool CheckShedule = false;   // "Записать расписание"
    bool CheckIndi = false;      // "Установить индикацию"
    bool CheckReset = false;     // "Сброс показ. на расч. день и час": ticked and not hidden

    // " Календарь : "
    QDate DatePicker;
    QTime TimePicker;
    // Neither picker carries an edit mark: they follow the workstation clock, and the
    // clock written is the workstation's time at the moment the meter receives it,
    // taken when the request goes out. Otherwise the pickers' time is written as set.
    bool clockFollowsWorkstation = false;
    bool CheckBoxClock = true;   // "Автопереход на летнее время"
    int SpinClock = 1;           // daily correction, -31..31

    // Factory number, written only when the operator, "+" or the scanner set it.
    int SpinEdit_Number = 0;
    bool SpinEdit_NumberMarked = false;

    // " Расписание : "
    bool CheckOneTarif = false;  // "Работа по одному тарифу"
    Schedule zones = designTimeSchedule();  // ValueListEditor1 rows and Picker_Zone0..5
    int SpinDay = 1;             // billing day, 1..31
    int SpinHour = 0;            // billing hour, 0..23

    // Display set: "Суммарная", "На расч. день", "Дата", "Время".
    bool CheckBox1 = false;
    bool CheckBox2 = false;
    bool CheckBox3 = false;
    bool CheckBox4 = false;
};

// The input as read from the window, or why the settings cannot be written as they are.
struct SettingsWriteRead {
    std::optional<SettingsWriteInput> input;
    QString error;
};

// Two decimal digits in one byte, tens in the high nibble.
std::uint8_t bcd(int value);

// Codes 1, 17 and 20 that open every write sequence: the meter's number and counter
// are read afresh, then the access password (queued as zeros, filled in when sent).
QList<QByteArray> writePreamble();

// The whole settings write, preamble first, one request per ticked group.
QList<QByteArray> buildSettingsWrite(const SettingsWriteInput& input);

// Payloads of the single requests (offset 2 onward of the frame).
// Code 5: the clock one second ahead of date + time, which covers the wait in the queue.
QByteArray clockPayload(const QDate& date, const QTime& time, bool summerTime);
// Code 5: the clock at exactly `moment` (its whole second).
QByteArray clockPayloadAt(const QDateTime& moment, bool summerTime);
// Code 2: the factory number, 24 bits, least significant byte first.
QByteArray numberPayload(std::uint32_t number);
// Code 7: magnitude in bits 0-4, bit 5 set for a correction of 0 or more.
std::uint8_t correctionByte(int correction);
// Code 9: tariff, start hour and minute of each zone; empty for one-tariff operation.
QByteArray schedulePayload(const Schedule& zones, bool oneTariff);
// Code 35: billing hour, then billing day.
QByteArray billingPayload(int day, int hour);
// Code 14: bit 0 total, bit 1 billing day, bit 2 date, bit 3 time.
std::uint8_t displayByte(bool total, bool billingDay, bool date, bool time);
