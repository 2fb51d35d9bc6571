/*
 * Converts meter state to and from a readable JSON object and reads or writes it as a file.
 * Writing emits every field: empty optional slots become null, the type code and password become
 * upper-case hex, and zone starts become "HH:mm" text. Reading works on a copy and touches only
 * the keys that are present. A Reader checks each value's type and range and keeps only the first
 * error, and the copy replaces the caller's state only when every key has passed. Saving goes
 * through QSaveFile, so a failed save leaves the previous file intact.
 */
#include "state_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

QJsonArray energyJson(const TariffEnergy& e)
{
    return {e[0], e[1], e[2]};
}

QString hhmm(int hour, int minute)
{
    // Pads to two digits, so hour 7 minute 5 gives "07:05", the form readZones parses back with
    // "HH:mm".
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// 2^63: every double below it in magnitude converts to a 64-bit integer.
constexpr double Int64Bound = 9223372036854775808.0;

QString boundText(double bound)
{
    // Fixed notation without decimals prints a bound of 1e15 as 1000000000000000 instead of an
    // exponent.
    return QString::number(bound, 'f', 0);
}

// Reads typed, range-checked values; the first failure is kept and later reads do nothing.
class Reader {
public:
    // Stays empty while every read succeeds; otherwise it holds the message of the first failure.
    QString error;

    bool ok() const { return error.isEmpty(); }

    template <class T>
    void integer(const QJsonValue& v, const QString& where, T& out,
                 double low = double(std::numeric_limits<T>::min()),
                 double high = double(std::numeric_limits<T>::max()))
    {
        // Once a read has failed, later reads leave their targets untouched.
        if (!ok())
            return;
        // The range first: converting a number beyond 64 bits to an integer is undefined.
        const double d = v.toDouble();
        // isDouble rejects strings, null and missing values, and the negated range test also
        // rejects NaN. The 2^63 test matters when the bounds are the type's own limits: for a
        // 64-bit unsigned type, double(max) is about 1.8e19, so 1e19 passes the range but not this
        // test. The trunc test rejects values such as 1.5.
        if (!v.isDouble() || !(d >= low && d <= high) || !(std::abs(d) < Int64Bound) || d != std::trunc(d))
            fail(where, QStringLiteral("a whole number from %1 to %2").arg(boundText(low)).arg(boundText(high)));
        else
            out = static_cast<T>(qint64(d));
    }

    template <class T>
    void key(const QJsonObject& o, const char* name, T& out, double low, double high)
    {
        // An absent key leaves `out` as it was, which lets a file give only the keys it cares
        // about.
        if (o.contains(QLatin1String(name)))
            integer(o.value(QLatin1String(name)), QLatin1String(name), out, low, high);
    }

    void boolean(const QJsonObject& o, const char* name, bool& out)
    {
        if (!ok() || !o.contains(QLatin1String(name)))
            return;
        // A value of any other type, including null, fails.
        if (!o.value(QLatin1String(name)).isBool())
            fail(QLatin1String(name), QStringLiteral("true or false"));
        else
            out = o.value(QLatin1String(name)).toBool();
    }

    QJsonArray array(const QJsonValue& v, const QString& where, int size)
    {
        // A wrong type or length fails. After any failure the returned array is empty, and
        // callers' loops stop on !ok() before indexing it.
        if (ok() && (!v.isArray() || v.toArray().size() != size))
            fail(where, QStringLiteral("an array of %1").arg(size));
        return ok() ? v.toArray() : QJsonArray();
    }

    void energy(const QJsonValue& v, const QString& where, TariffEnergy& out)
    {
        const QJsonArray a = array(v, where, 3);
        // Each element is checked against the full range of its own type, from integer's default
        // bounds.
        for (int i = 0; i < 3 && ok(); ++i)
            integer(a[i], where, out[i]);
    }

    void fail(const QString& where, const QString& expected)
    {
        // Later failures are ignored, so the message names the first bad key.
        if (ok())
            error = QStringLiteral("%1: expected %2").arg(where, expected);
    }
};

void readZones(Reader& r, const QJsonValue& v, MeterState& s)
{
    const QJsonArray a = r.array(v, QStringLiteral("zones"), MeterZoneCount);
    for (int z = 0; z < MeterZoneCount && r.ok(); ++z) {
        // A non-object entry becomes an empty object, so its missing tariff then fails as not a
        // whole number.
        const QJsonObject o = a[z].toObject();
        const QString where = QStringLiteral("zones[%1]").arg(z);
        r.integer(o.value(QLatin1String("tariff")), where + QLatin1String(".tariff"), s.zones[z].tariff, 1, 3);
        // A time such as "24:00" or "7:5x" gives an invalid QTime and fails.
        const QTime start = QTime::fromString(o.value(QLatin1String("start")).toString(), QStringLiteral("HH:mm"));
        if (!start.isValid())
            r.fail(where + QLatin1String(".start"), QStringLiteral("a time \"HH:mm\""));
        else {
            s.zones[z].hour = static_cast<std::uint8_t>(start.hour());
            s.zones[z].minute = static_cast<std::uint8_t>(start.minute());
        }
    }
}

void readRoutes(Reader& r, const QJsonValue& v, MeterState& s)
{
    const QJsonArray a = r.array(v, QStringLiteral("routes"), MeterRouteCount);
    for (int i = 0; i < MeterRouteCount && r.ok(); ++i) {
        // null clears the slot; any other value is read as a route object.
        if (a[i].isNull()) {
            s.routes[i].reset();
            continue;
        }
        const QString where = QStringLiteral("routes[%1]").arg(i);
        // A field that fails may leave a half-filled route stored, but the whole copy is then
        // discarded.
        PlcRoute route;
        r.integer(a[i].toObject().value(QLatin1String("repeater")), where + QLatin1String(".repeater"), route.repeater);
        r.integer(a[i].toObject().value(QLatin1String("number")), where + QLatin1String(".number"), route.number, 0,
                  0xFFFFFF);
        s.routes[i] = route;
    }
}

void readAnnual(Reader& r, const QJsonValue& v, MeterState& s)
{
    const QJsonArray a = r.array(v, QStringLiteral("annualJournal"), AnnualMonthCount);
    for (int m = 0; m < AnnualMonthCount && r.ok(); ++m) {
        if (a[m].isNull()) {
            s.annualJournal[m].reset();
            continue;
        }
        const QJsonObject o = a[m].toObject();
        const QString where = QStringLiteral("annualJournal[%1].").arg(m);
        AnnualMonth e;
        r.integer(o.value(QLatin1String("year")), where + QLatin1String("year"), e.year, 0, 99);
        r.energy(o.value(QLatin1String("energy")), where + QLatin1String("energy"), e.energy);
        r.integer(o.value(QLatin1String("workingSeconds")), where + QLatin1String("workingSeconds"), e.workingSeconds);
        s.annualJournal[m] = e;
    }
}

void readConsumption(Reader& r, const QJsonValue& v, MeterState& s)
{
    const QJsonArray a = r.array(v, QStringLiteral("consumptionJournal"), ConsumptionPageCount);
    for (int p = 0; p < ConsumptionPageCount && r.ok(); ++p) {
        if (a[p].isNull()) {
            s.consumptionJournal[p].reset();
            continue;
        }
        const QJsonObject o = a[p].toObject();
        const QString where = QStringLiteral("consumptionJournal[%1].").arg(p);
        // Reads a key from this page's object.
        const auto field = [&](const char* name) { return o.value(QLatin1String(name)); };
        ConsumptionRecord e;
        r.integer(field("record"), where + QLatin1String("record"), e.record);
        r.integer(field("minute"), where + QLatin1String("minute"), e.minute, 0, 99);
        r.integer(field("hour"), where + QLatin1String("hour"), e.hour, 0, 99);
        r.integer(field("day"), where + QLatin1String("day"), e.day, 0, 99);
        r.integer(field("month"), where + QLatin1String("month"), e.month, 0, 99);
        r.energy(field("energy"), where + QLatin1String("energy"), e.energy);
        r.integer(field("workingSeconds"), where + QLatin1String("workingSeconds"), e.workingSeconds);
        s.consumptionJournal[p] = e;
    }
}

}  // namespace

QJsonObject meterStateToJson(const MeterState& s, const QDateTime& meterTime)
{
    QJsonObject o;
    o[QLatin1String("versionMajor")] = s.versionMajor;
    o[QLatin1String("versionMinor")] = s.versionMinor;
    // Six upper-case hex digits with zero padding: 0x1A2B is written as "001A2B".
    o[QLatin1String("typeCode")] = QStringLiteral("%1").arg(s.typeCode, 6, 16, QLatin1Char('0')).toUpper();
    o[QLatin1String("factoryNumber")] = qint64(s.factoryNumber);
    // This is for people reading the file; on load, "clockOffsetMs" takes precedence when both
    // keys are present.
    o[QLatin1String("clock")] = meterTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    o[QLatin1String("clockOffsetMs")] = qint64(s.clockOffsetMs);
    o[QLatin1String("status")] = s.status;
    o[QLatin1String("correction")] = s.correction;
    o[QLatin1String("oneTariff")] = s.oneTariff;
    QJsonArray zones;
    for (const TariffZone& z : s.zones)
        zones.append(QJsonObject{{QLatin1String("tariff"), z.tariff}, {QLatin1String("start"), hhmm(z.hour, z.minute)}});
    o[QLatin1String("zones")] = zones;
    o[QLatin1String("plcGroup")] = s.plcGroup;
    o[QLatin1String("plcAddress")] = s.plcAddress;
    o[QLatin1String("display")] = s.display;
    o[QLatin1String("readings")] = energyJson(s.readings);
    // A missing billing reading is written as null, which loading turns back into an empty value.
    o[QLatin1String("billingReadings")] = s.billingReadings ? QJsonValue(energyJson(*s.billingReadings)) : QJsonValue();
    o[QLatin1String("operatingSeconds")] = qint64(s.operatingSeconds);
    o[QLatin1String("corrections")] = s.corrections;
    o[QLatin1String("billingDay")] = s.billingDay;
    o[QLatin1String("billingHour")] = s.billingHour;
    QJsonArray routes;
    for (const auto& r : s.routes)
        routes.append(r ? QJsonValue(QJsonObject{{QLatin1String("repeater"), r->repeater},
                                                 {QLatin1String("number"), qint64(r->number)}})
                        : QJsonValue());
    o[QLatin1String("routes")] = routes;
    // Upper-case hex, two digits per byte, matching the exact length that loading demands.
    o[QLatin1String("password")] = QString::fromLatin1(s.password.toHex().toUpper());
    QJsonArray annual;
    for (const auto& m : s.annualJournal)
        annual.append(m ? QJsonValue(QJsonObject{{QLatin1String("year"), m->year},
                                                 {QLatin1String("energy"), energyJson(m->energy)},
                                                 {QLatin1String("workingSeconds"), m->workingSeconds}})
                        : QJsonValue());
    o[QLatin1String("annualJournal")] = annual;
    QJsonArray pages;
    for (const auto& p : s.consumptionJournal)
        pages.append(p ? QJsonValue(QJsonObject{{QLatin1String("record"), p->record},
                                                {QLatin1String("minute"), p->minute},
                                                {QLatin1String("hour"), p->hour},
                                                {QLatin1String("day"), p->day},
                                                {QLatin1String("month"), p->month},
                                                {QLatin1String("energy"), energyJson(p->energy)},
                                                {QLatin1String("workingSeconds"), p->workingSeconds}})
                       : QJsonValue());
    o[QLatin1String("consumptionJournal")] = pages;
    return o;
}

bool meterStateFromJson(const QJsonObject& o, MeterState& state, const QDateTime& localNow, QString* error)
{
    // Working on a copy means a failure partway through leaves the caller's state exactly as it
    // was.
    MeterState s = state;
    Reader r;
    r.key(o, "versionMajor", s.versionMajor, 0, 99);
    r.key(o, "versionMinor", s.versionMinor, 0, 99);
    if (o.contains(QLatin1String("typeCode"))) {
        bool ok = false;
        const QString text = o.value(QLatin1String("typeCode")).toString();
        const uint code = text.toUInt(&ok, 16);
        // A value that does not parse as base-16 fails, and so does one longer than six characters
        // even when its value is small.
        if (!ok || text.size() > 6)
            r.fail(QStringLiteral("typeCode"), QStringLiteral("six hexadecimal digits"));
        else
            s.typeCode = code;
    }
    r.key(o, "factoryNumber", s.factoryNumber, 0, 0xFFFFFF);
    if (o.contains(QLatin1String("clockOffsetMs"))) {
        // ±1e15 ms is about ±31,700 years, far inside the 64-bit bound.
        r.key(o, "clockOffsetMs", s.clockOffsetMs, -1e15, 1e15);
    } else if (o.contains(QLatin1String("clock"))) {
        const QDateTime clock =
            QDateTime::fromString(o.value(QLatin1String("clock")).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!clock.isValid())
            r.fail(QStringLiteral("clock"), QStringLiteral("a local time \"yyyy-MM-ddTHH:mm:ss\""));
        else
            s.clockOffsetMs = QDateTime(clock.date(), clock.time(), Qt::UTC).toMSecsSinceEpoch()
                - QDateTime(localNow.date(), localNow.time(), Qt::UTC).toMSecsSinceEpoch();
    }
    r.key(o, "status", s.status, 0, 255);
    r.key(o, "correction", s.correction, -31, 31);
    r.boolean(o, "oneTariff", s.oneTariff);
    if (o.contains(QLatin1String("zones")))
        readZones(r, o.value(QLatin1String("zones")), s);
    r.key(o, "plcGroup", s.plcGroup, 0, 255);
    r.key(o, "plcAddress", s.plcAddress, 0, 255);
    r.key(o, "display", s.display, 0, 15);
    if (o.contains(QLatin1String("readings")))
        r.energy(o.value(QLatin1String("readings")), QStringLiteral("readings"), s.readings);
    if (o.contains(QLatin1String("billingReadings"))) {
        if (o.value(QLatin1String("billingReadings")).isNull()) {
            // null clears the billing reading; an array sets all three values.
            s.billingReadings.reset();
        } else {
            TariffEnergy e{};
            r.energy(o.value(QLatin1String("billingReadings")), QStringLiteral("billingReadings"), e);
            s.billingReadings = e;
        }
    }
    // Allows up to 0xFFFFFFFF, the full unsigned 32-bit range.
    r.key(o, "operatingSeconds", s.operatingSeconds, 0, 0xFFFFFFFFu);
    r.key(o, "corrections", s.corrections, 0, 255);
    r.key(o, "billingDay", s.billingDay, 1, 31);
    r.key(o, "billingHour", s.billingHour, 0, 23);
    if (o.contains(QLatin1String("routes")))
        readRoutes(r, o.value(QLatin1String("routes")), s);
    if (o.contains(QLatin1String("password"))) {
        const QByteArray hex = o.value(QLatin1String("password")).toString().toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // The length check, the decoded size and a round trip through toHex together catch
        // characters that fromHex would silently skip; letter case does not matter.
        if (hex.size() != 2 * PasswordSize || bytes.size() != PasswordSize || bytes.toHex().toUpper() != hex.toUpper())
            r.fail(QStringLiteral("password"), QStringLiteral("twelve hexadecimal digits"));
        else
            s.password = bytes;
    }
    if (o.contains(QLatin1String("annualJournal")))
        readAnnual(r, o.value(QLatin1String("annualJournal")), s);
    if (o.contains(QLatin1String("consumptionJournal")))
        readConsumption(r, o.value(QLatin1String("consumptionJournal")), s);

    if (!r.ok()) {
        if (error)
            *error = r.error;
        return false;
    }
    // The caller's state changes only here, once every present key has passed.
    state = s;
    return true;
}

QJsonArray clockWritesJson(const QList<ClockWriteArrival>& writes)
{
    QJsonArray list;
    for (const ClockWriteArrival& w : writes)
        list.append(QJsonObject{{QLatin1String("arrived"), w.arrived.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                                {QLatin1String("written"), w.written.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                                {QLatin1String("offsetMs"), qint64(w.offsetMs())},
                                {QLatin1String("factoryNumber"), qint64(w.number)}});
    return list;
}

bool saveMeterStateFile(const QString& path, const MeterState& state, const QDateTime& meterTime, QString* error)
{
    return saveJsonFile(path, meterStateToJson(state, meterTime), error);
}

bool saveJsonFile(const QString& path, const QJsonObject& json, QString* error)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The result of write is not checked here; a failed write makes commit() return false.
    file.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool loadMeterStateFile(const QString& path, MeterState& state, const QDateTime& localNow, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // Parse errors and valid JSON that is not an object, such as an array, both end here.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: not a JSON object (%2)").arg(path, parse.errorString());
        return false;
    }
    QString message;
    // `state` stays untouched unless the whole object is valid, and the message gets the path as a
    // prefix.
    if (!meterStateFromJson(doc.object(), state, localNow, &message)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, message);
        return false;
    }
    return true;
}
