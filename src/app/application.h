#pragma once
// Program entry: application title, the five windows, the event loop.
int runApplication(int argc, char** argv);
