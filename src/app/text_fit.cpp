#include "app/text_fit.h"
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace {

// The text margin a line edit keeps on each side, and room for the cursor.
constexpr int EditMargin = 2;
constexpr int CursorRoom = 2;

int lineEditWidthFor(const QLineEdit* edit, int textWidth)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int w = textWidth + 2 * EditMargin + CursorRoom + text.left() + text.right() + contents.left() + contents.right();
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, edit->sizeHint().height()), edit).width();
}

int pickerWidthFor(const QDateTimeEdit* picker, int textWidth)
{
    // The picker sizes itself for the texts of its range ends; what its hint holds
    // beyond that text (frame, buttons or calendar arrow) stays the same for ours.
    const QFontMetrics metrics = picker->fontMetrics();
    const QString format = picker->displayFormat();
    const QString space(QLatin1Char(' '));
    const int own = qMax(metrics.horizontalAdvance(picker->locale().toString(picker->minimumDateTime(), format) + space),
                         metrics.horizontalAdvance(picker->locale().toString(picker->maximumDateTime(), format) + space));
    return picker->sizeHint().width() - own + textWidth + metrics.horizontalAdvance(space);
}

// Sets the least width of its widget from the texts, now and after every change of
// font or style.
template <typename W>
class WidthFit : public QObject {
public:
    WidthFit(W* widget, const QStringList& texts, int (*widthFor)(const W*, int))
        : QObject(widget), widget_(widget), texts_(texts), widthFor_(widthFor)
    {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            // After the widget itself has taken the change in.
            QTimer::singleShot(0, this, [this] { apply(); });
        }
        return false;
    }

private:
    void apply()
    {
        widget_->setMinimumWidth(widthFor_(widget_, widestTextWidth(widget_->fontMetrics(), texts_)));
    }

    W* widget_;
    QStringList texts_;
    int (*widthFor_)(const W*, int);
};

template <typename W>
void replaceFit(W* widget, const QStringList& texts, int (*widthFor)(const W*, int))
{
    for (QObject* old : widget->children())
        if (dynamic_cast<WidthFit<W>*>(old))
            delete old;
    new WidthFit<W>(widget, texts, widthFor);
}

} // namespace

int widestTextWidth(const QFontMetrics& metrics, const QStringList& texts)
{
    QChar widestDigit = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(c);
    int widest = 0;
    for (QString text : texts) {
        for (QChar& c : text)
            if (c.isDigit())
                c = widestDigit;
        widest = qMax(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

void fitWidthTo(QLineEdit* edit, const QStringList& texts)
{
    replaceFit<QLineEdit>(edit, texts, &lineEditWidthFor);
}

void fitWidthTo(QDateTimeEdit* picker, const QStringList& texts)
{
    replaceFit<QDateTimeEdit>(picker, texts, &pickerWidthFor);
}

QStringList everyDateText(const QDateTimeEdit* picker)
{
    QStringList texts;
    for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1))
        texts << picker->locale().toString(QDateTime(d, picker->time()), picker->displayFormat());
    return texts;
}
