#pragma once
// The program's own pictures, drawn as SVG and built into the program: its icon and
// the About window's picture.
#include <QIcon>
#include <QPixmap>
#include <QSize>

inline constexpr const char* ProgramIconResource = ":/lentar/lentar.svg";
inline constexpr const char* AboutPictureResource = ":/lentar/about-picture.svg";

// The SVG resource drawn at `size` (device-independent pixels) for `dpr`.
QPixmap svgPixmap(const char* resource, QSize size, qreal devicePixelRatio = 1.0);

// The program's icon at the usual sizes.
QIcon programIcon();
