#pragma once
// The window's group box. A field inside it whose value changes repaints the box
// behind its own rectangle; the box then draws its caption only where the repaint
// reaches it, instead of laying the text out at every change of a field only to have
// it clipped away. What is painted is the plain group box's, pixel for pixel.
#include <QGroupBox>

class GroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
