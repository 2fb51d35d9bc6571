#pragma once
// Program entry: application title, the five windows, the event loop.
// `desktop`: started from the desktop menu; the program then works in the per-user
// data directory.
int runApplication(int argc, char** argv, bool desktop = false);
