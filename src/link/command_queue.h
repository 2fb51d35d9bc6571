#pragma once
// `Commands`: the first-in, first-out queue of complete request frames. Every change
// (append, removal of the head, clear of a non-empty queue) runs the change handler
// before the changing call returns; clearing an empty queue runs nothing.
#include <QByteArray>
#include <QList>
#include <functional>

class CommandQueue {
public:
    std::function<void()> onChange;

    void append(const QByteArray& frame)
    {
        frames_.append(frame);
        changed();
    }
    void removeHead()
    {
        if (frames_.isEmpty())
            return;
        frames_.removeFirst();
        changed();
    }
    void clear()
    {
        if (frames_.isEmpty())
            return;
        frames_.clear();
        changed();
    }
    // The head goes behind the request after it (one that can go first).
    void moveHeadBehindNext()
    {
        if (frames_.size() < 2)
            return;
        frames_.swapItemsAt(0, 1);
        changed();
    }
    bool isEmpty() const { return frames_.isEmpty(); }
    qsizetype size() const { return frames_.size(); }
    const QByteArray& head() const { return frames_.first(); }
    const QList<QByteArray>& frames() const { return frames_; }

private:
    void changed()
    {
        if (onChange)
            onChange();
    }
    QList<QByteArray> frames_;
};
