#include "app/throttled_label_text.h"
#include <QLabel>

ThrottledLabelText::ThrottledLabelText(QLabel* label, int intervalMs)
    : QObject(label), label_(label), intervalMs_(intervalMs), latest_(label->text())
{
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &ThrottledLabelText::showOnceQuiet);
}

void ThrottledLabelText::setText(const QString& text)
{
    latest_ = text;
    if (text == label_->text()) {
        pending_.stop();
        return;
    }
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= intervalMs_) {
        show();
        return;
    }
    // Shown once the changes have stopped for an interval. The timer is set at the first
    // change held, not again at every one (they come at every exchange); firing while
    // they go on, it waits out the rest of the interval after the last.
    sinceChanged_.start();
    if (!pending_.isActive())
        pending_.start(intervalMs_);
}

void ThrottledLabelText::showOnceQuiet()
{
    const qint64 quiet = sinceChanged_.elapsed();
    if (quiet < intervalMs_)
        pending_.start(int(intervalMs_ - quiet));
    else
        show();
}

void ThrottledLabelText::show()
{
    pending_.stop();
    label_->setText(latest_);
    sinceShown_.start();
}

void ThrottledLabelText::showLatest()
{
    if (latest_ != label_->text())
        show();
}
