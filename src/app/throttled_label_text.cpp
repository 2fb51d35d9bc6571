#include "app/throttled_label_text.h"
#include <QLabel>

ThrottledLabelText::ThrottledLabelText(QLabel* label, int intervalMs)
    : QObject(label), label_(label), intervalMs_(intervalMs), latest_(label->text())
{
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &ThrottledLabelText::show);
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
    // Restarted at every change, so while changes keep coming (every exchange) this
    // timer never fires and wakes nothing: they are shown by the changes themselves.
    pending_.start(intervalMs_);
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
