/*
 * Assembles an ODBC connection string from the [Database] settings, then picks a database name
 * that makes QODBC pass that string on unchanged. odbcConnectionString quotes each added value
 * with odbcValue and appends UID and PWD. qodbcDatabaseName checks the result against the three
 * ways QODBC reads a name, and either strips the prefix QODBC would add again or refuses.
 */
#include "records/odbc_connection.h"

namespace {

// Both helpers ignore letter case, as the keys and ".dsn" are matched below.
bool holds(const QString& text, const char* what)
{
    return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

bool startsWith(const QString& text, const char* what)
{
    return text.startsWith(QLatin1String(what), Qt::CaseInsensitive);
}

} // namespace

QString odbcValue(const QString& value)
{
    // Any ';', '{' or '}', or a leading or trailing blank, needs braces: "a;b" becomes "{a;b}" and
    // "x}" becomes "{x}}}".
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{'))
        && !value.contains(QLatin1Char('}')) && value.trimmed().size() == value.size();
    if (plain)
        return value;
    QString doubled = value;
    doubled.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + doubled + QLatin1Char('}');
}

QString odbcConnectionString(const QString& name, const QString& user, const QString& password)
{
    QString connection = name.trimmed();
    // A name without '=' is a data source: "plant.DSN" becomes "FILEDSN=plant.DSN" and "Plant"
    // becomes "DSN=Plant".
    if (!connection.contains(QLatin1Char('=')))
        connection = (connection.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive) ? QStringLiteral("FILEDSN=")
                                                                                       : QStringLiteral("DSN="))
            + odbcValue(connection);
    // Trailing ';' are removed so that appending ";UID=" leaves no empty attribute ";;".
    while (connection.endsWith(QLatin1Char(';')))
        connection.chop(1);
    if (!user.isEmpty())
        connection += QStringLiteral(";UID=") + odbcValue(user);
    if (!password.isEmpty())
        connection += QStringLiteral(";PWD=") + odbcValue(password);
    return connection;
}

DbOutcome<QString> qodbcDatabaseName(const QString& connection)
{
    if (holds(connection, ".dsn")) {
        // ".dsn" anywhere makes QODBC read the name as a file, so only a FILEDSN= string whose
        // remainder still holds ".dsn" is accepted; the 8 characters of "FILEDSN=" are cut off.
        if (startsWith(connection, "FILEDSN=") && holds(connection.mid(8), ".dsn"))
            return connection.mid(8);
        return DbStatus::failure(QStringLiteral(
            "Строка подключения ODBC содержит \".dsn\" не в имени файла источника данных (FILEDSN=), и драйвер "
            "QODBC прочтет ее как имя такого файла. Уберите \".dsn\" из остальных значений [Database] (Name, "
            "User, Password) или укажите источник данных файлом .dsn."));
    }
    if (holds(connection, "DRIVER=") || holds(connection, "SERVER="))
        return connection;
    // "DSN=Plant;UID=u" becomes "Plant;UID=u", which QODBC prefixes with "DSN=" again.
    if (startsWith(connection, "DSN="))
        return connection.mid(4);
    return DbStatus::failure(QStringLiteral(
        "Строка подключения ODBC в настройках [Database] Name не называет ни драйвер (DRIVER=), ни сервер "
        "(SERVER=), ни источник данных (DSN=). Напишите имя ключа вплотную к знаку =, например "
        "DRIVER={ODBC Driver 18 for SQL Server};SERVER=..."));
}
