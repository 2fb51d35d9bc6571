#pragma once
// What the operator is told when a serial port cannot be opened: which device, the
// system's reason and what to do about it. The commonest case on Linux is a user who
// is not in the group that owns the serial devices (usually "dialout").
#include <QString>
#include <exception>

enum class PortOpenReason { Permission, Missing, Busy, Other };

// The reason behind an errno of a failed open (0: no device behind the port name).
PortOpenReason portOpenReason(int err);

// The device node as the system has it, for the permission advice.
struct DeviceNode {
    bool exists = false;
    QString group;       // group owning the node
    bool groupCanUse = false;  // the group has read and write permission
    QString owner;
};
DeviceNode deviceNodeOf(const QString& devicePath);

// The lines added below the heading: device, reason, remedy. `systemText` is the
// system's own wording of the error (strerror), empty when there is none. An empty
// path means no device stands behind the port name; `err` 0 an unknown reason.
QString portOpenAdvice(const QString& devicePath, int err, const QString& systemText, const DeviceNode& node);

// The whole text of the box: `heading` (as "Ошибка открытия порта COM1" or the serial
// component's own message), then the advice for the failure `e`.
QString portOpenMessage(const QString& heading, const QString& devicePath, const std::exception& e);
