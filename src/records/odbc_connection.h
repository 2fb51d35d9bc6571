#pragma once
// The ODBC connection string, built here rather than by Qt's QODBC driver, which
// pastes the user name and the password in unquoted: a password holding ';' would
// reach the driver as further attributes ("pw;DATABASE=postgres" naming another
// database). A value the program adds is enclosed in braces, a '}' in it doubled,
// when it holds ';', '{' or '}' or begins or ends with a blank; any other goes as it
// is, since not every driver takes braces around every value (psqlODBC reads a braced
// user name with its braces).
#include "records/db_outcome.h"
#include <QString>

// `value` as an attribute value of a connection string: as it is, or "{value}" with
// every '}' doubled when it needs the braces.
QString odbcValue(const QString& value);

// The whole connection string for the [Database] settings of an ODBC connection:
// `name` as the plant wrote it when it is a connection string (it holds '='), else a
// data source: "FILEDSN=" for a file ending in ".dsn", "DSN=" otherwise; then "UID="
// and "PWD=" with the user name and the password when given.
QString odbcConnectionString(const QString& name, const QString& user, const QString& password);

// What to give QODBC as the database name, with no user name or password, so that it
// hands the driver exactly `connection`. QODBC takes a name holding ".dsn" as a file
// data source, one holding "DRIVER=" or "SERVER=" as it is, and puts "DSN=" before any
// other. A failure (in Russian, for the operator) when no name does that.
DbOutcome<QString> qodbcDatabaseName(const QString& connection);
