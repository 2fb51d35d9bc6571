#pragma once
// Passwords never reach a box, a status text, a log line or a command's output: an
// ODBC connection string or a libpq conninfo given as the database name may carry one
// ("...;UID=line3;PWD=secret"), and a driver may echo the string in its message.
#include <QString>

// `text` with the value of every PWD= and Password= attribute (any letter case)
// replaced by "***": a value in braces ({...}, "}}" inside) or quotes ('...' or
// "...") up to its closing one, any other value up to the next ';' or line end.
QString withPasswordsHidden(const QString& text);
