#pragma once
// Everything a meter of the family keeps, as plain values. The model serves it; the
// state file holds it between runs.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

struct TariffZone {
    std::uint8_t tariff = 1;  // 1..3
    std::uint8_t hour = 0;    // 0..23
    std::uint8_t minute = 0;  // 0..59
    bool operator==(const TariffZone&) const = default;
};

struct PlcRoute {
    std::uint8_t repeater = 0;  // repeater address
    std::uint32_t number = 0;   // 24-bit
    bool operator==(const PlcRoute&) const = default;
};

using TariffEnergy = std::array<std::int32_t, 3>;  // counts of 0.00025 kWh per tariff

struct AnnualMonth {
    std::uint8_t year = 0;  // year within the century, 0..99
    TariffEnergy energy{};
    std::int32_t workingSeconds = 0;
    bool operator==(const AnnualMonth&) const = default;
};

struct ConsumptionRecord {
    std::uint8_t record = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    TariffEnergy energy{};
    std::int32_t workingSeconds = 0;
    bool operator==(const ConsumptionRecord&) const = default;
};

constexpr int MeterZoneCount = 6;
constexpr int MeterRouteCount = 4;
constexpr int AnnualMonthCount = 12;
constexpr int ConsumptionPageCount = 69;
constexpr int PasswordSize = 6;

struct MeterState {
    std::uint8_t versionMajor = 1;  // shown as major.minor; sent as BCD
    std::uint8_t versionMinor = 5;
    std::uint32_t typeCode = 0x048012;  // 24-bit; "0480…" three-tariff, "0460…" one-tariff
    std::uint32_t factoryNumber = 0;    // 24-bit; 0 = not numbered yet
    // The meter's clock is the machine's local time plus this offset, so it keeps running.
    std::int64_t clockOffsetMs = 0;
    std::uint8_t status = 0;  // bit 7 summer time, bit 6 clock not set, bit 5 timer fault
    int correction = 0;       // daily clock correction, -31..31 seconds
    bool oneTariff = false;
    std::array<TariffZone, MeterZoneCount> zones{};
    std::uint8_t plcGroup = 100;
    std::uint8_t plcAddress = 100;
    std::uint8_t display = 0x0F;  // bit 0 total, 1 billing day, 2 date, 3 time
    TariffEnergy readings{};
    std::optional<TariffEnergy> billingReadings;  // none after a reset
    std::uint32_t operatingSeconds = 0;  // as of the moment the state was taken
    std::uint8_t corrections = 0;        // clock settings made so far
    std::uint8_t billingDay = 1;         // 1..31
    std::uint8_t billingHour = 0;        // 0..23
    std::array<std::optional<PlcRoute>, MeterRouteCount> routes{};
    QByteArray password = QByteArray(PasswordSize, '\0');
    std::array<std::optional<AnnualMonth>, AnnualMonthCount> annualJournal{};
    std::array<std::optional<ConsumptionRecord>, ConsumptionPageCount> consumptionJournal{};

    bool operator==(const MeterState&) const = default;
};

// A three-tariff meter as it leaves assembly: no number, the usual schedule, some
// energy and filled journals so every page of the program has something to show.
MeterState defaultMeterState();

// The one-tariff model of the family.
MeterState oneTariffMeterState();
