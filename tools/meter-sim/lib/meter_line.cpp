/*
 * Simulates a production line on which meters pass the port one after another: each meter is
 * present for presentMs, then the line is empty for gapMs. MeterLinePlan turns elapsed
 * milliseconds into which meter, if any, is present and when that next changes. parseMeterLine
 * builds a plan from "COUNT,PRESENT_MS,GAP_MS[,FIRST_NUMBER]". MeterLine keeps each meter's saved
 * state, its request count and its applied writes under mutex_. follow swaps the shared
 * MeterModel's state as meters come and go; noteRequest credits traffic to the meter now present,
 * so follow must run first; toJson reports all meters seen so far.
 */
#include "meter_line.h"

#include "meter_model.h"
#include "meter_protocol.h"
#include "state_file.h"

#include <QJsonArray>
#include <mutex>

namespace {

// A field of the line: decimal digits only, within [low, high].
bool lineField(const QString& text, std::int64_t low, std::int64_t high, std::int64_t& out)
{
    // Surrounding spaces are allowed, but signs and other characters are not. Twelve digits at
    // most keeps toLongLong far below the int64 limit; for example, " 250 " gives 250.
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 12)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const std::int64_t v = digits.toLongLong();
    if (v < low || v > high)
        return false;
    out = v;
    return true;
}

}  // namespace

std::optional<int> MeterLinePlan::meterAt(std::int64_t ms) const
{
    if (ms < 0)
        return std::nullopt;
    // Computed in int64 so the sum cannot overflow int. With presentMs 500 and gapMs 200 the
    // period is 700. At ms 800 the meter is 1, and 800 % 700 = 100 < 500, so meter 1 is present.
    // At ms 1250 the remainder is 550, so the line is in a gap.
    const std::int64_t period = std::int64_t(presentMs) + gapMs;
    const std::int64_t meter = ms / period;
    if (meter >= count || ms % period >= presentMs)
        return std::nullopt;
    return int(meter);
}

// Returns the next instant at which meterAt's answer changes. With period 700 and presentMs 500,
// ms 300 gives 500, when meter 0 leaves. ms 1250, in a gap, gives 1400, when meter 2 arrives (if
// count > 2). Any negative ms gives 0. After the last window it returns nothing.
std::optional<std::int64_t> MeterLinePlan::nextChangeAfter(std::int64_t ms) const
{
    const std::int64_t period = std::int64_t(presentMs) + gapMs;
    const std::int64_t meter = ms < 0 ? -1 : ms / period;
    const std::int64_t leaves = meter * period + presentMs;
    if (meter >= 0 && meter < count && ms < leaves)
        return leaves;
    if (meter + 1 < count)
        return (meter + 1) * period;
    return std::nullopt;
}

std::optional<MeterLinePlan> parseMeterLine(const QString& text, std::uint32_t defaultFirstNumber, QString* error)
{
    const auto fail = [&](const QString& what) -> std::optional<MeterLinePlan> {
        if (error)
            *error = QStringLiteral("bad line \"%1\": %2").arg(text, what);
        return std::nullopt;
    };
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < 3 || fields.size() > 4)
        return fail(QStringLiteral("expected COUNT,PRESENT_MS,GAP_MS[,FIRST_NUMBER]"));
    // Held in int64 so first + count - 1 below cannot overflow. Without a fourth field, first is
    // defaultFirstNumber, which the range check below still covers.
    std::int64_t count = 0, present = 0, gap = 0, first = defaultFirstNumber;
    if (!lineField(fields[0], 1, MaxLineMeters, count))
        return fail(QStringLiteral("COUNT must be a whole number from 1 to %1").arg(MaxLineMeters));
    if (!lineField(fields[1], 1, MaxLineWindowMs, present))
        return fail(QStringLiteral("PRESENT_MS must be a whole number of milliseconds from 1 to %1")
                        .arg(MaxLineWindowMs));
    if (!lineField(fields[2], 0, MaxLineWindowMs, gap))
        return fail(QStringLiteral("GAP_MS must be a whole number of milliseconds from 0 to %1").arg(MaxLineWindowMs));
    if (fields.size() == 4 && !lineField(fields[3], 0, MaxFactoryNumber, first))
        return fail(QStringLiteral("FIRST_NUMBER must be a factory number from 0 to %1").arg(MaxFactoryNumber));
    // For example, first = MaxFactoryNumber with count 2 is rejected, because the second meter
    // would exceed the largest number.
    if (first + count - 1 > MaxFactoryNumber)
        return fail(QStringLiteral("the last meter would be number %1, beyond the largest factory number %2")
                        .arg(first + count - 1)
                        .arg(MaxFactoryNumber));
    return MeterLinePlan{int(count), int(present), int(gap), std::uint32_t(first)};
}

MeterLine::MeterLine(const MeterLinePlan& plan, const MeterState& start) : plan_(plan), start_(start) {}

std::optional<int> MeterLine::present() const
{
    std::lock_guard lock(mutex_);
    return present_;
}

bool MeterLine::follow(std::int64_t ms, MeterModel& model)
{
    const std::optional<int> due = plan_.meterAt(ms);
    std::lock_guard lock(mutex_);
    // Returns false when the same meter, or the same gap, is still current, so the caller can skip
    // work. Otherwise it returns true on each arrival or departure.
    if (due == present_)
        return false;
    // While a meter is present, its live state lives in the model, so that state is saved back
    // before the model is handed to the next meter.
    if (present_)
        meters_[*present_].state = model.state();
    // The next one comes with the start state under its own number; any passed by
    // unserved (the server held up past a whole window) still counts.
    while (due && meters_.size() <= *due) {
        Meter m;
        m.state = start_;
        m.state.factoryNumber = plan_.numberOf(int(meters_.size()));
        meters_.append(m);
    }
    // During a gap the model keeps the last meter's state, but present_ is empty, so noteRequest
    // ignores any traffic.
    if (due)
        model.setState(meters_[*due].state);
    present_ = due;
    return true;
}

void MeterLine::noteRequest(const QByteArray& request, const QByteArray& answer)
{
    std::lock_guard lock(mutex_);
    // Requests made in a gap, and empty requests, are credited to no meter.
    if (!present_ || request.isEmpty())
        return;
    Meter& m = meters_[*present_];
    ++m.requests;
    // Applied: the answer carries the request's own code, not a refusal's (a spoiled
    // checksum spoils only the last byte).
    if (isWriteFunction(static_cast<std::uint8_t>(request[0])) && !answer.isEmpty() && answer[0] == request[0])
        m.writes.append(request);
}

// Lists only meters that have already arrived, because meters_ grows only in follow. The present
// meter's state comes from the live model; the others come from their saved copies.
QJsonObject MeterLine::toJson(const MeterModel& model) const
{
    std::lock_guard lock(mutex_);
    QJsonArray meters;
    for (int i = 0; i < meters_.size(); ++i) {
        const Meter& m = meters_[i];
        QJsonArray writes;
        for (const QByteArray& w : m.writes)
            writes.append(QString::fromLatin1(w.toHex(' ').toUpper()));
        const bool onLine = present_ == i;
        const MeterState state = onLine ? model.state() : m.state;
        QJsonObject o;
        // Meters are numbered from 1 here, while the plan and meters_ count from 0.
        o[QLatin1String("meter")] = i + 1;
        o[QLatin1String("number")] = qint64(plan_.numberOf(i));
        o[QLatin1String("onLine")] = onLine;
        o[QLatin1String("requests")] = m.requests;
        o[QLatin1String("writes")] = writes;
        // For a meter off the line, a temporary MeterModel built from its saved state supplies the
        // time passed to meterStateToJson.
        o[QLatin1String("state")] = meterStateToJson(state, onLine ? model.meterTime() : MeterModel(state).meterTime());
        meters.append(o);
    }
    QJsonObject plan;
    plan[QLatin1String("count")] = plan_.count;
    plan[QLatin1String("presentMs")] = plan_.presentMs;
    plan[QLatin1String("gapMs")] = plan_.gapMs;
    plan[QLatin1String("firstNumber")] = qint64(plan_.firstNumber);
    return {{QLatin1String("line"), plan}, {QLatin1String("meters"), meters}};
}
