#pragma once
// A window that is shown but never activated, as under a kiosk X session without a
// window manager or a desktop that prevents focus stealing: the activation events the
// platform sends to `window` are swallowed before the window sees them.
#include <QEvent>
#include <QObject>
#include <QWidget>

class NeverActivated : public QObject {
public:
    explicit NeverActivated(QWidget& window) : window_(window) { window_.installEventFilter(this); }
    ~NeverActivated() override { window_.removeEventFilter(this); }
    int swallowed = 0;  // activations the window did not get

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::WindowActivate) {
            ++swallowed;
            return true;
        }
        return false;
    }

private:
    QWidget& window_;
};
