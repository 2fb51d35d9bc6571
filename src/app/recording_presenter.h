#pragma once
// A presenter that only records the boxes it was asked to show, for tests.
#include "app/message_presenter.h"
#include <QList>
#include <functional>

class RecordingPresenter : public MessagePresenter {
public:
    enum class Kind { Error, Warning, Info };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
    };

    QList<Box> boxes;
    // Runs while each box is "open", e.g. an event loop as a real modal box runs one.
    std::function<void()> whileOpen;

    void error(const QString& caption, const QString& text) override { show({Kind::Error, caption, text}); }
    void warning(const QString& caption, const QString& text) override { show({Kind::Warning, caption, text}); }
    void info(const QString& caption, const QString& text) override { show({Kind::Info, caption, text}); }

private:
    void show(const Box& box)
    {
        boxes.append(box);
        if (whileOpen)
            whileOpen();
    }
};
