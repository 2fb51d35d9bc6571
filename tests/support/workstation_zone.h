#pragma once
// The workstation's time zone (TZ) for one test, the machine's again afterwards: the
// world is not this machine, and a server may run in another zone than its workstations.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class WorkstationZone {
public:
    explicit WorkstationZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~WorkstationZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    WorkstationZone(const WorkstationZone&) = delete;
    WorkstationZone& operator=(const WorkstationZone&) = delete;

private:
    bool had_;
    QByteArray old_;
};
