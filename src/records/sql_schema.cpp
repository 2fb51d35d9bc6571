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
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = script.indexOf(c, i + 1);
            const int stop = end < 0 ? int(script.size()) : end + 1;
            current += script.mid(i, stop - i);
            i = stop - 1;
        } else if (script.mid(i, 2) == QLatin1String("--")) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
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
    finish();
    return statements;
}

DbStatus createProductionSchema(SqlConnection& connection)
{
    const QString script = productionSchemaSql(connection.dialect());
    if (script.isEmpty())
        return DbStatus::failure(QStringLiteral("Для диалекта %1 схема БД не поставляется: "
                                                "создайте таблицы средствами сервера.")
                                     .arg(sqlDialectName(connection.dialect())));
    if (DbStatus begun = connection.beginTransaction(); !begun.ok())
        return begun;
    QSqlQuery query(connection.database());
    for (const QString& statement : sqlScriptStatements(script)) {
        if (!query.exec(statement)) {
            const QString message = query.lastError().databaseText().trimmed().isEmpty()
                ? query.lastError().text().trimmed()
                : query.lastError().databaseText().trimmed();
            connection.rollback();
            return DbStatus::failure(withPasswordsHidden(message));
        }
    }
    return connection.commit();
}
