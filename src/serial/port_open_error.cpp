/*
 * Builds the text shown when a serial device cannot be opened. portOpenReason sorts the errno into
 * a reason, deviceNodeOf reads the node's owner, group and group permission bits, and
 * portOpenAdvice joins a device line, an optional cause line and a remedy for the reason.
 * portOpenMessage takes the errno and system text from the exception and also reads the node
 * before building the advice.
 */
#include "serial/port_open_error.h"
#include "serial/vacomm_error.h"
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <QFile>

PortOpenReason portOpenReason(int err)
{
    switch (err) {
    // Zero counts as a missing device, matching a port name with no device behind it.
    case 0:
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return PortOpenReason::Missing;
    case EACCES:
    case EPERM:
        return PortOpenReason::Permission;
    case EBUSY:
    case EWOULDBLOCK:
        return PortOpenReason::Busy;
    default:
        return PortOpenReason::Other;
    }
}

DeviceNode deviceNodeOf(const QString& devicePath)
{
    DeviceNode node;
    struct stat st {};
    // An empty path or a failed stat leaves every field at its default: not existing, empty group
    // and owner, no group access.
    if (devicePath.isEmpty() || ::stat(QFile::encodeName(devicePath).constData(), &st) != 0)
        return node;
    node.exists = true;
    // Both read and write bits are needed; a node the group may only read counts as unusable by
    // the group.
    node.groupCanUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (const group* g = ::getgrgid(st.st_gid))
        node.group = QString::fromLocal8Bit(g->gr_name);
    else
        node.group = QString::number(st.st_gid);
    // Without an account entry the numeric id stands as the name, so uid 1001 shows as "1001".
    if (const passwd* p = ::getpwuid(st.st_uid))
        node.owner = QString::fromLocal8Bit(p->pw_name);
    else
        node.owner = QString::number(st.st_uid);
    return node;
}

QString portOpenAdvice(const QString& devicePath, int err, const QString& systemText, const DeviceNode& node)
{
    QStringList lines;
    lines << (devicePath.isEmpty() ? QStringLiteral("Устройство: порту не соответствует ни одно устройство.")
                                   : QStringLiteral("Устройство: %1").arg(devicePath));
    if (!systemText.isEmpty())
        lines << (err != 0 ? QStringLiteral("Причина: %1 (ошибка %2)").arg(systemText).arg(err)
                           : QStringLiteral("Причина: %1").arg(systemText));
    // An empty path always means Missing; with a path, err 0 gives Other, which adds no remedy
    // line, so only the device and cause lines remain.
    const PortOpenReason reason = devicePath.isEmpty() ? PortOpenReason::Missing
                                  : err == 0           ? PortOpenReason::Other
                                                       : portOpenReason(err);
    switch (reason) {
    case PortOpenReason::Permission:
        // Joining the node's group is advised only when that group can read and write it;
        // otherwise the owner is named, with "root" when it is unknown.
        if (node.groupCanUse && !node.group.isEmpty())
            lines << QStringLiteral("Нет прав на доступ к порту. Пользователь должен входить в группу «%1» "
                                    "устройства: sudo usermod -aG %1 $USER, затем выйдите из системы "
                                    "и войдите заново.")
                         .arg(node.group);
        else
            lines << QStringLiteral("Нет прав на доступ к порту: устройство доступно только владельцу «%1». "
                                    "Попросите администратора открыть его для группы dialout и добавить "
                                    "вас в нее (sudo usermod -aG dialout $USER), затем выйдите из системы "
                                    "и войдите заново.")
                         .arg(node.owner.isEmpty() ? QStringLiteral("root") : node.owner);
        break;
    case PortOpenReason::Missing:
        lines << QStringLiteral("Устройство не найдено. Проверьте, что адаптер порта подключен, "
                                "или выберите другой порт.");
        break;
    case PortOpenReason::Busy:
        lines << QStringLiteral("Порт занят другой программой (или второй копией этой программы). "
                                "Закройте ее или выберите другой порт.");
        break;
    case PortOpenReason::Other:
        break;
    }
    return lines.join(u'\n');
}

QString portOpenMessage(const QString& heading, const QString& devicePath, const std::exception& e)
{
    int err = 0;
    QString systemText;
    // Only an EVaCommError carries an errno; any other exception leaves err at 0, so the reason is
    // Other unless the path is empty.
    if (const auto* comm = dynamic_cast<const EVaCommError*>(&e)) {
        err = comm->SystemError();
        // A nonzero errno is worded by strerror, replacing the component's own message.
        systemText = err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : comm->Message();
    } else {
        systemText = QString::fromUtf8(e.what());
    }
    return heading + u'\n' + portOpenAdvice(devicePath, err, systemText, deviceNodeOf(devicePath));
}
