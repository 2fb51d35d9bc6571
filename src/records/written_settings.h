#pragma once
// What the window's controls hold when a settings write has finished: the part that
// both the local log and the production database record.
#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <array>

struct WrittenSettings {
    // "Установки для записи" check boxes.
    bool checkIndi = false;      // CheckIndi, display set
    bool checkTime = false;      // CheckTime, clock
    bool checkCorrect = false;   // CheckCorrect, daily correction
    bool checkPassword = false;  // CheckPassword, new password
    bool checkShedule = false;   // CheckShedule, tariff schedule
    bool checkOneTarif = false;  // CheckOneTarif, one-tariff operation

    qint64 number = 0;                       // SpinEdit_Number
    QString version;                         // LabeledVersion text
    quint32 operatingSeconds = 0;            // OperatingSeconds
    QString nCorrectText;                    // LabeledNCorrect text
    std::array<bool, 4> displaySet{};        // CheckBox1..CheckBox4
    QDate date;                              // DatePicker
    QTime time;                              // TimePicker
    bool summer = false;                     // CheckBoxClock
    int correction = 0;                      // SpinClock
    QString password;                        // LabeledPass1 text
    std::array<QString, 3> billingDayTexts;  // LabeledTariff1..3
    std::array<QString, 3> currentTexts;     // EditTariff1..3
    std::array<QString, 6> zoneTariffTexts;  // ValueListEditor1 rows "0".."5"
    std::array<QTime, 6> zoneTimes;          // Picker_Zone0..Picker_Zone5
    int billingDay = 1;                      // SpinDay
    int billingHour = 0;                     // SpinHour
};
