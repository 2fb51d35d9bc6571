#pragma once
// Connection settings for the test PostgreSQL server, for tests that use the records layer.
#include "pg_test_server.h"
#include "records/sql_database.h"

inline SqlSettings pgTestSettings(const PgTestServer& server, const QString& database)
{
    SqlSettings settings;
    settings.driver = QStringLiteral("QPSQL");
    settings.host = server.socketDir();
    settings.port = server.port();
    settings.user = server.superuser();
    settings.name = database;
    return settings;
}
