#pragma once
// A presenter that behaves like a real modal box towards the rest of the program: it
// records the box and then runs a nested event loop for a while before it "closes",
// so timers and port events go on running while the box is open.
#include "app/recording_presenter.h"
#include <QEventLoop>
#include <QTimer>

class NestedLoopPresenter : public RecordingPresenter {
public:
    explicit NestedLoopPresenter(int openMs = 0) : openMs(openMs) {}

    // How long each box stays open; 0 closes it at once.
    int openMs;

    void error(const QString& caption, const QString& text) override
    {
        RecordingPresenter::error(caption, text);
        stayOpen();
    }
    void warning(const QString& caption, const QString& text) override
    {
        RecordingPresenter::warning(caption, text);
        stayOpen();
    }
    void info(const QString& caption, const QString& text) override
    {
        RecordingPresenter::info(caption, text);
        stayOpen();
    }

private:
    void stayOpen() const
    {
        if (openMs <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(openMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
};
