#pragma once
// A program started where no window can be shown (a text console, an ssh session
// without forwarding, a display that is gone) says so in Russian and ends with its own
// status, instead of Qt's abort with an English message about platform plugins.
#include <QString>

// The exit status of a start without a display (listed in the manual page).
inline constexpr int NoDisplayExitStatus = 3;

// Where the window was to go: Qt's platform (-platform or QT_QPA_PLATFORM, empty for
// the default) and the displays named (-display or DISPLAY, WAYLAND_DISPLAY).
struct DisplayRequest {
    QString platform;
    QString platformSource;  // "-platform" or "QT_QPA_PLATFORM"
    QString display;
    QString waylandDisplay;
};

// The request from the command line's -platform and -display and the environment.
DisplayRequest displayRequest(const QString& platformOption, const QString& displayOption);

// What the terminal is told, one line per sentence, ending in a newline.
QString noDisplayText(const QString& programName, const DisplayRequest& request);

// For the life of the object (the construction of the application), Qt's messages are
// held back; when Qt then gives up because no platform could be started, the text above
// goes to the standard error and the process ends with NoDisplayExitStatus. Otherwise the
// messages held back are passed on when the object goes.
class DisplayStartGuard {
public:
    explicit DisplayStartGuard(QString text);
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};
