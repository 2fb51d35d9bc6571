#pragma once
// Every message box of the program goes through a MessagePresenter, so tests can put
// a recording one in its place and never block on a modal box.
#include <QString>

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Modal box with the error icon and an OK button; returns when it is closed.
    virtual void error(const QString& caption, const QString& text) = 0;
    // The same with the warning icon.
    virtual void warning(const QString& caption, const QString& text) = 0;
    // The same with the information icon.
    virtual void info(const QString& caption, const QString& text) = 0;
};

// The real boxes: QMessageBox over the window that is active at the moment.
class MessageBoxPresenter : public MessagePresenter {
public:
    void error(const QString& caption, const QString& text) override;
    void warning(const QString& caption, const QString& text) override;
    void info(const QString& caption, const QString& text) override;
};
