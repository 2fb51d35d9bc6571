/*
 * Builds the two preset states: a three-tariff meter with a day schedule, energy and every journal
 * slot filled, and a one-tariff variant derived from it.
 */
#include "meter_state.h"

MeterState defaultMeterState()
{
    MeterState s;
    s.zones = {{{1, 0, 0}, {2, 6, 30}, {3, 8, 30}, {2, 11, 30}, {3, 17, 30}, {2, 20, 30}}};
    s.readings = {40000, 20000, 10000};
    s.billingReadings = TariffEnergy{36000, 18000, 9000};
    s.operatingSeconds = 3725;
    for (int m = 0; m < AnnualMonthCount; ++m) {
        // Month m holds (m+1) times the base energy and working time, so each page shows different
        // values.
        const std::int32_t k = m + 1;
        s.annualJournal[m] = AnnualMonth{23, {k * 10000, k * 5000, k * 2500}, k * 5400};
    }
    for (int p = 0; p < ConsumptionPageCount; ++p) {
        ConsumptionRecord r;
        r.record = static_cast<std::uint8_t>(p + 1);
        // For example, page 30 gets minute 30, hour 6, day 3 and month 2.
        r.minute = static_cast<std::uint8_t>((p * 7) % 60);
        r.hour = static_cast<std::uint8_t>(p % 24);
        r.day = static_cast<std::uint8_t>(1 + p % 28);
        r.month = static_cast<std::uint8_t>(1 + (p / 28) % 12);
        r.energy = {(p + 1) * 400, (p + 1) * 200, (p + 1) * 100};
        r.workingSeconds = (p + 1) * 3600;
        s.consumptionJournal[p] = r;
    }
    return s;
}

MeterState oneTariffMeterState()
{
    MeterState s = defaultMeterState();
    // The zones stay as in the default; readReply skips them while oneTariff is set.
    s.typeCode = 0x046001;
    s.oneTariff = true;
    s.readings = {70000, 0, 0};
    s.billingReadings = TariffEnergy{63000, 0, 0};
    return s;
}
