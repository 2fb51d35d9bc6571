#pragma once
// The bench's positions from the configuration: `[Bench] Positions=` names the ports of
// the bench in order, as names of the port list (`[Ports]` and the machine's own ports).
#include "link/port_list.h"
#include <QList>
#include <QString>

struct BenchPositionConfig {
    QString portName;    // as the configuration writes it, "COM3"
    QString devicePath;  // the device behind it; empty when no port has that name
    QString problem;     // why this position cannot work; empty when it can
    bool off = false;    // switched off by the operator (`[Bench] Off=`)
};

// One position per name of the comma-separated `positions`, in order; blanks around
// the names and empty names are dropped. A name the port list does not have, and a port
// already taken by an earlier position, carry their problem.
QList<BenchPositionConfig> parseBenchPositions(const QString& positions, const QList<PortEntry>& ports);
