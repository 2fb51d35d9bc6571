/*
 * Paints the group box through the style, as QGroupBox does. The caption and the title check box
 * are dropped from the option when the repaint region misses the union of their rectangles, so
 * only the frame is drawn.
 */
#include "app/group_box.h"
#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

void GroupBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const auto caption = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxCheckBox;
    const QRect captionRect = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this)
                              | style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, this);
    if (!event->region().intersects(captionRect))
        option.subControls &= ~caption;
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
