/*
 * Splits the configured list on commas, looks up each name's device with devicePathOfPort and
 * records a problem text for unknown or already used devices. Faulty positions are still returned,
 * so the positions keep their configured order and numbering.
 */
#include "app/bench/bench_config.h"
#include <QStringList>

QList<BenchPositionConfig> parseBenchPositions(const QString& positions, const QList<PortEntry>& ports)
{
    QList<BenchPositionConfig> result;
    QStringList taken;  // device paths of the positions before
    for (const QString& part : positions.split(u',')) {
        BenchPositionConfig position;
        position.portName = part.trimmed();
        if (position.portName.isEmpty())
            continue;
        position.devicePath = devicePathOfPort(ports, position.portName);
        if (position.devicePath.isEmpty())
            position.problem = QStringLiteral("Порт %1 не найден: его нет среди портов компьютера и в группе [Ports] "
                                              "файла настроек. Укажите устройство порта в [Ports] или исправьте [Bench] Positions.")
                                   .arg(position.portName);
        else if (taken.contains(position.devicePath))
            position.problem = QStringLiteral("Порт %1 (%2) уже занят другой позицией стенда. Исправьте [Bench] Positions.")
                                   .arg(position.portName, position.devicePath);
        else
            taken.append(position.devicePath);
        result.append(position);
    }
    return result;
}
