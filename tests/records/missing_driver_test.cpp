// A database driver that is not installed: the message names the Debian package that
// brings it, and the source tree's install script only to a program run from its
// build tree (a workstation installed from packages has no such script).
#include "records/missing_driver.h"
#include "records/sql_database.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates any missing parent directories first, because QFile::open does not create them.
// ASSERT_TRUE inside this void helper returns only from the helper, so the calling test records
// the failure but keeps running.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Each case pairs a driver and a script path with the exact message expected. An empty script
// stands for a program not run from a build tree, so the message falls back to the apt-get
// command. The last case shows that for a driver no package is known for, the script is ignored
// and the message lists the three supported drivers instead.
TEST(MissingDriver, NamesThePackageAndTheScriptOnlyFromABuildTree)
{
    struct Case {
        const char* driver;
        const char* script;
        QString text;
    };
    const Case cases[] = {
        {"QODBC", "",
         QStringLiteral("Драйвер БД QODBC не установлен. Установите пакет libqt6sql6-odbc "
                        "(sudo apt-get install libqt6sql6-odbc) или укажите другой в настройках [Database] Driver.")},
        {"QODBC", "/src/lentar/scripts/install-deps.sh",
         QStringLiteral("Драйвер БД QODBC не установлен. Установите пакет libqt6sql6-odbc "
                        "(в дереве сборки: bash /src/lentar/scripts/install-deps.sh) или укажите другой в настройках "
                        "[Database] Driver.")},
        {"QPSQL", "", QStringLiteral("Драйвер БД QPSQL не установлен. Установите пакет libqt6sql6-psql "
                                     "(sudo apt-get install libqt6sql6-psql) или укажите другой в настройках "
                                     "[Database] Driver.")},
        {"QSQLITE", "", QStringLiteral("Драйвер БД QSQLITE не установлен. Установите пакет libqt6sql6-sqlite "
                                       "(sudo apt-get install libqt6sql6-sqlite) или укажите другой в настройках "
                                       "[Database] Driver.")},
        // No package brings it: no package is named, whatever the tree.
        {"QNOSUCHDRIVER", "/src/lentar/scripts/install-deps.sh",
         QStringLiteral("Драйвер БД QNOSUCHDRIVER не установлен. Укажите в настройках [Database] Driver другой: "
                        "QPSQL, QSQLITE или QODBC.")},
    };
    for (const Case& c : cases) {
        // The five cases share one EXPECT_EQ, so this labels any failure with the driver and
        // script that produced it.
        SCOPED_TRACE(std::string(c.driver) + " " + c.script);
        EXPECT_EQ(missingDriverMessage(QString::fromLatin1(c.driver), QString::fromLatin1(c.script)), c.text);
    }
}

// Builds a layout in a temporary directory: a source tree holding the script, and a build tree
// whose CMakeCache.txt points back at it through CMAKE_HOME_DIRECTORY. The lookup must work from
// the build tree itself and from a directory below it. It must give an empty string for an
// unrelated directory and for an empty path.
TEST(MissingDriver, TheScriptIsFoundThroughTheBuildTreesCache)
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("source"));
    const QString build = root.filePath(QStringLiteral("build"));
    writeFile(source + QStringLiteral("/scripts/install-deps.sh"), "#!/bin/sh\n");
    // The cache has a comment line and an unrelated entry before the one that matters, so the
    // lookup has to scan entries rather than read the first line.
    writeFile(build + QStringLiteral("/CMakeCache.txt"),
              "# comment\nCMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nCMAKE_HOME_DIRECTORY:INTERNAL=" + source.toUtf8() +
                  "\n");
    QDir().mkpath(build + QStringLiteral("/tools/lentar-db"));
    QDir().mkpath(root.filePath(QStringLiteral("usr/bin")));

    const QString script = source + QStringLiteral("/scripts/install-deps.sh");
    EXPECT_EQ(buildTreeInstallScript(build), script);
    // Starting two levels below the build tree, the lookup still has to reach
    // build/CMakeCache.txt, so it searches upward through parent directories.
    EXPECT_EQ(buildTreeInstallScript(build + QStringLiteral("/tools/lentar-db")), script);
    EXPECT_EQ(buildTreeInstallScript(root.filePath(QStringLiteral("usr/bin"))), QString());
    EXPECT_EQ(buildTreeInstallScript(QString()), QString());

    // A build tree whose source tree has no such script (or is gone) names none.
    QFile::remove(script);
    // The cache still points at the source tree, yet no script is named: the script file itself
    // has to exist.
    EXPECT_EQ(buildTreeInstallScript(build), QString());
    writeFile(build + QStringLiteral("/CMakeCache.txt"), "CMAKE_BUILD_TYPE:STRING=Release\n");
    // A cache without CMAKE_HOME_DIRECTORY gives nothing to find the source tree by, so nothing is
    // named.
    EXPECT_EQ(buildTreeInstallScript(build), QString());
}

TEST(MissingDriver, AConnectionThroughAMissingDriverSaysWhatToInstall)
{
    SqlSettings settings;
    settings.driver = QStringLiteral("QMYSQL");
    // QMYSQL serves as a driver that is normally absent. Where it is installed, the test is
    // skipped, since open would then attempt a real connection.
    if (QSqlDatabase::isDriverAvailable(settings.driver))
        GTEST_SKIP() << "the MySQL driver is installed here";
    SqlConnection connection(settings);
    const DbStatus status = connection.open();
    ASSERT_FALSE(status.ok());
    // This test runs from its build tree.
    EXPECT_EQ(status.error(), missingDriverMessage(settings.driver, buildTreeInstallScript(QCoreApplication::applicationDirPath())));
    // The error has to equal the message built for the test program's own directory and also
    // contain both the package and the script. The script check holds only because the test binary
    // runs inside its build tree.
    EXPECT_TRUE(status.error().contains(QStringLiteral("libqt6sql6-mysql")));
    EXPECT_TRUE(status.error().contains(QStringLiteral("/scripts/install-deps.sh"))) << status.error().toStdString();
}
