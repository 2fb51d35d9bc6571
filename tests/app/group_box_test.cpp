// The window's group box paints exactly what a plain one does, and leaves its caption
// alone when only a field inside it is repainted.
#include "app/group_box.h"
#include <QLineEdit>
#include <QProxyStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class CaptionCounter : public QProxyStyle {
public:
    int captions = 0;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        if (text == QStringLiteral(" О счетчике "))
            ++const_cast<CaptionCounter*>(this)->captions;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
};

template <typename Box>
struct Framed {
    QWidget window;
    Box* box = new Box(QStringLiteral(" О счетчике "), &window);
    QLineEdit* field = new QLineEdit(QStringLiteral("12:00:00 01.01.26"), box);
    Framed()
    {
        (new QVBoxLayout(box))->addWidget(field);
        (new QVBoxLayout(&window))->addWidget(box);
        window.resize(300, 120);
    }
};

} // namespace

TEST(GroupBox, PaintsThePlainBoxAndSkipsTheCaptionOutsideTheRepaint)
{
    CaptionCounter counter;  // on the application's style; outlives the widgets that use it
    CaptionCounter* style = &counter;
    Framed<GroupBox> ours;
    Framed<QGroupBox> plain;
    ours.window.setStyle(style);
    ours.box->setStyle(style);
    EXPECT_EQ(ours.window.grab().toImage(), plain.window.grab().toImage());
    EXPECT_GE(style->captions, 1);

    // A repaint of the field's rectangle only: the box behind it, without its caption.
    style->captions = 0;
    QImage image(ours.window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ours.box->render(&image, ours.field->geometry().topLeft(), QRegion(ours.field->geometry()));
    EXPECT_EQ(style->captions, 0);
    // A plain box lays its caption out for it all the same.
    plain.window.setStyle(style);
    plain.box->setStyle(style);
    plain.box->render(&image, plain.field->geometry().topLeft(), QRegion(plain.field->geometry()));
    EXPECT_GE(style->captions, 1);
}
