#pragma once
// The meter's status byte: bit 7 summer-time switching on, bit 6 timer date and time
// not set, bit 5 calendar timer fault; bits 0-4 carry no meaning. Shared by the main
// window's status group and the status decoder window.
#include <QStringList>
#include <cstdint>

struct StatusMeaning {
    bool summerTime = false;  // bit 7: ticks CheckSummer, shows no line
    QStringList lines;        // bit 6's line first, then bit 5's
};

StatusMeaning decodeStatusByte(std::uint8_t status);
