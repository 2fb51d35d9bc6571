/*
 * Builds the operator message for a Qt SQL driver that is not installed. sqlDriverPackage maps the
 * driver name, in any letter case, to its package. buildTreeInstallScript walks up from the
 * program directory to the first CMakeCache.txt and takes the source tree it names.
 * missingDriverMessage combines both, prefers the build-tree script over an apt-get command, and
 * lists other drivers when no package is known.
 */
#include "records/missing_driver.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString sqlDriverPackage(const QString& driver)
{
    // Only these five names map to a package; any other name, a misspelt one included, gives an
    // empty result.
    static const struct {
        const char* driver;
        const char* package;
    } packages[] = {
        {"QPSQL", "libqt6sql6-psql"},   {"QSQLITE", "libqt6sql6-sqlite"}, {"QODBC", "libqt6sql6-odbc"},
        {"QMYSQL", "libqt6sql6-mysql"}, {"QIBASE", "libqt6sql6-ibase"},
    };
    for (const auto& p : packages)
        if (driver.compare(QLatin1String(p.driver), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p.package);
    return {};
}

namespace {

// CMAKE_HOME_DIRECTORY of a CMakeCache.txt: the source tree the build tree was made from.
QString sourceDirOfCache(const QString& cachePath)
{
    QFile cache(cachePath);
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Cache lines read NAME:TYPE=value; the value is the rest of the line after the key, with
    // blanks and the line end trimmed.
    const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    while (!cache.atEnd()) {
        const QByteArray line = cache.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromLocal8Bit(line.mid(key.size()));
    }
    return {};
}

} // namespace

QString buildTreeInstallScript(const QString& programDir)
{
    if (programDir.isEmpty())
        return {};
    QDir dir(programDir);
    // Only the nearest CMakeCache.txt counts: once one is found its answer is final, even without
    // the script, and no higher directory is tried. cdUp fails at the root, which ends the walk.
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
            const QString source = sourceDirOfCache(dir.filePath(QStringLiteral("CMakeCache.txt")));
            const QString script = source + QStringLiteral("/scripts/install-deps.sh");
            return !source.isEmpty() && QFileInfo(script).isFile() ? QDir::cleanPath(script) : QString();
        }
    } while (dir.cdUp());
    return {};
}

QString missingDriverMessage(const QString& driver, const QString& installScript)
{
    const QString package = sqlDriverPackage(driver);
    if (package.isEmpty())
        return QStringLiteral("Драйвер БД %1 не установлен. Укажите в настройках [Database] Driver другой: "
                              "QPSQL, QSQLITE или QODBC.")
            .arg(driver);
    // For QPSQL with no script the hint is the apt-get command for its package; with a script it
    // is bash and the script's path.
    const QString how = installScript.isEmpty() ? QStringLiteral("sudo apt-get install %1").arg(package)
                                                : QStringLiteral("в дереве сборки: bash %1").arg(installScript);
    return QStringLiteral("Драйвер БД %1 не установлен. Установите пакет %2 (%3) "
                          "или укажите другой в настройках [Database] Driver.")
        .arg(driver, package, how);
}
