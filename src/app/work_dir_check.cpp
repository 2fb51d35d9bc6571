/*
 * Checks the working directory and the configuration file for files other users could plant or
 * read, and turns the findings into warning texts. checkWorkDir stats the directory and lstats the
 * three files, listing each file owned by neither the user nor root, or that is a link.
 * workDirWarningText joins one paragraph per finding. markerFilePresent decides on its own,
 * through an O_PATH descriptor, whether the marker exists, while markerTrusted tells whether the
 * check listed it. configExposesPassword scans the first megabyte of a configuration file readable
 * by others for a password assignment.
 */
#include "app/work_dir_check.h"
#include "app/form_help.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool ownOrRoot(uid_t owner, uid_t self)
{
    // Root's files count as the user's own, matching the warning's advice to hand a shared file to
    // root.
    return owner == self || owner == 0;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString fileWarning(const UntrustedFile& file)
{
    const QString name = shown(file.path);
    if (file.kind == UntrustedFile::SymbolicLink)
        return QStringLiteral("Файл %1 — символическая ссылка (ее владелец %2). Программа не открывает эти файлы по "
                              "ссылке. Положите на ее место сам файл.")
            .arg(name, file.owner);
    QString text = QStringLiteral("Файл %1 принадлежит другому пользователю (%2): он может подменить его содержимое "
                                  "и читать, что программа в него запишет. Если файл не ваш, удалите его (rm %1). "
                                  "Если он общий для нескольких операторов, передайте его root "
                                  "(sudo chown root:группа_операторов %1; chmod 660 %1).")
                       .arg(name, file.owner);
    // Only the marker file gets the extra sentence about the modes it switches on.
    if (QDir(file.path).dirName() == QLatin1String(MarkerFileName))
        text += QStringLiteral(" Пока он чужой, файл не учитывается: режимы мастера и производственной БД им не "
                               "включаются.");
    return text;
}

} // namespace

bool WorkDirCheck::markerTrusted() const
{
    // The file is matched by name, so a foreign owner and a link both make the marker untrusted.
    for (const UntrustedFile& file : files)
        if (QDir(file.path).dirName() == QLatin1String(MarkerFileName))
            return false;
    return true;
}

QString ownerName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // If the buffer is too small or no entry exists, the text falls back to the number.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("пользователь с номером %1").arg(uid);
}

WorkDirCheck checkWorkDir(const QString& dir, uid_t self)
{
    WorkDirCheck check;
    struct stat st {};
    // When stat fails, openToOthers stays false and directoryOwner stays empty.
    if (::stat(QFile::encodeName(dir).constData(), &st) == 0) {
        // With the sticky bit others may still add files, but not remove or rename the
        // user's own; a name they took first is found by its owner below.
        check.openToOthers = (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX);
        check.directoryOwner = ownerName(st.st_uid);
    }
    for (const char* name : {LocalTableFileName, MarkerFileName, HelpFileName}) {
        const QString path = QDir(dir).filePath(QLatin1String(name));
        struct stat file {};
        // A missing file is skipped; lstat reports a link itself, not its target.
        if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
            continue;
        // The owner is checked first, so a link owned by someone else is reported as OtherOwner.
        if (!ownOrRoot(file.st_uid, self))
            check.files.append({path, ownerName(file.st_uid), UntrustedFile::OtherOwner});
        else if (S_ISLNK(file.st_mode))
            check.files.append({path, ownerName(file.st_uid), UntrustedFile::SymbolicLink});
    }
    return check;
}

QString workDirWarningText(const QString& dir, const WorkDirCheck& check)
{
    QStringList parts;
    if (check.openToOthers)
        parts << QStringLiteral("Рабочий каталог %1 (владелец %2) открыт для записи всем пользователям компьютера: "
                                "любой из них может подменить в нем таблицу %3, файл %4 и файл справки. "
                                "Закройте его для записи другим (chmod o-w %1) или запускайте программу с ключом "
                                "--desktop: тогда у каждого пользователя свой рабочий каталог.")
                     .arg(shown(dir), check.directoryOwner, QLatin1String(LocalTableFileName),
                          QLatin1String(MarkerFileName));
    for (const UntrustedFile& file : check.files)
        parts << fileWarning(file);
    // With no findings the text is empty.
    return parts.join(QStringLiteral("\n\n"));
}

bool markerFilePresent(const QString& dir, uid_t self)
{
    // O_PATH opens neither a FIFO nor a device, and with O_NOFOLLOW a link is looked at
    // itself rather than followed.
    const QString path = QDir(dir).filePath(QLatin1String(MarkerFileName));
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The checks use fstat on the descriptor just opened, not a second lookup of the name.
    const bool seen = ::fstat(fd, &st) == 0;
    ::close(fd);
    return seen && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode) && ownOrRoot(st.st_uid, self);
}

bool configExposesPassword(const QString& path)
{
    struct stat st {};
    // A file that cannot be stat'ed, or that others cannot read, counts as not exposing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !(st.st_mode & S_IROTH))
        return false;
    // The file's own text, not its parsed values: a password may also sit inside an
    // ODBC connection string ("…;PWD=…"), part of which the format does not read as
    // the value.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // For example, "Server=x;PWD=abc" matches at ";PWD=a". An empty value such as "PWD=;" does not
    // match, and neither does "MyPassword=x", because a letter comes before the name.
    static const QRegularExpression password(QStringLiteral("(^|[;=\\s{\"])(pwd|password)[ \t]*=[ \t]*[^\\s;\"}]"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Only the first MiB is read, and it is decoded as UTF-8.
    return password.match(QString::fromUtf8(file.read(1024 * 1024))).hasMatch();
}

QString configPasswordWarningText(const QString& path)
{
    return QStringLiteral("Файл настроек %1 содержит пароль базы данных, и его могут прочитать другие пользователи "
                          "компьютера. Закройте им доступ к файлу: chmod 600 %1")
        .arg(shown(path));
}
