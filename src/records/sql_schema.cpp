/*
 * Loads the schema and role scripts built into the program as Qt resources and runs them on an
 * open connection. A script is read as UTF-8, sqlScriptStatements cuts it into single statements,
 * and runScript executes them one by one inside a transaction it begins, rolling back at the first
 * failure. The connection's dialect picks the schema script: Transact-SQL has none, and roles are
 * made only on PostgreSQL.
 */
#include "records/sql_schema.h"
#include "records/hidden_passwords.h"
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

static void initSchemaResource()
{
    // The resource lives in a static library: referenced here so the linker keeps it.
    Q_INIT_RESOURCE(sql_schema);
}

QString productionSchemaSql(SqlDialect dialect)
{
    initSchemaResource();
    QString path;
    // Transact-SQL falls through to the empty text, which createProductionSchema turns into a
    // failure naming the dialect.
    if (dialect == SqlDialect::PostgreSql)
        path = QStringLiteral(":/lentar/schema/postgresql.sql");
    else if (dialect == SqlDialect::Sqlite)
        path = QStringLiteral(":/lentar/schema/sqlite.sql");
    else
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

namespace {

// The length of a PostgreSQL dollar quote's opening tag ("$$", "$body$") at `at`; 0
// when none starts there (a "$1" parameter, say).
qsizetype dollarTagLength(const QString& script, qsizetype at)
{
    if (script.at(at) != QLatin1Char('$'))
        return 0;
    qsizetype i = at + 1;
    // Digits may follow only after the first tag character, so "$body$" at 0 gives 6, "$$" gives
    // 2, and "$1" stops at the digit, finds no closing dollar and gives 0.
    while (i < script.size() && (script.at(i).isLetter() || script.at(i) == QLatin1Char('_')
                                 || (i > at + 1 && script.at(i).isDigit())))
        ++i;
    return i < script.size() && script.at(i) == QLatin1Char('$') ? i + 1 - at : 0;
}

DbStatus runScript(SqlConnection& connection, const QString& script)
{
    // Begun before any statement so that a failing one takes the earlier ones back with it.
    if (DbStatus begun = connection.beginTransaction(); !begun.ok())
        return begun;
    QSqlQuery query(connection.database());
    for (const QString& statement : sqlScriptStatements(script)) {
        if (!query.exec(statement)) {
            // The server's own wording is preferred; the driver's text is used when that is blank.
            const QString message = query.lastError().databaseText().trimmed().isEmpty()
                ? query.lastError().text().trimmed()
                : query.lastError().databaseText().trimmed();
            connection.rollback();
            return DbStatus::failure(withPasswordsHidden(message));
        }
    }
    // An empty script runs nothing and returns only the result of committing the empty
    // transaction.
    return connection.commit();
}

} // namespace

QStringList sqlScriptStatements(const QString& script)
{
    QStringList statements;
    QString current;
    const auto finish = [&]() {
        if (!current.trimmed().isEmpty())
            statements.append(current.trimmed());
        current.clear();
    };
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Quoted and dollar-quoted parts are copied whole, semicolons included, before the
        // semicolon test can see them; an unclosed one runs to the end of the script.
        if (const qsizetype tag = dollarTagLength(script, i); tag > 0) {
            // A dollar-quoted body (a DO block, a function) runs to the same tag again.
            const int end = script.indexOf(script.mid(i, tag), i + tag);
            const int stop = end < 0 ? int(script.size()) : end + tag;
            current += script.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote ('it''s') closes and at once reopens the span, so the text still
            // comes through unbroken.
            const int end = script.indexOf(c, i + 1);
            const int stop = end < 0 ? int(script.size()) : end + 1;
            current += script.mid(i, stop - i);
            i = stop - 1;
        } else if (script.mid(i, 2) == QLatin1String("--")) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            // Stops before the newline, which the next pass appends, so the comment still
            // separates the words around it.
            i = (end < 0 ? int(script.size()) : end) - 1;
        } else if (script.mid(i, 2) == QLatin1String("/*")) {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = (end < 0 ? int(script.size()) : end + 2) - 1;
        } else if (c == QLatin1Char(';')) {
            finish();
        } else {
            current += c;
        }
    }
    // The last statement needs no closing semicolon.
    finish();
    return statements;
}

DbStatus createProductionSchema(SqlConnection& connection)
{
    const QString script = productionSchemaSql(connection.dialect());
    // Both a dialect with no script and an unreadable resource end here.
    if (script.isEmpty())
        return DbStatus::failure(QStringLiteral("Для диалекта %1 схема БД не поставляется: "
                                                "создайте таблицы средствами сервера.")
                                     .arg(sqlDialectName(connection.dialect())));
    return runScript(connection, script);
}

QString productionRolesSql()
{
    initSchemaResource();
    QFile file(QStringLiteral(":/lentar/schema/postgresql-roles.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

DbStatus createProductionRoles(SqlConnection& connection)
{
    if (connection.dialect() != SqlDialect::PostgreSql)
        return DbStatus::failure(QStringLiteral("Роли БД поставляются только для PostgreSQL; в БД диалекта %1 "
                                                "права рабочих мест задаются средствами сервера (см. README).")
                                     .arg(sqlDialectName(connection.dialect())));
    return runScript(connection, productionRolesSql());
}
