#pragma once
// Program entry: application title, the five windows, the event loop.
struct CommandLine;

// The application's name (lentar: the window class the desktop sees), its version
// and its desktop entry.
void setApplicationIdentity();

// Runs the program as the command line says: with --desktop it works in the per-user
// data directory. A start where no window can be shown ends with NoDisplayExitStatus
// (no_display.h).
int runApplication(int argc, char** argv, const CommandLine& line);
