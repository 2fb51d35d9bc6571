// lentar-db: creates the production database's tables and loads the plant's
// workstations, operators, plants and meter numbers from CSV files. The connection is
// the workstation program's own: the [Database] group of its configuration file.
#include "records/db_admin.h"
#include "records/sql_config.h"
#include "records/sql_schema.h"
#include "records/terminal_text.h"
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Printed to stdout for --help and to stderr for any command-line mistake, so the text must stay
// in step with the option loop and the command table below.
const char* Usage =
    "Usage: lentar-db [--config FILE] COMMAND [FILE.csv]\n"
    "\n"
    "Administration of the production database \"duzezerezudu\" of the LENTAR-3DM\n"
    "workstation program. The connection is taken from the [Database] group of the\n"
    "program's configuration file (default: $XDG_CONFIG_HOME/Kovrel/Lentar-1-2.conf).\n"
    "\n"
    "Commands:\n"
    "  init                          create every table (PostgreSQL or SQLite)\n"
    "  roles                         PostgreSQL: the owner role lentar_owner gets the\n"
    "                                tables; the role lentar_workstation may only read\n"
    "                                the reference tables, record programmings and\n"
    "                                rejects (run as a superuser, after init)\n"
    "  load-workstations FILE.csv    name\n"
    "  load-operators FILE.csv       login[,operating]   (operating 1 or 0, default 1)\n"
    "  load-plants FILE.csv          computer name,port[,type_id[,plant name]]\n"
    "                                (port 3 or COM3; type_id 3 by default)\n"
    "  load-meters FILE.csv          number,type_id   or   first-last,type_id\n"
    "\n"
    "CSV fields are separated by ',' or ';'; a first line naming the columns is skipped.\n"
    "Rows already in the database are left as they are; a file loads whole or not at all.\n"
    "\n"
    "Options:\n"
    "  --config FILE   the configuration file to take [Database] from\n"
    "  -h, --help      show this text\n"
    "  -v, --version   show the version\n";

// Messages carry what came from input (CSV fields, file names, the server's texts):
// printed with their control characters escaped.
int fail(const QString& message)
{
    std::fprintf(stderr, "lentar-db: %s\n", terminalText(message).toLocal8Bit().constData());
    // Status 1 means the command line was accepted but the work failed; usageError returns 2 for
    // command-line mistakes.
    return 1;
}

// A mistake on the command line: what it is, then the usage; status 2.
int usageError(const QString& message)
{
    std::fprintf(stderr, "lentar-db: %s\n\n%s", terminalText(message).toLocal8Bit().constData(), Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name, so only the user's arguments are scanned.
    QStringList args = app.arguments().mid(1);
    QString configPath;
    QStringList positional;
    // Options may come before or after the command and its file. Arguments are handled in order,
    // so the first decisive one wins: "-h --bogus" shows help, while "--bogus -h" is a usage
    // error.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            std::printf("lentar-db %s\n", LENTAR_VERSION);
            return 0;
        }
        if (a == QLatin1String("--config")) {
            // A trailing --config has no file name to take. A later --config replaces an earlier
            // one.
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--config needs a file name"));
            configPath = args.at(++i);
        } else if (a.startsWith(QLatin1Char('-'))) {
            return usageError(QStringLiteral("unknown option %1").arg(a));
        } else {
            positional.append(a);
        }
    }
    // With no command there is nothing specific to report, so only the usage is printed, with
    // status 2.
    if (positional.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const QString command = positional.first();
    // Maps each load command to its table. The names must match the Usage text exactly, because
    // comparison is case-sensitive.
    const struct {
        const char* name;
        AdminTable table;
    } loads[] = {{"load-workstations", AdminTable::Workstations},
                 {"load-operators", AdminTable::Operators},
                 {"load-plants", AdminTable::Plants},
                 {"load-meters", AdminTable::Meters}};
    // If nothing matches, find_if returns the end iterator. load is dereferenced only on the load
    // path, after the unknown-command check below has returned.
    const auto* load = std::find_if(std::begin(loads), std::end(loads),
                                    [&](const auto& l) { return command == QLatin1String(l.name); });
    const bool init = command == QLatin1String("init");
    const bool roles = command == QLatin1String("roles");
    if (!init && !roles && load == std::end(loads))
        return fail(QStringLiteral("unknown command %1 (see --help)").arg(command));
    // init and roles take only the command itself, and each load command takes exactly one file.
    // For example, "init a.csv" fails with "init takes no file", and this is status 1, not a usage
    // error.
    if ((init || roles) ? positional.size() != 1 : positional.size() != 2)
        return fail((init || roles) ? QStringLiteral("%1 takes no file").arg(command)
                                    : QStringLiteral("%1 needs one CSV file").arg(command));

    // Without --config, the workstation program's default file under the generic (XDG) config
    // location is used.
    if (configPath.isEmpty())
        configPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Kovrel/Lentar-1-2.conf");
    // Checked explicitly because QSettings silently reads a missing file as empty, which would
    // only surface later as a vague settings error.
    if (!QFile::exists(configPath))
        return fail(QStringLiteral("configuration file %1 not found").arg(configPath));
    QSettings config(configPath, QSettings::IniFormat);
    const DbOutcome<SqlSettings> settings = sqlSettingsFromConfig(config);
    if (!settings.ok())
        return fail(settings.error());
    // The connection is opened before dispatch because every command needs it, so a database
    // problem is reported before a bad CSV file.
    SqlConnection db(settings.value());
    if (DbStatus opened = db.open(); !opened.ok())
        return fail(QStringLiteral("cannot connect to the database: %1").arg(opened.error()));

    if (init) {
        if (DbStatus created = createProductionSchema(db); !created.ok())
            return fail(created.error());
        std::printf("Tables created (%s).\n", sqlDialectName(db.dialect()).toLatin1().constData());
        return 0;
    }
    if (roles) {
        if (DbStatus created = createProductionRoles(db); !created.ok())
            return fail(created.error());
        std::printf("Roles lentar_owner and lentar_workstation set up. A workstation logs in with a role of its "
                    "own:\n  CREATE ROLE line3 LOGIN IN ROLE lentar_workstation;  \\password line3\n");
        return 0;
    }
    // The file name is the second positional argument; the count check above guarantees it exists.
    QFile file(positional.at(1));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    // The whole file is read and decoded as UTF-8 first, so a parse error stops everything before
    // any row reaches the database.
    const auto rows = parseCsv(QString::fromUtf8(file.readAll()));
    if (!rows.ok())
        return fail(QStringLiteral("%1: %2").arg(file.fileName(), rows.error()));
    // load is valid here because init and roles have already returned.
    const DbOutcome<LoadResult> loaded = loadRows(db, load->table, rows.value());
    if (!loaded.ok())
        return fail(QStringLiteral("%1: %2; nothing loaded").arg(file.fileName(), loaded.error()));
    std::printf("%s: %d added, %d already present.\n", terminalText(file.fileName()).toLocal8Bit().constData(), loaded->added,
                loaded->present);
    return 0;
}
