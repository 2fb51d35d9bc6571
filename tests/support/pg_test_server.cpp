/*
 * Runs a throwaway PostgreSQL cluster for one test program by driving the installed initdb, pg_ctl
 * and psql as child processes through run(), which records each failure in error_. The first
 * start() clears out directories left by dead programs, then makes or reuses a shared template
 * cluster that already holds the lentar_schema database, copies it into a fresh directory and
 * starts it there. Later starts only restart that copy. When the tests run as root, server
 * commands go through runuser as an unprivileged user. testPostgres() keeps one lazily created
 * server per program, and stopTestPostgres() destroys it, which stops the server and deletes its
 * directory.
 */
#include "pg_test_server.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LENTAR_SOURCE_DIR
#error LENTAR_SOURCE_DIR must name the source tree
#endif

namespace {

constexpr const char* ServerUser = "nobody";  // when the tests run as root
// Each program's directory is this prefix plus a random suffix; removeAbandonedServers finds the
// others by it.
constexpr const char* BasePrefix = "lentar-pg-";

bool asRoot()
{
    return geteuid() == 0;
}

// Gives the server's user the directory, so that PostgreSQL (never run as root) owns it.
bool handToServerUser(const QString& path)
{
    if (!asRoot())
        return true;
    const passwd* user = getpwnam(ServerUser);
    return user && chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

QString tempRoot()
{
    return QDir::tempPath();
}

// Stops and removes the servers of test programs that ended without stopping them.
void removeAbandonedServers(const QString& pgCtl)
{
    const QDir root(tempRoot());
    for (const QFileInfo& entry : root.entryInfoList({QLatin1String(BasePrefix) + QLatin1Char('*')}, QDir::Dirs)) {
        QFile ownerFile(entry.filePath() + QStringLiteral("/owner.pid"));
        // A directory without a readable owner.pid is left alone.
        if (!ownerFile.open(QIODevice::ReadOnly))
            continue;
        const pid_t owner = pid_t(ownerFile.readAll().trimmed().toLong());
        // Only ESRCH from kill(pid, 0) proves the owner is gone; success or any other error, such
        // as EPERM for another user's live process, keeps the directory. A pid of 0, which is what
        // unparsable text gives, is skipped too, since kill(0, 0) would address the process group.
        if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const QString data = entry.filePath() + QStringLiteral("/data");
        QStringList args{QStringLiteral("-D"), data, QStringLiteral("-s"), QStringLiteral("-m"),
                         QStringLiteral("immediate"), QStringLiteral("stop")};
        if (asRoot())
            args = QStringList{QStringLiteral("-u"), QLatin1String(ServerUser), QStringLiteral("--"), pgCtl} + args;
        // The outcome of the stop is ignored; the directory is removed either way.
        QProcess::execute(asRoot() ? QStringLiteral("runuser") : pgCtl, args);
        QDir(entry.filePath()).removeRecursively();
    }
}

} // namespace

QString postgresSchemaPath()
{
    return QStringLiteral(LENTAR_SOURCE_DIR "/src/records/schema/postgresql.sql");
}

QString sqliteSchemaPath()
{
    return QStringLiteral(LENTAR_SOURCE_DIR "/src/records/schema/sqlite.sql");
}

QString PgTestServer::binDir()
{
    // The newest installed version.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorting by numeric value puts 9.6 below 15, where text order would put "15" first; names
    // that are not numbers count as 0.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    // From the highest version down, the first directory with an executable pg_ctl wins, so a
    // version without its server programs is passed over.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return QString();
}

PgTestServer::PgTestServer(PgServerOptions options) : options_(options) {}

PgTestServer::~PgTestServer()
{
    stop();
    if (!base_.isEmpty())
        QDir(base_).removeRecursively();
}

QString PgTestServer::socketDir() const
{
    return base_;
}

// Waits up to 10 s for the program to start and timeoutMs for it to end, with stdout and stderr
// merged into one text that reaches output even on failure. A failure replaces error_ with the
// program name, its arguments and that text; a program still running at the time-out is killed.
bool PgTestServer::run(const QString& program, const QStringList& args, QString* output, int timeoutMs, bool asOwner)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asOwner && asRoot())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QLatin1String(ServerUser),
                                                             QStringLiteral("--"), program} + args);
    else
        process.start(program, args);
    if (!process.waitForStarted(10000)) {
        error_ = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return false;
    }
    const bool finished = process.waitForFinished(timeoutMs);
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = text;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (!finished)
            process.kill();
        error_ = QStringLiteral("%1 %2 failed: %3").arg(QFileInfo(program).fileName(), args.join(QLatin1Char(' ')), text.trimmed());
        return false;
    }
    return true;
}

bool PgTestServer::runAsOwner(const QString& program, const QStringList& args, QString* output, int timeoutMs)
{
    return run(program, args, output, timeoutMs, true);
}

bool PgTestServer::ensureTemplate(QString& templateDir)
{
    const QString bin = binDir();
    // With bin = /usr/lib/postgresql/15/bin, the name of its parent gives the version "15".
    const QString version = QFileInfo(QFileInfo(bin).path()).fileName();
    // The cluster holds the schema database too, so it is made again when the schema changes.
    QFile schema(postgresSchemaPath());
    if (!schema.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot read %1").arg(schema.fileName());
        return false;
    }
    const QString schemaHash =
        QString::fromLatin1(QCryptographicHash::hash(schema.readAll(), QCryptographicHash::Sha1).toHex().left(10));
    // Naming by version, effective uid and the first ten hex digits of the schema's SHA-1 keeps
    // templates of different versions, users and schemas apart.
    templateDir = QStringLiteral("%1/lentar-pgtemplate-%2-%3-%4").arg(tempRoot(), version).arg(geteuid()).arg(schemaHash);
    // PG_VERSION only appears here once a complete cluster has been renamed into place, so its
    // presence means the template is finished.
    if (QFileInfo(templateDir + QStringLiteral("/PG_VERSION")).isFile())
        return true;

    // initdb into a directory of our own, then move it into place in one step: another
    // test program doing the same at the same moment either wins or finds it there.
    QTemporaryDir staging(tempRoot() + QStringLiteral("/lentar-pgtemplate-staging-XXXXXX"));
    // The QTemporaryDir removes the staging directory when this method returns, on success as on
    // failure.
    if (!staging.isValid() || !handToServerUser(staging.path())) {
        error_ = QStringLiteral("cannot prepare a directory for initdb in %1").arg(tempRoot());
        return false;
    }
    const QString data = staging.filePath(QStringLiteral("data"));
    if (!runAsOwner(bin + QStringLiteral("/initdb"),
                    {QStringLiteral("-D"), data, QStringLiteral("-U"), superuser(), QStringLiteral("-A"),
                     QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
                    nullptr, 120000))
        return false;
    // The schema is loaded through a temporary server on the staging socket: psql creates
    // lentar_schema, connects to it and runs the schema file, stopping at the first error.
    if (!startCluster(data, staging.path())
        || !run(binDir() + QStringLiteral("/psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("-h"), staging.path(), QStringLiteral("-p"), QString::number(port()), QStringLiteral("-U"),
                 superuser(), QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                 QStringLiteral("CREATE DATABASE lentar_schema"), QStringLiteral("-c"), QStringLiteral("\\c lentar_schema"),
                 QStringLiteral("-f"), postgresSchemaPath()},
                nullptr, 60000, false)) {
        stopCluster(data, "immediate");
        return false;
    }
    // The fast stop shuts the cluster down cleanly before it is copied, so each copy starts
    // without crash recovery.
    stopCluster(data, "fast");
    // rename fails when the target already exists with contents; if PG_VERSION is then there,
    // another program finished first and its template is used.
    if (::rename(QFile::encodeName(data).constData(), QFile::encodeName(templateDir).constData()) != 0
        && !QFileInfo(templateDir + QStringLiteral("/PG_VERSION")).isFile()) {
        error_ = QStringLiteral("cannot move the new cluster to %1").arg(templateDir);
        return false;
    }
    // Templates of earlier schemas, once no test program can still be copying them.
    const QFileInfo made(templateDir);
    // The pattern keeps version and uid and replaces the hash with *, so it matches this
    // template's siblings; those not modified for over an hour are deleted.
    for (const QFileInfo& old : QDir(tempRoot()).entryInfoList({made.fileName().chopped(schemaHash.size()) + QLatin1Char('*')},
                                                               QDir::Dirs | QDir::NoDotAndDotDot))
        if (old.fileName() != made.fileName() && old.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
            QDir(old.filePath()).removeRecursively();
    return true;
}

bool PgTestServer::start()
{
    // After stop() or crash() base_ is kept, so a later start only restarts the same cluster with
    // its data.
    if (running_)
        return true;
    const QString bin = binDir();
    if (bin.isEmpty()) {
        error_ = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/pg_ctl); "
                                "run scripts/install-deps.sh");
        return false;
    }
    if (base_.isEmpty()) {
        removeAbandonedServers(bin + QStringLiteral("/pg_ctl"));
        QString templateDir;
        if (!ensureTemplate(templateDir))
            return false;
        QTemporaryDir base(tempRoot() + QLatin1Char('/') + QLatin1String(BasePrefix) + QStringLiteral("XXXXXX"));
        if (!base.isValid()) {
            error_ = QStringLiteral("cannot create a directory in %1").arg(tempRoot());
            return false;
        }
        base.setAutoRemove(false);
        base_ = base.path();
        // owner.pid is written before the data so that another program's removeAbandonedServers
        // can tell whether this directory's owner is still alive.
        QFile owner(base_ + QStringLiteral("/owner.pid"));
        if (!owner.open(QIODevice::WriteOnly) || owner.write(QByteArray::number(qint64(getpid()))) <= 0) {
            error_ = QStringLiteral("cannot write %1").arg(owner.fileName());
            return false;
        }
        owner.close();
        // cp -a runs as the server user and keeps modes, so the copy belongs to that user.
        if (!handToServerUser(base_)
            || !run(QStringLiteral("cp"), {QStringLiteral("-a"), templateDir, base_ + QStringLiteral("/data")},
                    nullptr, 60000, true))
            return false;
        QFile hba(base_ + QStringLiteral("/data/pg_hba.conf"));
        // Truncating replaces the template's pg_hba.conf: the superuser logs in through the socket
        // without a password, every other role with scram-sha-256.
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("local all " + superuser().toUtf8() + " trust\nlocal all all scram-sha-256\n") <= 0) {
            error_ = QStringLiteral("cannot write %1").arg(hba.fileName());
            return false;
        }
        hba.close();
        handToServerUser(hba.fileName());
    }
    if (!startCluster(base_ + QStringLiteral("/data"), base_))
        return false;
    running_ = true;
    return true;
}

// listen_addresses is empty, so the server listens only on the socket inside socketDir, which is
// why servers of several programs can all use port 5432 side by side.
bool PgTestServer::startCluster(const QString& data, const QString& socketDir)
{
    // Small shared memory and no parallel workers: several servers run side by side
    // (ctest -j) on machines with a small /dev/shm.
    QString serverOptions = QStringLiteral("-k %1 -p %2 -c listen_addresses= -c max_connections=%3 "
                                           "-c shared_buffers=32MB -c max_parallel_workers_per_gather=0")
                                .arg(socketDir).arg(port()).arg(options_.maxConnections);
    // Without fsync a commit still reaches the operating system before it is reported,
    // so a crash() of the server loses nothing committed; only a crash of the machine would.
    if (!options_.durable)
        serverOptions += QStringLiteral(" -F");
    const QString log = QFileInfo(data).path() + QStringLiteral("/log");
    // pg_ctl waits up to 60 s for the start; the outer 90 s limit lets it report its own time-out
    // first.
    if (!runAsOwner(binDir() + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), data, QStringLiteral("-s"), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("60"), QStringLiteral("-l"), log, QStringLiteral("-o"), serverOptions,
                     QStringLiteral("start")},
                    nullptr, 90000)) {
        QFile file(log);
        // Appends the last 2000 bytes of the server log to the message run() left in error_.
        if (file.open(QIODevice::ReadOnly))
            error_ += QStringLiteral("\nserver log:\n") + QString::fromLocal8Bit(file.readAll().right(2000));
        return false;
    }
    return true;
}

void PgTestServer::stopCluster(const QString& data, const char* mode)
{
    runAsOwner(binDir() + QStringLiteral("/pg_ctl"),
               {QStringLiteral("-D"), data, QStringLiteral("-s"), QStringLiteral("-w"), QStringLiteral("-m"),
                QLatin1String(mode), QStringLiteral("stop")});
}

void PgTestServer::stop()
{
    if (!running_)
        return;
    stopCluster(base_ + QStringLiteral("/data"), "fast");
    running_ = false;
}

void PgTestServer::crash()
{
    if (!running_)
        return;
    stopCluster(base_ + QStringLiteral("/data"), "immediate");
    running_ = false;
}

bool PgTestServer::psql(const QString& database, const QString& sql, QString* output)
{
    if (!start())
        return false;
    // -A and -t give bare rows without headers or footers; output also holds psql's stderr, since
    // run() merges the channels.
    return run(binDir() + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), socketDir(),
                QStringLiteral("-p"), QString::number(port()), QStringLiteral("-U"), superuser(),
                QStringLiteral("-d"), database, QStringLiteral("-c"), sql},
               output, 60000, false);
}

bool PgTestServer::createDatabase(const QString& name)
{
    if (!start())
        return false;
    // Each database is a copy of lentar_schema, which the cluster template holds.
    const QString quoted = QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // The name goes in double quotes with each embedded quote doubled, e.g. a"b becomes "a""b".
    // WITH (FORCE) ends sessions still connected to the old database, and ON_ERROR_STOP keeps
    // CREATE from running after a failed DROP.
    return run(binDir() + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), socketDir(), QStringLiteral("-p"), QString::number(port()), QStringLiteral("-U"),
                superuser(), QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted), QStringLiteral("-c"),
                QStringLiteral("CREATE DATABASE %1 TEMPLATE lentar_schema").arg(quoted)},
               nullptr, 60000, false);
}

namespace {
std::unique_ptr<PgTestServer>& programServer()
{
    static std::unique_ptr<PgTestServer> server;
    return server;
}
} // namespace

PgTestServer& testPostgres()
{
    auto& server = programServer();
    if (!server)
        server = std::make_unique<PgTestServer>();
    // Called on every use, so a server that a test stopped or crashed is started again; a failure
    // is left for the caller to read from isRunning() and error().
    server->start();
    return *server;
}

void stopTestPostgres()
{
    // Destroying the server stops it and deletes its directory.
    programServer().reset();
}
