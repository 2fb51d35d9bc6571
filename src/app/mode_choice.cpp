/*
 * Derives the workstation's flags once; a present marker file switches both modes on, whatever the
 * configuration says.
 */
#include "app/mode_choice.h"

ModeChoice ModeChoice::decide(const StartupConfig& startup, bool markerPresent)
{
    ModeChoice mode;
    mode.MasterMode = startup.master || markerPresent;
    mode.SqlMode = startup.sql || markerPresent;
    mode.ScannerAllowed = !startup.noScanner;
    return mode;
}
