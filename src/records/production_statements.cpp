/*
 * Builds each named statement of the production database from lines of Transact-SQL and a list of
 * declared parameters, and hands both to SqlStatement on the caller's connection. Every public
 * function goes through statement(), which joins the lines with line breaks, so the server
 * receives the layout written here. Nothing is shared between calls, so each call gives a
 * statement of its own that does nothing until the caller fills its parameters and runs it. The
 * settings and modem inserts take their parameter lists from separate functions, so callers can
 * build and fill those lists first.
 */
#include "records/production_statements.h"
#include <QStringList>
#include <initializer_list>

namespace {

// The lines of a statement, joined with line breaks.
QString lines(std::initializer_list<const char*> parts)
{
    // Each part is converted as Latin-1, which is enough for the ASCII statement text written
    // here.
    QStringList joined;
    for (const char* part : parts)
        joined.append(QString::fromLatin1(part));
    return joined.join(QLatin1Char('\n'));
}

// Every statement is named and joined the same way. `params` defaults to an empty list for
// statements without placeholders, such as QueryTime.
SqlStatement statement(SqlConnection& db, const char* name, std::initializer_list<const char*> text,
                       DbParams params = {})
{
    return SqlStatement(db, QString::fromLatin1(name), lines(text), std::move(params));
}

} // namespace

SqlStatement QueryComputer(SqlConnection& db)
{
    // Gives the computer row whose name equals :name, or no row when the computer is not recorded.
    return statement(db, "QueryComputer", {"SELECT * FROM computer", "WHERE name = :name"}, {{"name", DbType::Text}});
}

SqlStatement QueryPerson(SqlConnection& db)
{
    // Only an operator row with operating = 1 is found, so a login whose row holds another value
    // finds nothing.
    return statement(db, "QueryPerson", {"SELECT * FROM operator", "WHERE login = :login", "AND operating = 1"},
                     {{"login", DbType::Text}});
}

SqlStatement QueryPlant(SqlConnection& db)
{
    // Only a plant of type_id 3 that belongs to :computer_id is found.
    return statement(db, "QueryPlant", {"SELECT * FROM plant", "WHERE type_id = 3", "AND computer_id = :computer_id"},
                     {{"computer_id", DbType::Integer}});
}

SqlStatement QueryTime(SqlConnection& db)
{
    // Reads the server's clock, not the workstation's.
    return statement(db, "QueryTime", {"SELECT getdate()"});
}

SqlStatement QueryCheckNumber(SqlConnection& db)
{
    // The number is matched together with its type, so the same number under another type_id is a
    // different meter.
    return statement(db, "QueryCheckNumber",
                     {"SELECT * FROM electrometer", "WHERE number = :number", "AND type_id = :type_id"},
                     {{"number", DbType::Integer}, {"type_id", DbType::Integer}});
}

SqlStatement QueryDoubleNumber(SqlConnection& db)
{
    // Counts the modem rows that already carry :number as plm_number; 0 means the number is free
    // there.
    return statement(db, "QueryDoubleNumber", {"SELECT COUNT(*) FROM set_dm", "WHERE plm_number = :number"},
                     {{"number", DbType::Integer}});
}

SqlStatement QueryOperation(SqlConnection& db)
{
    // Every column of the operation row, success included, comes from a parameter, unlike
    // QueryInsert, which fixes the type and success in its text.
    return statement(db, "QueryOperation",
                     {"INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)",
                      "VALUES(:type_id,:electro_id,:plant_id,:person_id,:success)"},
                     {{"type_id", DbType::Integer},
                      {"electro_id", DbType::Integer},
                      {"plant_id", DbType::Integer},
                      {"person_id", DbType::Integer},
                      {"success", DbType::Boolean}});
}

DbParams queryInsParams()
{
    // These are the placeholder names of QueryIns, not its column names: account_d and account_h
    // fill count_day and count_hour.
    return {{"operation_id", DbType::Integer}, {"version", DbType::Text},      {"turn_on", DbType::Integer},
            {"date_time", DbType::DateTime},   {"summer", DbType::Boolean},    {"correct", DbType::Integer},
            {"password", DbType::Text},        {"t_1_1", DbType::Float},       {"t_1_c", DbType::Float},
            {"t_2_1", DbType::Float},          {"t_2_c", DbType::Float},       {"t_3_1", DbType::Float},
            {"t_3_c", DbType::Float},          {"zone_0", DbType::Integer},    {"time_0", DbType::Time},
            {"zone_1", DbType::Integer},       {"time_1", DbType::Time},       {"zone_2", DbType::Integer},
            {"time_2", DbType::Time},          {"zone_3", DbType::Integer},    {"time_3", DbType::Time},
            {"zone_4", DbType::Integer},       {"time_4", DbType::Time},       {"zone_5", DbType::Integer},
            {"time_5", DbType::Time},          {"ncorrect", DbType::Integer},  {"indicator", DbType::Integer},
            {"secperday", DbType::Float},      {"account_d", DbType::Integer}, {"account_h", DbType::Integer}};
}

SqlStatement QueryIns(SqlConnection& db)
{
    // 30 columns and 30 placeholders in the same order. A new column needs a name here, a
    // placeholder in VALUES and a declared parameter in queryInsParams.
    return statement(
        db, "QueryIns",
        {"INSERT INTO set_lentar_dm(operation_id,version,turn_on,date_time,summer,correct,password,",
         "  t_1_1,t_1_c,t_2_1,t_2_c,t_3_1,t_3_c,",
         "  zone_0,time_0,zone_1,time_1,zone_2,time_2,zone_3,time_3,zone_4,time_4,zone_5,time_5,",
         "  ncorrect,indicator,secperday,count_day,count_hour)",
         "VALUES(:operation_id,:version,:turn_on,:date_time,:summer,:correct,:password,",
         "  :t_1_1,:t_1_c,:t_2_1,:t_2_c,:t_3_1,:t_3_c,",
         "  :zone_0,:time_0,:zone_1,:time_1,:zone_2,:time_2,:zone_3,:time_3,:zone_4,:time_4,:zone_5,:time_5,",
         "  :ncorrect,:indicator,:secperday,:account_d,:account_h)"},
        queryInsParams());
}

DbParams queryInsPlmParams()
{
    return {{"operation_id", DbType::Integer},
            {"version", DbType::Text},
            {"plm_group", DbType::Integer},
            {"plm_address", DbType::Integer},
            {"plm_number", DbType::Integer}};
}

SqlStatement QueryInsPlm(SqlConnection& db)
{
    // plm_number on its own line is only layout: after joining, the column list reads as one list.
    return statement(db, "QueryInsPlm",
                     {"INSERT INTO set_dm(operation_id,version,plm_group,plm_address,", "  plm_number)",
                      "VALUES(:operation_id,:version,:plm_group,:plm_address,:plm_number)"},
                     queryInsPlmParams());
}

SqlStatement QueryDelta(SqlConnection& db)
{
    // Gives the latest settings date_time over all operations of the meter found by number and
    // type, or NULL when it has none.
    return statement(db, "QueryDelta",
                     {"SELECT MAX(date_time) FROM set_lentar_dm",
                      "WHERE operation_id IN (SELECT operation_id FROM operation",
                      "  WHERE electro_id = (SELECT electro_id FROM electrometer",
                      "     WHERE number = :number AND type_id = :type_id))"},
                     {{"number", DbType::Integer}, {"type_id", DbType::Integer}});
}

SqlStatement QueryMaxSql(SqlConnection& db)
{
    // Gives the smallest number of the type among meters with no operation of type_id 3, or NULL
    // when every meter of the type has one.
    return statement(db, "QueryMaxSql",
                     {"SELECT MIN(number) FROM electrometer", "WHERE type_id = :type_id",
                      "AND NOT electro_id IN (SELECT electro_id FROM operation", "  WHERE type_id = 3)"},
                     {{"type_id", DbType::Integer}});
}

SqlStatement QueryMaxTarif(SqlConnection& db)
{
    // Gives the highest operation id whose settings row has zone_0 filled.
    return statement(db, "QueryMaxTarif", {"SELECT MAX(operation_id) FROM set_lentar_dm", "WHERE NOT zone_0 IS NULL"});
}

SqlStatement QueryMaxIndi(SqlConnection& db)
{
    // Gives the same maximum, counting only rows where indicator is filled.
    return statement(db, "QueryMaxIndi",
                     {"SELECT MAX(operation_id) FROM set_lentar_dm", "WHERE NOT indicator IS NULL"});
}

SqlStatement QueryOp(SqlConnection& db)
{
    // Gives the whole settings rows of one operation.
    return statement(db, "QueryOp", {"SELECT * FROM set_lentar_dm", "WHERE operation_id = :operation_id"},
                     {{"operation_id", DbType::Integer}});
}

SqlStatement QuerySelect(SqlConnection& db)
{
    // DATEDIFF(DAY, ..., getdate()) = 0 keeps operations from the server's current calendar day,
    // so one made at 23:59 is no longer found at 00:01. MAX gives NULL when there is none.
    return statement(db, "QuerySelect",
                     {"SELECT MAX(operation_id) FROM operation", "WHERE electro_id = :electro_id",
                      "AND DATEDIFF(DAY,date_operation,getdate()) = 0", "AND type_id = 3"},
                     {{"electro_id", DbType::Integer}});
}

SqlStatement QueryFail(SqlConnection& db)
{
    // Marks an existing operation unsuccessful. An id that matches no row changes nothing.
    return statement(db, "QueryFail", {"UPDATE operation SET success = 0", "WHERE operation_id = :operation_id"},
                     {{"operation_id", DbType::Integer}});
}

SqlStatement QueryInsert(SqlConnection& db)
{
    // Type 3 and success 0 are fixed in the text, so only the meter, the plant and the person are
    // bound.
    return statement(db, "QueryInsert",
                     {"INSERT INTO operation(type_id,electro_id,plant_id,person_id,success)",
                      "VALUES(3,:electro_id,:plant_id,:person_id,0)"},
                     {{"electro_id", DbType::Integer}, {"plant_id", DbType::Integer}, {"person_id", DbType::Integer}});
}

SqlStatement QuerySpoilage(SqlConnection& db)
{
    // The reject row's type 1 is fixed in the text. operation_id links the row to the operation
    // marked or created for it.
    return statement(db, "QuerySpoilage",
                     {"INSERT INTO spoilage(type_id,electro_id,person_id,code,operation_id)",
                      "VALUES(1,:electro_id,:person_id,:code,:operation_id)"},
                     {{"electro_id", DbType::Integer},
                      {"person_id", DbType::Integer},
                      {"code", DbType::Text},
                      {"operation_id", DbType::Integer}});
}

SqlStatement QueryUsedCodes(SqlConnection& db)
{
    // Groups by the code as stored. Equal counts fall back to code order.
    return statement(db, "QueryUsedCodes",
                     {"SELECT code, COUNT(*) AS uses FROM spoilage", "GROUP BY code",
                      "ORDER BY COUNT(*) DESC, code"});
}
