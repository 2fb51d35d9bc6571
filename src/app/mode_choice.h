#pragma once
// The workstation's mode, chosen once at start-up from the configuration and the
// marker file. Engineering mode (`MasterMode`) is the workshop's own work; the
// production-database mode (`SqlMode`) records the programmings in the plant's
// database instead of the local table. What differs by mode is asked here, by what it
// is for; the recorder chosen with the mode answers what differs in recording (the
// clock before a write, drift, "+", the last programming), and only the window's
// shaping (formmain_modes.cpp) reads the two flags themselves.
#include "app/config_store.h"

struct ModeChoice {
    bool MasterMode = false;
    bool SqlMode = false;
    bool ScannerAllowed = true;  // false when `NoScaner` is present

    // From the keys of the configuration; the marker file (`markerPresent`: one this
    // user or root put in the working directory) switches both modes on.
    static ModeChoice decide(const StartupConfig& startup, bool markerPresent);

    // The meter's traffic goes to the terminal log.
    bool logsTraffic() const { return MasterMode; }
    // A new line in the terminal log beeps: the operator does not watch the log.
    bool beepsOnLogLine() const { return !MasterMode; }
    // The daily correction is recalculated (F9) and reached by its key (F8).
    bool correctsClock() const { return MasterMode; }
    // The workstation is identified in the production database when the operator
    // comes to the window.
    bool identifiesWorkstation() const { return SqlMode; }
    // The scanner port is opened at start-up.
    bool opensScanner() const { return SqlMode && ScannerAllowed; }
    // The scanner port is closed, and its number saved, at close.
    bool keepsScanner() const { return SqlMode; }
    // "Открыть" browses the local table.
    bool browsesLocalLog() const { return !SqlMode; }
};
