#include "app/app_pictures.h"
#include <QImageReader>

// The pictures are built into this static library; registering them by name also
// keeps the linker from dropping them.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(app_pictures);
        return true;
    }();
    (void)registered;
}

QPixmap svgPixmap(const char* resource, QSize size, qreal devicePixelRatio)
{
    registerPictures();
    // Drawn at the size asked for by Qt's SVG image reader, not scaled from a bitmap.
    QImageReader reader(QString::fromLatin1(resource));
    reader.setScaledSize(size * devicePixelRatio);
    QImage image = reader.read();
    if (image.isNull()) {
        image = QImage(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon programIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(svgPixmap(ProgramIconResource, QSize(side, side)));
    return icon;
}
