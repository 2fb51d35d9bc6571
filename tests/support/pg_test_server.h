#pragma once
// A real PostgreSQL server for the tests of one test program: initdb + pg_ctl of the
// installed PostgreSQL (the newest /usr/lib/postgresql/<version>/bin) on a temporary
// directory, reachable only through a Unix socket in that directory. Run as root, the
// server runs as the unprivileged user "nobody" (PostgreSQL refuses to run as root) and
// owns its directory. Fast to start: the cluster made by initdb is kept as a template
// in /tmp with the production schema loaded (made again when the schema changes) and
// copied; fsync is off unless asked for.
//
// testPostgres() gives the program's server, started on first use and stopped when
// the tests end (test_main registers the teardown). A server left behind by a test
// program that crashed is stopped and removed by the next one that starts.
#include <QString>
#include <QStringList>
#include <memory>

struct PgServerOptions {
    bool durable = false;  // fsync and synchronous commit on, as in production
    int maxConnections = 120;
};

class PgTestServer {
public:
    explicit PgTestServer(PgServerOptions options = {});
    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    // Starts the server (again, after stop() or crash()). False, with the reason in
    // error(), when it cannot be started.
    bool start();
    // Fast shutdown: sessions are ended, the data kept.
    void stop();
    // Immediate shutdown, as a server crash looks to its clients: every session is cut
    // at once, nothing is shut down cleanly; start() then runs crash recovery.
    void crash();
    bool isRunning() const { return running_; }
    const QString& error() const { return error_; }

    // Where clients connect: the socket directory (a "host" for libpq), port and the
    // superuser, who logs in without a password. Every other role logs in with its
    // password (scram-sha-256).
    QString socketDir() const;
    int port() const { return 5432; }
    QString superuser() const { return QStringLiteral("lentar"); }

    // A new database `name` holding the production schema (an older one of that name
    // is dropped first). False, with the reason in error(), on failure.
    bool createDatabase(const QString& name);
    // Runs SQL through psql as the superuser; the rows come back unaligned, fields
    // separated by '|', one row per line. False, with psql's message in error(), on failure.
    bool psql(const QString& database, const QString& sql, QString* output = nullptr);

    // The PostgreSQL program directory, e.g. /usr/lib/postgresql/15/bin; empty if none.
    static QString binDir();

private:
    bool ensureTemplate(QString& templateDir);
    bool startCluster(const QString& data, const QString& socketDir);
    void stopCluster(const QString& data, const char* mode);
    bool runAsOwner(const QString& program, const QStringList& args, QString* output = nullptr, int timeoutMs = 60000);
    bool run(const QString& program, const QStringList& args, QString* output, int timeoutMs, bool asOwner);

    PgServerOptions options_;
    QString base_;  // temporary directory: data/, the socket, log
    bool running_ = false;
    QString error_;
};

// The test program's server, started on first use (a failed start is reported by
// isRunning()/error()).
PgTestServer& testPostgres();
// Stops testPostgres() if it was started; test_main calls it when the tests end.
void stopTestPostgres();

// The production schema file for PostgreSQL in the source tree.
QString postgresSchemaPath();
QString sqliteSchemaPath();
