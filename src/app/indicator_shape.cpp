/*
 * Holds one fill colour and paints it as a black-outlined, antialiased circle in a control fixed
 * at 19 by 22 pixels; setFill stores the colour and schedules a repaint.
 */
#include "app/indicator_shape.h"
#include <QPainter>

IndicatorShape::IndicatorShape(QWidget* parent) : QWidget(parent)
{
    setFixedSize(19, 22);
}

void IndicatorShape::setFill(const QColor& colour)
{
    fill_ = colour;
    update();
}

void IndicatorShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill_);
    // A circle as wide as the control, centred vertically.
    const int d = qMin(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
}
