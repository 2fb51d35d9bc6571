#include "records/production_programming.h"
#include "programming/plc_modem.h"
#include "records/local_log.h"
#include "records/production_connection.h"
#include "records/production_statements.h"
#include <limits>

namespace {

constexpr int ProgrammingOperation = 3;  // the operation type of a programming
const QString DuplicateNumberCode = QStringLiteral("lentar:duplicate-plm-number");

DbStatus duplicateNumberFailure()
{
    return DbStatus::failure(QStringLiteral("номер уже записан в set_dm"), DuplicateNumberCode);
}

// A row refused by a unique index: PostgreSQL's 23505, SQLite's 2067 (or its plain
// constraint code 19 with "UNIQUE constraint failed"), SQL Server's 2601 and 2627.
bool isUniqueViolation(const DbStatus& status)
{
    const QString& code = status.code();
    return code == QLatin1String("23505") || code == QLatin1String("2067")
        || (code == QLatin1String("19") && status.error().contains(QLatin1String("UNIQUE")))
        || code.contains(QLatin1String("2601")) || code.contains(QLatin1String("2627"));
}

std::optional<double> numberOf(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A decimal integer, 0 when the text is not one.
int integerOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

const char* const CurrentColumns[3] = {"t_1_c", "t_2_c", "t_3_c"};
const char* const BillingColumns[3] = {"t_1_1", "t_2_1", "t_3_1"};

// The operating-time counter is unsigned 32-bit: from 2^31 s on (an uninitialised meter
// reports 4294967295) it needs a 64-bit column. A plant database whose turn_on is a
// 32-bit integer refuses it as out of range: SQLSTATE 22003, SQL Server's error 8115.
bool counterTooWide(const DbStatus& status, quint32 operatingSeconds)
{
    const QString& code = status.code();
    return operatingSeconds > quint32(std::numeric_limits<qint32>::max())
        && (code.contains(QLatin1String("22003")) || code.contains(QLatin1String("8115")));
}

} // namespace

ProgrammingRows programmingRows(const ProgrammingInput& input, const QLocale& locale)
{
    ProgrammingRows rows;
    DbParams& row = rows.settings;
    row = queryInsParams();
    row.set(QStringLiteral("version"), input.version);
    row.set(QStringLiteral("turn_on"), qint64(input.operatingSeconds));
    row.set(QStringLiteral("ncorrect"), integerOrZero(input.nCorrectText));
    if (input.checkIndi)
        row.set(QStringLiteral("indicator"), displaySetMask(input.displaySet));
    if (input.checkTime) {
        row.set(QStringLiteral("date_time"), QDateTime(input.date, input.time));
        row.set(QStringLiteral("summer"), input.summer);
    }
    if (input.checkCorrect)
        row.set(QStringLiteral("correct"), input.correction);
    if (input.checkPassword)
        row.set(QStringLiteral("password"), input.password);

    // A reading the meter has not reported (a write before the first readings reply, a
    // reset billing-day reading) is recorded as NULL; each reading stands on its own, so
    // one unknown reading never drops the known ones after it.
    for (int i = 0; i < 3; ++i) {
        if (const auto value = numberOf(input.currentTexts[std::size_t(i)], locale))
            row.set(QLatin1String(CurrentColumns[i]), *value);
        else
            rows.unknownCurrentTariffs.append(i + 1);
    }
    for (int i = 0; i < 3; ++i)
        if (const auto value = numberOf(input.billingDayTexts[std::size_t(i)], locale))
            row.set(QLatin1String(BillingColumns[i]), *value);

    if (input.checkShedule) {
        if (input.checkOneTarif) {
            row.set(QStringLiteral("zone_0"), 0);
        } else {
            for (int zone = 0; zone < 6; ++zone) {
                row.set(QStringLiteral("zone_%1").arg(zone), integerOrZero(input.zoneTariffTexts[std::size_t(zone)]));
                row.set(QStringLiteral("time_%1").arg(zone), input.zoneTimes[std::size_t(zone)]);
            }
        }
        row.set(QStringLiteral("account_d"), input.billingDay);
        row.set(QStringLiteral("account_h"), input.billingHour);
    }
    if (const auto drift = numberOf(input.deltaText, locale))
        row.set(QStringLiteral("secperday"), *drift);

    // The write gave a meter without a number the one in the field, and with it the
    // modem address that goes with that number.
    if (input.readNumber == 0) {
        const PlcAddress plc = plcAddressFromNumber(std::uint32_t(input.number));
        DbParams modem = queryInsPlmParams();
        modem.set(QStringLiteral("version"), input.version);
        modem.set(QStringLiteral("plm_group"), plc.group);
        modem.set(QStringLiteral("plm_address"), plc.address);
        modem.set(QStringLiteral("plm_number"), input.number);
        rows.modem = std::move(modem);
    }
    return rows;
}

DbOutcome<qint64> InsertProgramming(SqlConnection& db, qint64 electroId, const ProgrammingInput& input,
                                    const ProgrammingRows& rows)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    qint64 operationId = 0;
    const DbStatus done = inTransaction(db, [&]() -> DbStatus {
        // A number given by hand must not have been given to another meter already; the
        // meter's own number, read from it, passes. Checked inside the transaction that
        // inserts it, and the unique index on set_dm(plm_number) holds back a second
        // workstation that checked before this one inserted.
        if (input.numberMarked) {
            SqlStatement twice = QueryDoubleNumber(db);
            twice.setParam(QStringLiteral("number"), input.number);
            if (DbStatus opened = twice.open(); !opened.ok())
                return opened;
            if (twice.field(0).asInteger() > 0)
                return duplicateNumberFailure();
        }

        SqlStatement operation = QueryOperation(db);
        operation.setParam(QStringLiteral("type_id"), ProgrammingOperation);
        operation.setParam(QStringLiteral("electro_id"), electroId);
        operation.setParam(QStringLiteral("plant_id"), input.plantId);
        operation.setParam(QStringLiteral("person_id"), input.personId);
        operation.setParam(QStringLiteral("success"), true);
        // The id of this very row: another workstation of the plant may insert at once.
        const DbOutcome<qint64> inserted = operation.insertReturningId(QStringLiteral("operation_id"));
        if (!inserted.ok())
            return inserted.status();
        operationId = inserted.value();

        SqlStatement settings = QueryIns(db);
        settings.params() = rows.settings;
        settings.setParam(QStringLiteral("operation_id"), operationId);
        if (DbStatus status = settings.execute(); !status.ok())
            return counterTooWide(status, input.operatingSeconds)
                ? DbStatus::failure(QStringLiteral("наработка счетчика %1 с не помещается в столбец turn_on таблицы "
                                                   "set_lentar_dm. Попросите администратора БД расширить его до bigint. "
                                                   "Сообщение сервера: %2")
                                        .arg(input.operatingSeconds)
                                        .arg(status.error()),
                                    status.code())
                : status;

        if (rows.modem) {
            SqlStatement modem = QueryInsPlm(db);
            modem.params() = *rows.modem;
            modem.setParam(QStringLiteral("operation_id"), operationId);
            if (DbStatus status = modem.execute(); !status.ok())
                return isUniqueViolation(status) ? duplicateNumberFailure() : status;
        }
        return DbStatus::success();
    });
    if (!done.ok())
        return done;
    return operationId;
}

bool isDuplicateNumber(const DbStatus& status)
{
    return status.code() == DuplicateNumberCode;
}

DbOutcome<qint64> checkNumber(SqlConnection& db, qint64 number, int typeId)
{
    if (DbStatus connected = reconnectIfLost(db); !connected.ok())
        return connected;
    SqlStatement check = QueryCheckNumber(db);
    check.setParam(QStringLiteral("number"), number);
    check.setParam(QStringLiteral("type_id"), typeId);
    if (DbStatus opened = check.open(); !opened.ok())
        return opened;
    return check.field(QStringLiteral("electro_id")).asInteger();
}

SqlLogResult LogWriteSql(SqlConnection& db, const ProgrammingInput& input, const QLocale& locale)
{
    SqlLogResult result;
    const auto fail = [&result](const QString& message) {
        result.outcome = SqlLogResult::Outcome::Failed;
        result.message = message;
        return result;
    };

    // 1-2. The number must be one of the plant's meters of this type.
    const DbOutcome<qint64> electroId = checkNumber(db, input.number, input.meterTypeId);
    if (!electroId.ok())
        return fail(electroId.error());
    if (electroId.value() == 0) {
        result.outcome = SqlLogResult::Outcome::UnknownNumber;
        return result;
    }

    // 3-4. The duplicate check runs inside the transaction of the insert.
    const ProgrammingRows rows = programmingRows(input, locale);
    const DbOutcome<qint64> operationId = InsertProgramming(db, electroId.value(), input, rows);
    if (!operationId.ok() && isDuplicateNumber(operationId.status())) {
        result.outcome = SqlLogResult::Outcome::DuplicateNumber;
        return result;
    }
    if (!operationId.ok())
        return fail(operationId.error());
    result.operationId = operationId.value();
    result.unknownCurrentTariffs = rows.unknownCurrentTariffs;
    return result;
}
