// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Drawings.h"
#include "tools/Scene.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

// The program icon: on black, a broad yellow cross with a plus sign on its upper arm, an
// equals sign on its left arm and a hollow olive ring at its centre; dots with darker rings in
// three of the black fields and on the right and lower arms, and a second olive ring up right.
// The design is a list of plain figures on a 32-unit square, so that one list gives the
// program's own 32-pixel icon, the desktop's icons at every size and the scalable picture.

namespace {

constexpr QRgb Black = 0xff000000;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Olive = 0xff808000;
constexpr double Units = 32;

struct Figure
{
    enum class Kind
    {
        Rect,
        Disc,
        Ring
    };
    Kind kind;
    QRgb colour;
    double x, y; ///< Rect: left and top; Disc and Ring: centre
    double a, b; ///< Rect: right and bottom; Disc: radius; Ring: radius and band width
};

Figure rect(double left, double top, double right, double bottom, QRgb colour)
{
    return { Figure::Kind::Rect, colour, left, top, right, bottom };
}

Figure dot(double cx, double cy, double radius, QRgb colour)
{
    return { Figure::Kind::Disc, colour, cx, cy, radius, 0 };
}

Figure ring(double cx, double cy, double radius, double band, QRgb colour)
{
    return { Figure::Kind::Ring, colour, cx, cy, radius, band };
}

std::vector<Figure> design()
{
    std::vector<Figure> figures {
        rect(0, 0, Units, Units, Black),
        rect(11, 0, 21, 32, Yellow),
        rect(0, 11, 32, 21, Yellow),
        rect(12, 4, 20, 6, Black),
        rect(15, 1, 17, 9, Black),
        rect(2, 13, 9, 15, Black),
        rect(2, 17, 9, 19, Black),
        ring(16, 16, 4.2, 1.6, Olive),
        ring(28.5, 3.5, 2.8, 1.2, Olive),
    };
    struct Counter
    {
        double x, y;
        QRgb fill, edge;
    };
    for (const Counter &c :
        { Counter { 5.5, 5.5, 0xffff00ff, 0xff800080 }, Counter { 24, 8, 0xff00ffff, 0xff008080 },
            Counter { 26, 16, 0xff0000ff, 0xff000080 }, Counter { 16, 26, 0xffff00ff, 0xff800080 },
            Counter { 26.5, 26.5, 0xff00ff00, 0xff008000 } }) {
        figures.push_back(dot(c.x, c.y, 3.2, c.edge));
        figures.push_back(dot(c.x, c.y, 2.0, c.fill));
    }
    return figures;
}

// The design painted at `scale` pixels to a design unit. Where a unit is not a whole number
// of pixels, figures are moved onto the pixel grid so that the small icons stay crisp: edges
// to the nearest pixel boundary (halves rounding up-left alike, so that bars and the gaps
// between them keep their widths), and circles to the middle of the arm-wide square around
// them, so that the rings stay centred on the cross. Hollow rings keep a band of at least
// one pixel, or they would fade into their ground at the smallest sizes.
Scene sceneOf(double scale)
{
    const bool whole = scale == std::floor(scale);
    auto edge = [&](double v) { return whole ? v : std::ceil(v * scale - 0.5) / scale; };
    auto centre = [&](double c) {
        constexpr double HalfArm = 5;
        return whole ? c : (edge(c - HalfArm) + edge(c + HalfArm)) / 2;
    };
    Scene scene(Black);
    for (const Figure &f : design()) {
        switch (f.kind) {
        case Figure::Kind::Rect:
            scene.add(rectangle(edge(f.x), edge(f.y), edge(f.a), edge(f.b)), f.colour);
            break;
        case Figure::Kind::Disc:
            scene.add(disc(centre(f.x), centre(f.y), f.a), f.colour);
            break;
        case Figure::Kind::Ring:
            scene.add(ellipseRing(centre(f.x), centre(f.y), f.a, f.a, std::max(f.b, 1 / scale)),
                f.colour);
            break;
        }
    }
    return scene;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString colourName(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

} // namespace

namespace Drawings {

QImage icon()
{
    return toPalette(sceneOf(1).render(32, 32, 1).image, 16);
}

QImage icon(int size)
{
    const double scale = size / Units;
    return sceneOf(scale).render(size, size, 4, scale, scale).image;
}

QByteArray iconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(number(Units));
    for (const Figure &f : design()) {
        switch (f.kind) {
        case Figure::Kind::Rect:
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                  "fill=\"%5\"/>\n")
                       .arg(number(f.x), number(f.y), number(f.a - f.x), number(f.b - f.y),
                           colourName(f.colour));
            break;
        case Figure::Kind::Disc:
            svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                       .arg(number(f.x), number(f.y), number(f.a), colourName(f.colour));
            break;
        case Figure::Kind::Ring:
            // An SVG stroke lies half inside and half outside its circle.
            svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" "
                                  "stroke=\"%4\" stroke-width=\"%5\"/>\n")
                       .arg(number(f.x), number(f.y), number(f.a - f.b / 2), colourName(f.colour),
                           number(f.b));
            break;
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

std::vector<int> iconThemeSizes()
{
    return { 16, 24, 48, 64, 128, 256 };
}

} // namespace Drawings
