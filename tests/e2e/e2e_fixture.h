#pragma once
// The real main window (offscreen) against the virtual meter on a real pseudo-terminal.
// The meter is published as a link in a temporary working directory, and the window's
// own configuration file names that link as COM1.
#include "app/config_store.h"
#include "app/formmain.h"
#include "app/mode_choice.h"
#include "session/meter_session.h"
#include "nested_loop_presenter.h"
#include "virtual_meter.h"
#include "wait_until.h"
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "window_driver.h"

// How many frames with this function code the meter has received.
inline int framesWithCode(const VirtualMeter& meter, std::uint8_t code)
{
    int count = 0;
    for (const QByteArray& frame : meter.receivedFrames())
        count += !frame.isEmpty() && std::uint8_t(frame[0]) == code;
    return count;
}

struct E2eFixture {
    QTemporaryDir dir;
    NestedLoopPresenter presenter;  // boxes close at once unless a test keeps them open
    VirtualMeter meter;
    std::unique_ptr<TFormMain> window;
    int beeps = 0;
    // What the window is started with: only the configured link is a port (the
    // machine's own ports stay out of it), its beeps counted. A test changes it before
    // start().
    WindowEnvironment env{.ports = {dir.filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }},
                          .beep = [this] { ++beeps; }};

    explicit E2eFixture(const MeterState& state = defaultMeterState(), const QByteArray& extraConfig = {})
        : meter(state)
    {
        QString error;
        if (!meter.start(linkPath(), &error))
            ADD_FAILURE() << "virtual meter: " << error.toStdString();
        writeConfig("Port=1\n" + extraConfig + "\n[Ports]\nCOM1=" + linkPath().toUtf8() + "\n");
    }
    ~E2eFixture()
    {
        window.reset();  // closes the port before the meter goes
        meter.stop();
    }

    QString linkPath() const { return dir.filePath(QStringLiteral("meter")); }
    QString configPath() const { return dir.filePath(QStringLiteral("Lentar-1-2.conf")); }
    void writeConfig(const QByteArray& text) const
    {
        QFile f(configPath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }

    // Starts the window (the whole start-up runs in the constructor).
    TFormMain& start()
    {
        window = std::make_unique<TFormMain>(ConfigStore::iniFile(configPath()), presenter, dir.path(), env);
        beeps = 0;  // the test counts the beeps of what it does
        return *window;
    }

    // Runs the event loop until `done` holds or `ms` pass; true when it held.
    static bool waitUntil(const std::function<bool()>& done, int ms = 5000) { return ::waitUntil(done, ms); }

    // Connects and waits until the meter has received `frames` requests.
    bool connect(int frames = 1)
    {
        if (!window)
            start();
        meter.clearReceived();
        WindowDriver(*window).action("ActionConnect")->trigger();
        return WindowDriver(*window).action("ActionDisconnect")->isEnabled() && meter.waitForFrames(frames, 0)
            ? true
            : waitUntil([&] { return meter.receivedFrames().size() >= frames; });
    }

    // Waits until the meter has received `count` more requests than now.
    bool pollFrames(int count, int ms = 10000)
    {
        const auto target = meter.receivedFrames().size() + count;
        return waitUntil([&] { return meter.receivedFrames().size() >= target; }, ms);
    }
};
