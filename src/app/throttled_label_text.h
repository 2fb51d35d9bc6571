#pragma once
// The text of a label that may change faster than anyone can read it (the request
// counter, set at every exchange). The label is repainted only when its text changes,
// and at most once per interval: a change within the interval after the last one is
// shown with the first change after it, or, when none follows, once the changes have
// stopped for an interval. text() is always the latest text, shown or not.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

class ThrottledLabelText : public QObject {
public:
    // A few changes a second: as fast as a person reads a changing number.
    static constexpr int DefaultIntervalMs = 250;

    // Lives as long as the label (its child).
    explicit ThrottledLabelText(QLabel* label, int intervalMs = DefaultIntervalMs);

    void setText(const QString& text);
    // Shows the latest text now if it is not shown yet. A caller that repaints the
    // window at a steady tick anyway takes the label along in the same paint pass.
    void showLatest();
    QString text() const { return latest_; }

private:
    void show();
    void showOnceQuiet();

    QLabel* label_;
    const int intervalMs_;
    QString latest_;
    QElapsedTimer sinceShown_;    // since the label's text last changed
    QElapsedTimer sinceChanged_;  // since the latest text last changed
    QTimer pending_;              // shows the latest text once the changes stop
};
