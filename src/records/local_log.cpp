/*
 * Turns the window's state after a finished settings write into one row of the local settings
 * table, and reads the newest row back at start-up. settingRowFromWrite builds the column values
 * and leaves unset the columns of unticked groups and unreported readings. LogWriteLocal builds
 * that row first, then makes sure the table exists, appends the row and reports which current
 * readings were left empty. restoreLastSettingsLocal finds the newest date, selects that day's
 * rows and decodes the last one back into control values, unpacking the display-set bits that
 * displaySetMask packed.
 */
#include "records/local_log.h"

namespace {

// Times are stored as zero-padded 24-hour text, for example 07:05; seconds are dropped.
QString hhmm(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

std::optional<double> readingOf(const QString& text, const QLocale& locale)
{
    bool ok = false;
    // Blanks are trimmed and the locale's decimal separator is used, so with a Russian locale "
    // 12,5 " gives 12.5; empty or non-numeric text gives no value rather than 0.
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// A decimal integer, 0 when the text is not one.
int integerOrZero(const QString& text)
{
    bool ok = false;
    // Base 10 is fixed, so "010" is ten, and "0x1A" fails and gives 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Index 0 is tariff 1; both arrays match the three entries of the input's reading texts.
const char* const BillingColumns[3] = {"t_1_1", "t_2_1", "t_3_1"};
const char* const CurrentColumns[3] = {"t_1_c", "t_2_c", "t_3_c"};

} // namespace

// Box i sets bit i, so boxes {true, false, true, false} give 1 | 4 = 5; restoreLastSettingsLocal
// unpacks the same bits.
int displaySetMask(const std::array<bool, 4>& boxes)
{
    int mask = 0;
    for (int bit = 0; bit < 4; ++bit)
        if (boxes[std::size_t(bit)])
            mask |= 1 << bit;
    return mask;
}

DbOutcome<DbParams> settingRowFromWrite(const LocalWriteInput& input, const QLocale& locale)
{
    DbParams row = settingInsertParams();
    // Cleared before any set(), so only the columns set below carry values from this write; the
    // rest stay NULL.
    row.clear();

    row.set(QStringLiteral("c_number"), double(input.number));
    row.set(QStringLiteral("version"), input.version);
    row.set(QStringLiteral("turn_on"), double(input.operatingSeconds));
    row.set(QStringLiteral("status"), double(input.statusByte));
    // A correction count that is not a whole number is logged as 0 rather than refusing the row.
    row.set(QStringLiteral("ncorrect"), double(integerOrZero(input.nCorrectText)));

    // Each ticked group adds its columns; an unticked group leaves them NULL, which
    // restoreLastSettingsLocal reads for indicator and pass as "leave the control as it is".
    if (input.checkIndi)
        row.set(QStringLiteral("indicator"), double(displaySetMask(input.displaySet)));
    if (input.checkTime) {
        row.set(QStringLiteral("c_date"), input.date);
        row.set(QStringLiteral("c_time"), hhmm(input.time));
        row.set(QStringLiteral("summer"), input.summer);
    }
    if (input.checkCorrect)
        row.set(QStringLiteral("correct"), double(input.correction));
    if (input.checkPassword)
        row.set(QStringLiteral("pass"), input.password);

    // Billing-day readings are missing when the meter did not report them: the first
    // text that is not a number ends the conversion, and the rest stay NULL.
    for (int i = 0; i < 3; ++i) {
        // With texts "10,5", "" and "3", only t_1_1 is set: the empty second text stops the loop,
        // so t_3_1 stays NULL although "3" is a number.
        const std::optional<double> value = readingOf(input.billingDayTexts[std::size_t(i)], locale);
        if (!value)
            break;
        row.set(QLatin1String(BillingColumns[i]), *value);
    }
    // A current reading the meter has not reported yet (the write came before the
    // first readings reply) stays NULL: the meter is programmed and the row must be
    // kept. Text that is there but is no number is refused.
    for (int i = 0; i < 3; ++i) {
        const QString& text = input.currentTexts[std::size_t(i)];
        // Blank means not reported: skipped here, and listed by LogWriteLocal as unknown.
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<double> value = readingOf(text, locale);
        // The whole result becomes a failure naming the tariff (1..3) and its text, so
        // LogWriteLocal writes no row.
        if (!value)
            return DbStatus::failure(QStringLiteral("Текущее показание тарифа %1 \"%2\" не является числом. "
                                                    "Запись в журнал не сделана.")
                                         .arg(i + 1)
                                         .arg(text));
        row.set(QLatin1String(CurrentColumns[i]), *value);
    }

    if (input.checkShedule) {
        if (input.checkOneTarif) {
            // One-tariff operation is stored as zone_0 = 0 alone; restoreLastSettingsLocal reads
            // zone_0 == 0 back as the one-tariff box ticked.
            row.set(QStringLiteral("zone_0"), 0.0);
        } else {
            for (int zone = 0; zone < 6; ++zone) {
                // All six zones are written. A tariff text that is not a whole number becomes 0,
                // so a zone_0 stored from such a text reads back as one-tariff operation.
                row.set(QStringLiteral("zone_%1").arg(zone),
                        double(integerOrZero(input.zoneTariffTexts[std::size_t(zone)])));
                row.set(QStringLiteral("time_%1").arg(zone), hhmm(input.zoneTimes[std::size_t(zone)]));
            }
        }
        // Billing day and hour are logged only with the schedule.
        row.set(QStringLiteral("account_d"), double(input.billingDay));
        row.set(QStringLiteral("account_h"), double(input.billingHour));
    }

    // The record time comes from input.now, not from the clock when the insert runs.
    row.set(QStringLiteral("date_rec"), input.now.date());
    row.set(QStringLiteral("time_rec"), hhmm(input.now.time()));
    return row;
}

QString unknownReadingsLine(const QStringList& tariffs)
{
    return QStringLiteral("Текущие показания %1 не были считаны со счетчика: в журнале они пустые")
        .arg(tariffs.join(QStringLiteral(", ")));
}

LocalLogResult LogWriteLocal(const SettingTable& table, const LocalWriteInput& input, const QLocale& locale)
{
    LocalLogResult result;
    // The row is built before the table is touched, so a bad reading neither creates the table nor
    // sets tableCreated.
    DbOutcome<DbParams> row = settingRowFromWrite(input, locale);
    if (!row.ok()) {
        result.outcome = LocalLogResult::Outcome::BadReading;
        result.message = row.error();
        return result;
    }
    DbOutcome<bool> created = table.createIfMissing();
    if (!created.ok()) {
        // A failure to create the table is reported like a failed insert.
        result.outcome = LocalLogResult::Outcome::InsertFailed;
        result.message = created.error();
        return result;
    }
    result.tableCreated = created.value();
    // Unknown readings are collected before the insert and stay in the result even when it fails.
    for (int i = 0; i < 3; ++i)
        if (input.currentTexts[std::size_t(i)].trimmed().isEmpty())
            result.unknownReadings.append(QStringLiteral("Т%1").arg(i + 1));
    if (DbStatus inserted = table.QueryInsert(row.value()); !inserted.ok()) {
        result.outcome = LocalLogResult::Outcome::InsertFailed;
        result.message = inserted.error();
    }
    return result;
}

DbOutcome<RestoredSettings> restoreLastSettingsLocal(const SettingTable& table)
{
    RestoredSettings restored;  // one-tariff operation ticked
    DbOutcome<DbRows> maxDate = table.QueryMaxDate();
    if (!maxDate.ok())
        return maxDate.status();
    // No newest date: the defaults are returned.
    if (maxDate->first(0).isNull())
        return restored;
    DbOutcome<DbRows> rows = table.QuerySelect(maxDate->first(0).asDate());
    if (!rows.ok())
        return rows.status();
    // A day with no rows also gives the defaults.
    if (rows->recordCount() == 0)
        return restored;

    // The newest row of that day: rows are appended in the order they were written, so
    // the last one carries the day's latest settings.
    const int newest = rows->recordCount() - 1;
    const auto field = [&](const QString& name) { return rows->field(newest, name); };
    // A NULL password leaves the password box alone; a stored empty text still replaces it.
    if (!field(QStringLiteral("pass")).isNull())
        restored.password = field(QStringLiteral("pass")).asText();

    // A stored time that is not HH:MM leaves its picker as it is.
    const auto restoreZone = [&](int zone) {
        // The tariff is restored as a whole number even when its time is not usable.
        restored.zoneTariffs[std::size_t(zone)] = QString::number(field(QStringLiteral("zone_%1").arg(zone)).asInteger());
        const QTime time = field(QStringLiteral("time_%1").arg(zone)).asTime();
        if (time.isValid())
            restored.zoneTimes[std::size_t(zone)] = time;
    };
    const DbField zone0 = field(QStringLiteral("zone_0"));
    // A NULL zone_0 keeps the default (ticked). Zero ticks the box and skips zone 0; any other
    // value unticks it and restores zone 0.
    if (!zone0.isNull()) {
        restored.oneTariff = zone0.asInteger() == 0;
        if (!restored.oneTariff)
            restoreZone(0);
    }
    // Zones 1..5 are restored whenever present, whatever zone_0 said.
    for (int zone = 1; zone < 6; ++zone)
        if (!field(QStringLiteral("zone_%1").arg(zone)).isNull())
            restoreZone(zone);

    const DbField indicator = field(QStringLiteral("indicator"));
    if (!indicator.isNull()) {
        // Bit i ticks box i, so a stored 5 ticks the first and third boxes; bits above 3 are
        // ignored.
        const qint64 mask = indicator.asInteger();
        restored.displaySet = std::array<bool, 4>{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
    }
    return restored;
}
