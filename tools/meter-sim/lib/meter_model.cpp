/*
 * Serves a meter's side of the protocol. respond() checks a request frame's length, checksum, code
 * and length byte, then answers reads from the state, or passes writes through the access check
 * and the optional store fault into applyWrite. Every public method takes mutex_, and the private
 * helpers assume it is already held. The access flag and the counter's low bits form a session: a
 * password request is descrambled against both, and any request other than a following write
 * closes the session. Time comes only from clock_, so the meter's clock is wall time plus an
 * offset and the operating counter runs on monotonic time.
 */
#include "meter_model.h"

#include "link/frame.h"
#include "meter_protocol.h"

#include <QTimeZone>
#include <chrono>

namespace {

// Casts through uint8_t so bytes of 0x80 and above come out as 128..255 rather than negative.
std::uint8_t at(const QByteArray& bytes, int i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

// Writes the lowest byte first, so 0x048012 with width 3 appends 12 80 04; bits above the width
// are dropped.
void appendLe(QByteArray& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Four bytes per tariff, twelve in all; a negative count goes out as its two's complement.
void appendEnergy(QByteArray& out, const TariffEnergy& energy)
{
    for (const std::int32_t e : energy)
        appendLe(out, static_cast<std::uint32_t>(e), 4);
}

// The inverse of appendLe: the bytes 01 02 03 at the offset read as 0x030201.
std::uint32_t readLe(const QByteArray& bytes, int offset, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t(at(bytes, offset + i)) << (8 * i);
    return v;
}

// A frame carrying the request's code and no data, which is the reply to an accepted write or
// password.
QByteArray ack(std::uint8_t code)
{
    return buildRequest(code);
}

// Reads a BCD field and checks its range; false for a bad digit or an out-of-range value.
bool bcdField(std::uint8_t byte, int low, int high, int& value)
{
    // 0x23 passes as 23 for the range 0..23; 0x24 decodes but fails the range, and 0x2A fails the
    // digit check.
    return fromBcd(byte, value) && value >= low && value <= high;
}

}  // namespace

// The counter uses the steady clock, so adjusting the machine's wall time does not move the
// operating seconds.
MeterClock MeterClock::system()
{
    return {[] { return QDateTime::currentDateTime(); },
            [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            }};
}

// clock_ is declared before operatingSince_, so it has already been moved in when monotonicMs()
// starts the counter here.
MeterModel::MeterModel(const MeterState& initial, MeterClock clock)
    : clock_(std::move(clock)), state_(initial), operatingSince_(clock_.monotonicMs())
{
}

MeterState MeterModel::state() const
{
    std::lock_guard lock(mutex_);
    MeterState s = state_;
    // Only the copy gets the running value; state_.operatingSeconds stays at the base from which
    // operatingNow() counts.
    s.operatingSeconds = operatingNow();
    return s;
}

void MeterModel::setState(const MeterState& state)
{
    std::lock_guard lock(mutex_);
    state_ = state;
    // Restarting the base makes the new state's operatingSeconds count on from this moment.
    operatingSince_ = clock_.monotonicMs();
    // Another meter on the line: nothing of the previous one's session carries over.
    access_ = false;
    // With the low bits back at zero, a password sent before any counters reply is descrambled
    // with zero there.
    lastCounterLow_ = 0;
}

void MeterModel::modify(const std::function<void(MeterState&)>& change)
{
    std::lock_guard lock(mutex_);
    // Folds the elapsed whole seconds into the base and restarts it, so change sees the current
    // counter and any value it writes counts on from now.
    state_.operatingSeconds = operatingNow();
    operatingSince_ = clock_.monotonicMs();
    change(state_);
}

QDateTime MeterModel::meterTime() const
{
    std::lock_guard lock(mutex_);
    return meterTimeLocked();
}

QList<ClockWriteArrival> MeterModel::clockWrites() const
{
    std::lock_guard lock(mutex_);
    return clockWrites_;
}

bool MeterModel::accessGranted() const
{
    std::lock_guard lock(mutex_);
    return access_;
}

// Local wall time read as if it were UTC, so offsets are plain arithmetic on the
// numbers the meter shows, untouched by daylight-saving jumps.
std::int64_t MeterModel::naiveNowMs() const
{
    const QDateTime now = clock_.localNow();
    return QDateTime(now.date(), now.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime MeterModel::meterTimeLocked() const
{
    // Adding the offset to the naive wall time and then dropping UTC gives the numbers the meter
    // shows, as a local date-time.
    const QDateTime naive = QDateTime::fromMSecsSinceEpoch(naiveNowMs() + state_.clockOffsetMs, Qt::UTC);
    return QDateTime(naive.date(), naive.time());
}

std::uint32_t MeterModel::operatingNow() const
{
    // Counts whole seconds only; the division truncates, so 2999 ms elapsed adds 2.
    const std::int64_t elapsed = (clock_.monotonicMs() - operatingSince_) / 1000;
    return static_cast<std::uint32_t>(state_.operatingSeconds + elapsed);
}

QByteArray MeterModel::respond(const QByteArray& request, const StoreFault& storeFault)
{
    std::lock_guard lock(mutex_);
    // Every request closes the write sequence by default. Only a correct password, or a write that
    // found the sequence open, reopens it below, so a refused or malformed frame also ends the
    // sequence.
    const bool hadAccess = access_;
    access_ = false;
    // There is no code byte to echo, so the refusal uses code 0.
    if (request.isEmpty())
        return errorReply(0, ErrBadLength);
    const std::uint8_t code = at(request, 0);
    // The length byte counts the data plus two, so a frame is that value plus two bytes long; the
    // minimum of 4 is code, length and the two trailing bytes, with a length byte of 2 for no
    // data.
    if (request.size() < 4 || at(request, 1) < 2 || request.size() != at(request, 1) + 2)
        return errorReply(code, ErrBadLength);
    // The checks run in this order, so a frame failing several of them reports the first: frame
    // length, checksum, function code, then the per-code length.
    if (!CheckCrc(request))
        return errorReply(code, ErrBadChecksum);
    if (!isKnownFunction(code))
        return errorReply(code, ErrUnknownFunction);
    if (!isValidLength(code, at(request, 1)))
        return errorReply(code, ErrBadLength);

    // Strips the code, the length byte and the two trailing checksum bytes.
    const QByteArray payload = request.mid(2, request.size() - 4);
    if (code == FnAccessPassword) {
        // Descrambles with the factory number and with the counter low bits from the last counters
        // reply (zero after construction or setState), so the client's scrambling must use those
        // same values; a mismatch leaves access_ false.
        const QByteArray given = scramblePassword(payload, state_.factoryNumber, lastCounterLow_);
        access_ = given == state_.password;
        return access_ ? ack(code) : errorReply(code, ErrAccessDenied);
    }
    if (isWriteFunction(code)) {
        // A write sequence stays open while writes follow the password; anything
        // else closes it.
        if (!hadAccess)
            return errorReply(code, ErrAccessDenied);
        // Stays open even if this write is refused, because access was held when it arrived.
        access_ = true;
        return applyFaultyWrite(code, payload, storeFault);
    }
    return readReply(code, payload);
}

// Builds the data bytes for each code and frames them with the request's code; journal and route
// reads refuse an index past their table with ErrBadData.
QByteArray MeterModel::readReply(std::uint8_t code, const QByteArray& payload)
{
    QByteArray out;
    switch (code) {
    case FnIdentification:
        out.append(static_cast<char>(toBcd(state_.versionMinor)));
        out.append(static_cast<char>(toBcd(state_.versionMajor)));
        appendLe(out, state_.typeCode, 3);
        break;
    case FnReadNumber:
        appendLe(out, state_.factoryNumber, 3);
        break;
    case FnReadClock: {
        // Byte order is second, minute, hour, weekday (Qt's 1 = Monday to 7 = Sunday, not BCD),
        // day, month, two-digit year, then the status byte.
        const QDateTime t = meterTimeLocked();
        out.append(static_cast<char>(toBcd(t.time().second())));
        out.append(static_cast<char>(toBcd(t.time().minute())));
        out.append(static_cast<char>(toBcd(t.time().hour())));
        out.append(static_cast<char>(t.date().dayOfWeek()));
        out.append(static_cast<char>(toBcd(t.date().day())));
        out.append(static_cast<char>(toBcd(t.date().month())));
        out.append(static_cast<char>(toBcd(t.date().year() - 2000)));
        out.append(static_cast<char>(state_.status));
        break;
    }
    case FnReadCorrection: {
        const int c = state_.correction;
        // Bit 5 marks a value that is not negative and the low bits hold the magnitude: +5 goes
        // out as 0x25 and -5 as 0x05; applyWrite decodes the same way.
        out.append(static_cast<char>(c >= 0 ? (c | 0x20) : -c));
        break;
    }
    case FnReadSchedule:
        // A one-tariff meter answers with no data; otherwise each zone takes three bytes, eighteen
        // in all.
        if (!state_.oneTariff) {
            for (const TariffZone& z : state_.zones) {
                out.append(static_cast<char>(z.tariff));
                out.append(static_cast<char>(toBcd(z.hour)));
                out.append(static_cast<char>(toBcd(z.minute)));
            }
        }
        break;
    case FnReadPlcAddress:
        out.append(static_cast<char>(state_.plcGroup));
        out.append(static_cast<char>(state_.plcAddress));
        break;
    case FnReadDisplay:
        out.append(static_cast<char>(state_.display));
        break;
    case FnReadReadings:
        appendEnergy(out, state_.readings);
        // The billing set is appended only while it is present, so the data is 12 bytes after a
        // billing reset and 24 otherwise.
        if (state_.billingReadings)
            appendEnergy(out, *state_.billingReadings);
        break;
    case FnReadCounters: {
        const std::uint32_t seconds = operatingNow();
        // Kept for password scrambling: 3725 seconds is 0x0E8D, so the low bits become 0x0E8D.
        lastCounterLow_ = static_cast<std::uint16_t>(seconds & 0xFFFF);
        appendLe(out, seconds, 4);
        out.append(static_cast<char>(state_.corrections));
        break;
    }
    case FnReadAnnualJournal: {
        // The length check guarantees one data byte here.
        const int m = at(payload, 0);
        if (m >= AnnualMonthCount)
            return errorReply(code, ErrBadData);
        out.append(static_cast<char>(m));
        // An empty month answers with the index byte alone.
        if (const auto& e = state_.annualJournal[m]) {
            out.append(static_cast<char>(toBcd(e->year)));
            appendEnergy(out, e->energy);
            appendLe(out, static_cast<std::uint32_t>(e->workingSeconds), 4);
        }
        break;
    }
    case FnReadConsumptionJournal: {
        const int p = at(payload, 0);
        if (p >= ConsumptionPageCount)
            return errorReply(code, ErrBadData);
        out.append(static_cast<char>(p));
        if (const auto& r = state_.consumptionJournal[p]) {
            out.append(static_cast<char>(r->record));
            out.append(static_cast<char>(toBcd(r->minute)));
            out.append(static_cast<char>(toBcd(r->hour)));
            out.append(static_cast<char>(toBcd(r->day)));
            out.append(static_cast<char>(toBcd(r->month)));
            appendEnergy(out, r->energy);
            appendLe(out, static_cast<std::uint32_t>(r->workingSeconds), 4);
        }
        break;
    }
    case FnReadRoute: {
        const int i = at(payload, 0);
        if (i >= MeterRouteCount)
            return errorReply(code, ErrBadData);
        out.append(static_cast<char>(i));
        // Without a route only the index comes back; with one, the repeater follows, then the
        // 24-bit number.
        if (const auto& r = state_.routes[i]) {
            out.append(static_cast<char>(r->repeater));
            appendLe(out, r->number, 3);
        }
        break;
    }
    case FnReadBilling:
        out.append(static_cast<char>(toBcd(state_.billingHour)));
        out.append(static_cast<char>(toBcd(state_.billingDay)));
        break;
    default:
        return errorReply(code, ErrUnknownFunction);
    }
    return buildRequest(code, out);
}

// Applies one write whose length was already checked and returns an acknowledgement or a refusal;
// each refusal here returns before state_ is changed.
QByteArray MeterModel::applyWrite(std::uint8_t code, const QByteArray& payload)
{
    switch (code) {
    case FnWriteNumber: {
        const std::uint32_t number = readLe(payload, 0, 3);
        // The factory number is programmed once: a numbered meter keeps its number.
        if (state_.factoryNumber != 0 && number != state_.factoryNumber)
            return errorReply(code, ErrProtectedMemory);
        // Rewriting the same number is accepted and changes nothing; an unnumbered meter (0) takes
        // any number, 0 included.
        state_.factoryNumber = number;
        break;
    }
    case FnWriteClock:
        return writeClock(payload);
    case FnWriteCorrection: {
        const std::uint8_t c = at(payload, 0);
        if (c & 0xC0)
            return errorReply(code, ErrBadData);
        // Decodes the readReply encoding: 0x25 gives +5 and 0x05 gives -5, while both 0x20 and
        // 0x00 give 0.
        state_.correction = (c & 0x20) ? (c & 0x1F) : -(c & 0x1F);
        break;
    }
    case FnWriteSchedule:
        return writeSchedule(payload);
    case FnWritePlcAddress:
        state_.plcGroup = at(payload, 0);
        state_.plcAddress = at(payload, 1);
        break;
    case FnWriteDisplay:
        if (at(payload, 0) > 0x0F)
            return errorReply(code, ErrBadData);
        state_.display = at(payload, 0);
        break;
    case FnNewPassword:
        // Stores the descrambled form, which the next password request is compared against.
        state_.password = scramblePassword(payload, state_.factoryNumber, lastCounterLow_);
        break;
    case FnWriteRoute: {
        const int i = at(payload, 0);
        if (i >= MeterRouteCount)
            return errorReply(code, ErrBadData);
        // A one-byte payload (length 3) clears the slot; the five-byte form sets the repeater and
        // the 24-bit number.
        if (payload.size() == 1)
            state_.routes[i].reset();
        else
            state_.routes[i] = PlcRoute{at(payload, 1), readLe(payload, 2, 3)};
        break;
    }
    case FnWriteBilling: {
        int hour = 0, day = 0;
        if (!bcdField(at(payload, 0), 0, 23, hour) || !bcdField(at(payload, 1), 1, 31, day))
            return errorReply(code, ErrBadData);
        state_.billingHour = static_cast<std::uint8_t>(hour);
        state_.billingDay = static_cast<std::uint8_t>(day);
        break;
    }
    case FnResetBilling:
        // Readings reads then return only the current set.
        state_.billingReadings.reset();
        break;
    default:
        return errorReply(code, ErrUnknownFunction);
    }
    return ack(code);
}

QByteArray MeterModel::applyFaultyWrite(std::uint8_t code, const QByteArray& payload, const StoreFault& fault)
{
    // keepOld takes precedence over a flip; a flipByte outside this payload counts as no flip, so
    // a write with no data is never altered.
    const bool flips = fault.flipByte >= 0 && fault.flipByte < payload.size();
    if (!fault.keepOld && !flips)
        return applyWrite(code, payload);
    // The answer is the honest one; only what stays in memory differs.
    const MeterState before = state_;
    // The honest application decides the answer; because applyWrite refuses before changing
    // state_, a refusal can be returned without restoring anything.
    const QByteArray answer = applyWrite(code, payload);
    if (answer != ack(code))
        return answer;
    // Discards the honest result; with keepOld this is what stays. clockWrites_ lies outside
    // state_, so an entry a clock write appended is not removed.
    state_ = before;
    if (!fault.keepOld) {
        QByteArray changed = payload;
        // For example, flipByte 0 and flipBit 3 on a display write of 0x07 store 0x0F.
        changed[fault.flipByte] = static_cast<char>(changed[fault.flipByte] ^ (1 << fault.flipBit));
        // If the meter refuses the altered value, the old state stays.
        if (applyWrite(code, changed) != ack(code))
            state_ = before;
    }
    return answer;
}

// Validates all seven fields and the weekday before touching the state, then turns the given time
// into an offset from the naive wall time at arrival.
QByteArray MeterModel::writeClock(const QByteArray& payload)
{
    int second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
    // The weekday byte is taken as a plain number and compared with Qt's 1..7.
    const int weekday = at(payload, 3);
    if (!bcdField(at(payload, 0), 0, 59, second) || !bcdField(at(payload, 1), 0, 59, minute)
        || !bcdField(at(payload, 2), 0, 23, hour) || !bcdField(at(payload, 4), 1, 31, day)
        || !bcdField(at(payload, 5), 1, 12, month) || !bcdField(at(payload, 6), 0, 99, year))
        return errorReply(FnWriteClock, ErrBadData);
    // Day and month pass only their own ranges, so a day such as 30 in February is caught by
    // isValid; the years 0..99 map to 2000..2099.
    const QDate date(2000 + year, month, day);
    // The meter keeps the weekday it is given; one that contradicts the date is refused.
    if (!date.isValid() || weekday != date.dayOfWeek())
        return errorReply(FnWriteClock, ErrBadData);
    const QDateTime set(date, QTime(hour, minute, second), Qt::UTC);
    const std::int64_t arrivedMs = naiveNowMs();
    // For example, 10:05:00 arriving at naive 10:00:00.250 gives an offset of 299750 ms, after
    // which meterTimeLocked shows 10:05:00 and runs on.
    state_.clockOffsetMs = set.toMSecsSinceEpoch() - arrivedMs;
    const QDateTime arrived = QDateTime::fromMSecsSinceEpoch(arrivedMs, Qt::UTC);
    clockWrites_.append({QDateTime(arrived.date(), arrived.time()), QDateTime(set.date(), set.time()), state_.factoryNumber});
    // Keeps the last thousand entries by dropping the oldest.
    if (clockWrites_.size() > 1000)
        clockWrites_.removeFirst();
    const std::uint8_t flags = at(payload, 7);
    // Setting the clock clears "date and time not set" and takes the summer-time flag.
    state_.status = static_cast<std::uint8_t>((state_.status & ~0xC0) | (flags & 0x80));
    // Saturates at 255 instead of wrapping.
    if (state_.corrections < 255)
        ++state_.corrections;
    return ack(FnWriteClock);
}

QByteArray MeterModel::writeSchedule(const QByteArray& payload)
{
    // A length-2 request carries no zones and switches to one tariff, keeping the stored zones.
    if (payload.isEmpty()) {
        state_.oneTariff = true;
        return ack(FnWriteSchedule);
    }
    std::array<TariffZone, MeterZoneCount> zones{};
    // Starting from -1 lets the first zone begin at 00:00.
    int previous = -1;
    for (int z = 0; z < MeterZoneCount; ++z) {
        const std::uint8_t tariff = at(payload, 3 * z);
        int hour = 0, minute = 0;
        if (tariff < 1 || tariff > 3 || !bcdField(at(payload, 3 * z + 1), 0, 23, hour)
            || !bcdField(at(payload, 3 * z + 2), 0, 59, minute))
            return errorReply(FnWriteSchedule, ErrBadData);
        // The zones of a day must start in rising order.
        const int start = hour * 60 + minute;
        // Equal starts are refused too, so 06:30 followed by 06:30 fails.
        if (start <= previous)
            return errorReply(FnWriteSchedule, ErrBadData);
        previous = start;
        zones[z] = {tariff, static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute)};
    }
    // The new zones replace the old ones only after all six have passed.
    state_.zones = zones;
    state_.oneTariff = false;
    return ack(FnWriteSchedule);
}
