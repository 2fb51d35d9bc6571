#pragma once
// What a meter session asks of whoever operates it (the main window, a test, a bench):
// the operator's switches that decide what is read and logged, the workstation clock,
// and the password fields a PLC modem write's password request is built from.
#include <QByteArray>
#include <QDateTime>

class SessionOperator {
public:
    virtual ~SessionOperator() = default;
    // Warnings and traffic go to the terminal log only while it is switched on.
    virtual bool terminalEnabled() const = 0;
    // "Не считывать" boxes: the schedule with the billing day, the display set.
    virtual bool readsSchedule() const { return true; }
    virtual bool readsDisplaySet() const { return true; }
    // The clock drift is measured only where programmings are on record with a date.
    virtual bool measuresDrift() const { return false; }
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    // A settings write is read back and compared before it counts (`Verify` in the
    // configuration; on unless set to 0).
    virtual bool verifiesWrites() const { return true; }
    // Rebuilds the payload and checksum of the password request (code 20) of a write
    // that keeps no inputs of its own (the PLC modem's); a settings write's passwords
    // are those it was started with. Left as queued (zeros), the meter refuses it.
    virtual void refreshPassword(QByteArray& request) { (void)request; }
};
