#pragma once
// The main window: it builds the menus, the tool bar, the status bar and the pages (each
// page a view of its own owning its controls), shapes them for the mode, and wires the
// meter session, the recorder and the pages together. What the program entry, the
// benchmark and tests reach is below; the rest is its own part (formmain_p.h), split by
// concern over the formmain_*.cpp files. Tests find its actions and controls by their
// object names (tests/support/window_driver.h).
#include "app/config_store.h"
#include "app/window_environment.h"
#include <QMainWindow>
#include <memory>

class BenchWindow;
class MessagePresenter;
class MeterSession;
class ModeChoice;
class QDialog;
class TAboutBox;
class TFormHelp;

class TFormMain : public QMainWindow {
public:
    // Construction runs the whole start-up. `configStore`: the configuration key;
    // `messages`: every message box; `dir`: the working directory holding the marker
    // file, the local table and the help file; `environment`: the ports and what the
    // window asks of the machine (window_environment.h).
    TFormMain(ConfigStore configStore, MessagePresenter& messages, const QString& dir,
              WindowEnvironment environment = {}, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The other windows, made by the program entry after the main window (none in
    // most tests).
    struct Windows {
        TAboutBox* AboutBox = nullptr;
        QDialog* FormSpoilage = nullptr;
        QDialog* FormStatus = nullptr;
        TFormHelp* FormHelp = nullptr;
    };
    void setWindows(const Windows& windows);

    // The mode the window was started in.
    const ModeChoice& mode() const;

    // The meter on the meter port: its line, engine and data as values. The window
    // observes it and hands it the operator's actions; tests and the benchmark watch
    // the exchange and stage a meter's state through it.
    MeterSession& session();
    const MeterSession& session() const;

    // The bench window "Стенд" (opened from the menu); null until it is opened. The
    // benchmark and tests drive its positions.
    BenchWindow* benchWindow() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
