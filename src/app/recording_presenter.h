#pragma once
// A presenter that only records the boxes it was asked to show, for tests.
#include "app/message_presenter.h"
#include <QList>

class RecordingPresenter : public MessagePresenter {
public:
    enum class Kind { Error, Warning, Info };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
    };

    QList<Box> boxes;

    void error(const QString& caption, const QString& text) override { boxes.append({Kind::Error, caption, text}); }
    void warning(const QString& caption, const QString& text) override { boxes.append({Kind::Warning, caption, text}); }
    void info(const QString& caption, const QString& text) override { boxes.append({Kind::Info, caption, text}); }
};
