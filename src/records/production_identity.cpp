/*
 * Looks up the workstation's records in the production database (its computer, its operator, and
 * its plant with the plant's port) and reads the server's clock. Each database call first
 * reconnects a lost connection, then opens its statements in order, each later one needing an id
 * found earlier. plantPortIndex matches the plant's port number against a list of port names.
 */
#include "records/production_identity.h"
#include "records/production_connection.h"
#include "records/production_statements.h"

namespace {

// The integer column of the first row; 0 when no row came back.
DbOutcome<qint64> firstId(SqlStatement& query, const char* column)
{
    // A failed open returns its status; otherwise the named column of the current row is read as
    // an integer.
    if (DbStatus opened = query.open(); !opened.ok())
        return opened;
    return query.field(QLatin1String(column)).asInteger();
}

} // namespace

DbOutcome<WorkstationIdentity> identifyWorkstation(SqlConnection& db, const QString& computerName,
                                                   const QString& login)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    WorkstationIdentity identity;

    SqlStatement computer = QueryComputer(db);
    computer.setParam(QStringLiteral("name"), computerName);
    const DbOutcome<qint64> computerId = firstId(computer, "computer_id");
    if (!computerId.ok())
        return computerId.status();
    identity.ComputerId = computerId.value();
    // An id of 0 for the computer ends the lookup early; no person or plant query runs.
    if (identity.ComputerId == 0)
        return identity;

    SqlStatement person = QueryPerson(db);
    person.setParam(QStringLiteral("login"), login);
    const DbOutcome<qint64> personId = firstId(person, "person_id");
    if (!personId.ok())
        return personId.status();
    identity.PersonId = personId.value();
    // Likewise an id of 0 for the login skips the plant query.
    if (identity.PersonId == 0)
        return identity;

    SqlStatement plant = QueryPlant(db);
    // The plant is found from the computer id, not from the person.
    plant.setParam(QStringLiteral("computer_id"), identity.ComputerId);
    const DbOutcome<qint64> plantId = firstId(plant, "plant_id");
    if (!plantId.ok())
        return plantId.status();
    identity.PlantId = plantId.value();
    // A fixed-width text column pads the number with blanks.
    identity.port = plant.field(QStringLiteral("port")).asText().trimmed();
    return identity;
}

int plantPortIndex(const QStringList& entries, const QString& port)
{
    if (port.isEmpty())
        return -1;
    // Port "3" matches an entry "COM3" or "com3" and gives its index; an empty port or no match
    // gives -1.
    const QString wanted = QStringLiteral("Com") + port;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DbOutcome<QDateTime> serverTime(SqlConnection& db)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    SqlStatement time = QueryTime(db);
    if (DbStatus opened = time.open(); !opened.ok())
        return opened;
    const QDateTime value = time.field(0).asDateTime();
    // An invalid date-time in the first column becomes a failure rather than being returned.
    if (!value.isValid())
        return DbStatus::failure(QStringLiteral("Сервер БД не сообщил текущее время"));
    return value;
}
