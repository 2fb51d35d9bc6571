/*
 * Fills SqlSettings from the [Database] group of a QSettings, starting from the struct's defaults.
 * Values read as lists are refused before any field is taken, and Port and Dialect are checked
 * only after the group is closed.
 */
#include "records/sql_config.h"

DbOutcome<SqlSettings> sqlSettingsFromConfig(QSettings& config)
{
    SqlSettings settings;
    config.beginGroup(QStringLiteral("Database"));
    // An unquoted value with a comma is read as a list, which would arrive as an empty
    // text: a password, say, silently gone.
    for (const QString& key : config.childKeys()) {
        if (config.value(key).typeId() == QMetaType::QStringList) {
            // The group is left before returning, so the caller's QSettings is not stuck inside
            // [Database].
            config.endGroup();
            return DbStatus::failure(
                QStringLiteral("Значение [Database] %1 в настройках содержит запятую и прочитано как список. "
                               "Заключите его в двойные кавычки: %1=\"...\".").arg(key));
        }
    }
    const auto text = [&config](const char* key) {
        return config.value(QLatin1String(key)).toString().trimmed();
    };
    // An empty or missing Driver keeps the default; "qpsql" becomes "QPSQL".
    if (const QString driver = text("Driver"); !driver.isEmpty())
        settings.driver = driver.toUpper();
    settings.host = text("Host");
    // Only an absent Name keeps the default; "Name=" gives an empty name.
    if (config.contains(QStringLiteral("Name")))
        settings.name = text("Name");
    settings.user = text("User");
    // A password may begin or end with blanks: taken as written.
    settings.password = config.value(QStringLiteral("Password")).toString();
    settings.options = text("Options");
    const QString port = text("Port");
    const QString dialect = text("Dialect");
    // Every return below happens after the group is closed.
    config.endGroup();

    if (!port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        // "5432x" fails the parse, and "0" or "70000" fall outside the range.
        if (!ok || number < 1 || number > 65535)
            return DbStatus::failure(
                QStringLiteral("Неверный порт сервера БД в настройках [Database] Port: \"%1\". "
                               "Укажите число от 1 до 65535 или удалите строку.").arg(port));
        settings.port = number;
    }
    if (!dialect.isEmpty()) {
        // The match ignores case, so "postgresql" is accepted.
        const auto parsed = parseSqlDialect(dialect);
        if (!parsed)
            return DbStatus::failure(
                QStringLiteral("Неизвестный диалект SQL в настройках [Database] Dialect: \"%1\". "
                               "Укажите TransactSql, PostgreSql или Sqlite.").arg(dialect));
        settings.dialect = *parsed;
    }
    return settings;
}
