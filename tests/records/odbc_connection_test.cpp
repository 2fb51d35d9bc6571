// The ODBC connection string the program builds, and the name that makes Qt's QODBC
// driver hand exactly that string to the driver manager.
#include "records/odbc_connection.h"
#include <gtest/gtest.h>

TEST(OdbcConnection, ValuesThatNeedItAreBracedWithTheirBracesDoubled)
{
    const struct {
        const char* name;
        const char* user;
        const char* password;
        const char* connection;
    } cases[] = {
        {"DRIVER={PostgreSQL Unicode};SERVER=db;DATABASE=d", "line3", "pw;DATABASE=postgres",
         "DRIVER={PostgreSQL Unicode};SERVER=db;DATABASE=d;UID=line3;PWD={pw;DATABASE=postgres}"},
        {"DRIVER={x};SERVER=db;", "a}b", "}{}", "DRIVER={x};SERVER=db;UID={a}}b};PWD={}}{}}}"},
        {"DRIVER={x};SERVER=db", "", " pw ", "DRIVER={x};SERVER=db;PWD={ pw }"},
        {"DRIVER={x};SERVER=db", "", "", "DRIVER={x};SERVER=db"},
        {" plant ", "line3", "p=w", "DSN=plant;UID=line3;PWD=p=w"},
        {"plant;x", "", "", "DSN={plant;x}"},
        {"/etc/odbc/plant.dsn", "", "pw", "FILEDSN=/etc/odbc/plant.dsn;PWD=pw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odbcConnectionString(QString::fromUtf8(c.name), QString::fromUtf8(c.user), QString::fromUtf8(c.password))
                      .toStdString(),
                  c.connection)
            << c.name;
}

TEST(OdbcConnection, QodbcIsGivenANameItPassesOnUnchanged)
{
    // QODBC: a name holding ".dsn" gets "FILEDSN=" before it, one holding "DRIVER=" or
    // "SERVER=" goes as it is, any other gets "DSN=".
    const auto qodbc = [](const QString& name) {
        if (name.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
            return QStringLiteral("FILEDSN=") + name;
        if (name.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
            || name.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
            return name;
        return QStringLiteral("DSN=") + name;
    };
    for (const char* connection : {"DRIVER={x};SERVER=db;UID={u};PWD={p}", "DSN=plant;UID={u};PWD={p}",
                                   "DSN=plant;PWD={server=x}", "FILEDSN=/etc/plant.dsn;PWD={p}", "Server=db;Database=d"}) {
        const DbOutcome<QString> name = qodbcDatabaseName(QString::fromUtf8(connection));
        ASSERT_TRUE(name.ok()) << connection;
        EXPECT_EQ(qodbc(name.value()).toStdString(), connection);
    }
    // No name gives these: refused with what to change.
    for (const char* connection : {"DRIVER={x};SERVER=db;PWD={my.dsn}", "Driver = {x};Server = db"}) {
        const DbOutcome<QString> name = qodbcDatabaseName(QString::fromUtf8(connection));
        ASSERT_FALSE(name.ok()) << connection;
        EXPECT_TRUE(name.error().contains(QStringLiteral("[Database]"))) << name.error().toStdString();
    }
}
