#pragma once
// Program entry: application title, the five windows, the event loop.
// `desktop`: started from the desktop menu; the program then works in the per-user
// data directory.
// The application's name (lentar: the window class the desktop sees), its version
// and its desktop entry.
void setApplicationIdentity();

int runApplication(int argc, char** argv, bool desktop = false);
