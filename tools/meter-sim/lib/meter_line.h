#pragma once
// A line of meters passing the port one after another, as on a conveyor: each meter is
// on the line for a while with its own number and state, then the line is silent until
// the next one arrives; after the last one it stays silent.
#include "meter_state.h"
#include "pi_mutex.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class MeterModel;

constexpr int MaxLineMeters = 10000;
constexpr int MaxLineWindowMs = 86'400'000;  // a day
constexpr std::uint32_t MaxFactoryNumber = 0xFFFFFF;

struct MeterLinePlan {
    int count = 1;
    int presentMs = 1;  // each meter answers this long
    int gapMs = 0;      // then nobody does for this long
    std::uint32_t firstNumber = 0;  // the next meters take the numbers after it

    // The meter on the line `ms` after the start (0 = the first), or none in a gap and
    // after the last one.
    std::optional<int> meterAt(std::int64_t ms) const;
    // The first moment after `ms` at which a meter arrives or leaves; none once the
    // last one has left.
    std::optional<std::int64_t> nextChangeAfter(std::int64_t ms) const;
    std::uint32_t numberOf(int meter) const { return firstNumber + std::uint32_t(meter); }
};

// Parses "COUNT,PRESENT_MS,GAP_MS[,FIRST_NUMBER]" (decimal numbers); without
// FIRST_NUMBER the line starts at `defaultFirstNumber`. On a mistake, returns none and a
// message naming it.
std::optional<MeterLinePlan> parseMeterLine(const QString& text, std::uint32_t defaultFirstNumber,
                                            QString* error = nullptr);

// The meters of a line and what each of them took, kept while one model serves
// whichever meter is on the line. Thread-safe: the server moves the line on while a
// dump is written from another thread.
class MeterLine {
public:
    MeterLine(const MeterLinePlan& plan, const MeterState& start);

    const MeterLinePlan& plan() const { return plan_; }
    std::optional<int> present() const;
    // Puts into `model` the meter on the line `ms` after the start, keeping the state
    // of the one that leaves. True when the meter on the line changed.
    bool follow(std::int64_t ms, MeterModel& model);
    // A request the meter now on the line received, with the answer the model gave
    // (empty when silenced); a write it applied is kept.
    void noteRequest(const QByteArray& request, const QByteArray& answer);
    // {"line": the plan, "meters": per arrived meter its position, number, requests,
    // applied writes (hex frames) and state}. `model` holds the meter still on the line.
    QJsonObject toJson(const MeterModel& model) const;

private:
    struct Meter {
        MeterState state;  // as it left; the model has it while on the line
        int requests = 0;
        QList<QByteArray> writes;
    };

    const MeterLinePlan plan_;
    const MeterState start_;
    mutable PiMutex mutex_;
    std::optional<int> present_;
    QList<Meter> meters_;  // those that have arrived (or been passed by), in order
};
