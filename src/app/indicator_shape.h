#pragma once
// A small round indicator filled with one colour (the write-result light of the tool bar).
#include <QColor>
#include <QWidget>

class IndicatorShape : public QWidget {
public:
    explicit IndicatorShape(QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    void setFill(const QColor& colour);

    QSize sizeHint() const override { return {19, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::white;
};
