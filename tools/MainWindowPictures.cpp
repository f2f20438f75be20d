// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Drawings.h"
#include "tools/Scene.h"

#include <cmath>
#include <numbers>

// The main window's pictures.

namespace {

// Paints the window's pictures by filling a Scene with layers from back to front, rendering it and
// reducing the result with toPalette(). The helpers in the unnamed namespace append to the scene
// they are handed, so the order of the calls decides what covers what. Coordinates are output
// pixels with y downwards, as no picture here is scaled. The backdrop, logo and lamp average 4 x 4
// samples per pixel for smooth edges, while the check glyph takes one, because it goes on to
// compare pixels with exact colours.
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb Magenta = 0xffff00ff;
constexpr QRgb Olive = 0xff808000;
constexpr QRgb Grey = 0xff808080;

using Strokes = std::vector<std::vector<Point>>;

// Letters as pen strokes in a unit box, y downwards.
Strokes letter(char c)
{
    // The cases cover just the letters of the two words in logo(). Any other character has no
    // strokes, so addLettering() leaves a blank of one letter's width for it.
    switch (c) {
    case 'V':
        return { { { 0, 0 }, { 0.5, 1 }, { 1, 0 } } };
    case 'O': {
        std::vector<Point> ring;
        // Runs to 32 inclusive to repeat the first point, since stroke() does not join the last
        // point to the first. At k = 8 the angle is a quarter turn, giving (0.5, 1), the bottom of
        // the box.
        for (int k = 0; k <= 32; ++k) {
            const double a = 2 * std::numbers::pi * k / 32;
            ring.push_back({ 0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a) });
        }
        return { ring };
    }
    case 'E':
        return { { { 1, 0 }, { 0, 0 }, { 0, 1 }, { 1, 1 } }, { { 0, 0.5 }, { 0.75, 0.5 } } };
    case 'D':
        return { { { 0, 0 }, { 0, 1 }, { 0.45, 1 }, { 0.8, 0.88 }, { 1, 0.62 }, { 1, 0.38 },
            { 0.8, 0.12 }, { 0.45, 0 }, { 0, 0 } } };
    case 'A':
        return { { { 0, 1 }, { 0.5, 0 }, { 1, 1 } }, { { 0.2, 0.64 }, { 0.8, 0.64 } } };
    case 'P':
        return { { { 0, 1 }, { 0, 0 }, { 0.6, 0 }, { 0.92, 0.1 }, { 1, 0.27 }, { 0.92, 0.44 },
            { 0.6, 0.54 }, { 0, 0.54 } } };
    case 'L':
        return { { { 0, 0 }, { 0, 1 }, { 0.95, 1 } } };
    case 'U':
        return { { { 0, 0 }, { 0, 0.66 }, { 0.12, 0.9 }, { 0.5, 1 }, { 0.88, 0.9 }, { 1, 0.66 },
            { 1, 0 } } };
    case 'S':
        return { { { 0.98, 0.14 }, { 0.75, 0 }, { 0.3, 0 }, { 0.05, 0.12 }, { 0.02, 0.3 },
            { 0.2, 0.45 }, { 0.5, 0.51 }, { 0.82, 0.57 }, { 1, 0.72 }, { 0.96, 0.89 }, { 0.7, 1 },
            { 0.27, 1 }, { 0, 0.87 } } };
    default:
        return {};
    }
}

// A line of brush lettering: each letter tilts and bobs a little, as painted by hand.
void addLettering(Scene &scene, const char *text, double left, double top, double width,
    double height, double gap)
{
    // Kept apart so that every outline is painted before any brush stroke. An outline reaches 3.75
    // pixels beyond its letter's box and a brush stroke 2.25, so across a gap of 4.3 an outline
    // could otherwise cover the edge of the letter before it.
    std::vector<Shape> outlines, brush;
    double x = left;
    for (int i = 0; text[i]; ++i) {
        // The tilt repeats every two letters and the bob every three, so the pose repeats only
        // after six. Letter 0 gets -4 degrees and 1.5 pixels up, letter 5 gets 5 degrees and 1.5
        // down.
        const double tilt = (i % 2 ? 5.0 : -4.0);
        const double bob = (i % 3 - 1) * 1.5;
        for (const auto &line : letter(text[i])) {
            std::vector<Point> points;
            for (const Point &p : line)
                points.push_back({ x + p.x * width, top + bob + p.y * height });
            points = rotated(points, x + width / 2, top + height / 2, tilt);
            outlines.push_back(stroke(points, 7.5));
            brush.push_back(stroke(points, 4.5));
        }
        x += width + gap;
    }
    for (const Shape &s : outlines)
        scene.add(s, 0xff80007f);
    for (const Shape &s : brush)
        scene.add(s, Magenta);
}

std::vector<Point> mirrored(std::vector<Point> points, double cx, bool mirror)
{
    // Points come in as offsets from cx and leave as picture coordinates; y is left alone. An
    // offset of -19 lands at 13 for cx 32, and mirrored at 220 for cx 201.
    for (Point &p : points)
        p.x = cx + (mirror ? -p.x : p.x);
    return points;
}

// A cheerful child with green hair, waving with the arm turned away from the middle.
void addChild(Scene &scene, double cx, QRgb shirt, bool mirror)
{
    constexpr QRgb Skin = 0xffffd5a8;
    constexpr QRgb SkinEdge = 0xffa06030;
    auto at = [&](std::vector<Point> points) { return mirrored(std::move(points), cx, mirror); };
    auto x = [&](double dx) { return cx + (mirror ? -dx : dx); };

    // Legs and arms go in before the shirt, whose polygon then hides their upper ends.
    scene.add(stroke(at({ { -5, 72 }, { -7, 91 } }), 6), 0xff3040a0);
    scene.add(stroke(at({ { 5, 72 }, { 7, 91 } }), 6), 0xff3040a0);
    scene.add(ellipse(x(-9), 93, 5.5, 3), 0xff603010);
    scene.add(ellipse(x(9), 93, 5.5, 3), 0xff603010);

    scene.add(stroke(at({ { -8, 54 }, { -17, 44 }, { -19, 31 } }), 5.5), shirt);
    scene.add(disc(x(-19), 29, 3.8), Skin);
    scene.add(stroke(at({ { 8, 54 }, { 15, 63 }, { 18, 70 } }), 5.5), shirt);
    scene.add(disc(x(18), 71, 3.8), Skin);
    scene.add(polygon(at({ { -10, 49 }, { 10, 49 }, { 14, 76 }, { -14, 76 } })), shirt);
    scene.add(stroke(at({ { -12, 70 }, { 12, 70 } }), 2), mix(shirt, White, 0.5));

    scene.add(disc(cx, 36, 13), SkinEdge);
    scene.add(disc(cx, 36, 12), Skin);
    const std::vector<Point> hair = at({ { -13.5, 36 }, { -17, 23 }, { -9, 26 }, { -7, 14 },
        { -1, 23 }, { 3, 11 }, { 6, 23 }, { 12, 15 }, { 10.5, 26 }, { 17.5, 24 }, { 13.5, 36 },
        { 10, 29 }, { 4, 31 }, { -2, 28 }, { -8, 31 } });
    scene.add(polygon(hair), 0xff20c020);
    // polygon() closes itself but stroke() does not, so the outline needs the first corner again
    // at its end.
    std::vector<Point> edge = hair;
    edge.push_back(hair.front());
    scene.add(stroke(edge, 1.3), 0xff008000);

    scene.add(ellipse(cx - 4.5, 38, 3, 3.6), White);
    scene.add(ellipse(cx + 4.5, 38, 3, 3.6), White);
    // Eyes and cheeks lie evenly about cx and need no mirroring; only the pupils shift one pixel,
    // towards the side of the lowered arm.
    const double look = mirror ? -1 : 1;
    scene.add(disc(cx - 4.5 + look, 38.5, 1.7), Black);
    scene.add(disc(cx + 4.5 + look, 38.5, 1.7), Black);
    scene.add(disc(cx - 8.5, 43.5, 2.2), 0xffff9a9a);
    scene.add(disc(cx + 8.5, 43.5, 2.2), 0xffff9a9a);
    // The rectangle keeps only the part of the ring below y 42.5, which leaves a smile: at cx it
    // runs from 44.7 to 46.5.
    scene.add(ellipseRing(cx, 41, 6, 5.5, 1.8) & rectangle(cx - 7, 42.5, cx + 7, 48), 0xffc02020);
}

void addBulb(Scene &scene, bool lit)
{
    constexpr double cx = 28.5;
    constexpr double cy = 25;
    const Shape glass
        = disc(cx, cy, 12.5) | polygon({ { 20, 31 }, { 37, 31 }, { 33.5, 40 }, { 23.5, 40 } });
    const Shape inner
        = disc(cx, cy, 11.2) | polygon({ { 21.6, 31 }, { 35.4, 31 }, { 32.4, 39 }, { 24.6, 39 } });

    if (lit) {
        for (int k = 0; k < 10; ++k) {
            // The angles run from -198 to 18 degrees in steps of 24. With y downwards -90 is
            // straight up, so the fan is even about the top and leaves the socket side free.
            const double a = std::numbers::pi * (-1.1 + 1.2 * k / 9.0);
            const double r0 = 15.5;
            const double r1 = k % 2 ? 21.5 : 24.5;
            scene.add(stroke({ { cx + r0 * std::cos(a), cy + r0 * std::sin(a) },
                                 { cx + r1 * std::cos(a), cy + r1 * std::sin(a) } },
                          2.8),
                k % 2 ? Yellow : 0xffff8000);
        }
    }
    scene.add(glass, lit ? 0xffd09000 : 0xff3c78a0);
    scene.add(inner, lit ? Yellow : 0xffc0ffff);
    if (lit)
        scene.add(disc(cx, cy, 7.5), 0xffffffb0);
    else
        scene.add(ellipse(cx - 5, cy - 5, 3, 4.5), White);

    const QRgb wire = lit ? 0xffff8000 : 0xff808080;
    scene.add(stroke({ { 25.5, 39 }, { 25.5, 31 }, { 24, 25 } }, 1.3), wire);
    scene.add(stroke({ { 31.5, 39 }, { 31.5, 31 }, { 33, 25 } }, 1.3), wire);
    scene.add(stroke({ { 24, 25 }, { 25.5, 22 }, { 27, 25 }, { 28.5, 22 }, { 30, 25 }, { 31.5, 22 },
                         { 33, 25 } },
                  1.4),
        wire);

    scene.add(rectangle(22, 40, 35, 50), 0xff00ffff);
    for (double y : { 42.5, 45.5, 48.5 })
        scene.add(stroke({ { 22, y }, { 35, y - 1 } }, 1.2), 0xff008080);
    scene.add(polygon({ { 23.5, 50 }, { 33.5, 50 }, { 31, 53.5 }, { 26, 53.5 } }), 0xff404040);
}

} // namespace

namespace Drawings {

QImage background()
{
    Scene scene(Yellow);
    struct Oval
    {
        double cx, rx;
    };
    // Outlines 3 px wide; the white insides span x 6..163, 218..375 and 430..683, y 7..243.
    for (const Oval &oval : { Oval { 85, 82 }, Oval { 297, 82 }, Oval { 557, 130 } }) {
        scene.add(ellipse(oval.cx, 125.5, oval.rx, 121.5), Red);
        scene.add(ellipse(oval.cx, 125.5, oval.rx - 3, 118.5), White);
    }
    // These two bars cross at (190.5, 125.5) to make a plus, level with the ovals' centres; the
    // next two make the equals sign.
    scene.add(rectangle(170, 121, 211, 130), Black);
    scene.add(rectangle(186, 105, 195, 146), Black);
    scene.add(rectangle(384, 110, 421, 119), Black);
    scene.add(rectangle(384, 132, 421, 141), Black);
    return toPalette(scene.render(690, 250, 4).image, 16);
}

QImage logo()
{
    Scene scene(Magenta);
    scene.add(rectangle(2, 2, 231, 103), Blue);
    scene.add(rectangle(3, 3, 230, 102), 0xffccffff);
    Shape ground = rectangle(3, 78, 230, 102);
    // Seven ellipses, 52 wide with centres 38 apart, overlap into an unbroken wavy skyline. The
    // outer ones reach past the frame, so the ground is cut to the inner rectangle before it is
    // painted.
    for (double x = 3; x < 240; x += 38)
        ground = ground | ellipse(x + 10, 80, 26, 7);
    scene.add(ground & rectangle(3, 3, 230, 102), 0xffc4f4b0);
    scene.add(ellipse(34, 94, 20, 3.5) | ellipse(199, 94, 20, 3.5), 0xffa8e098);

    addChild(scene, 32, 0xffff3030, false);
    addChild(scene, 201, 0xff2f6bff, true);
    addLettering(scene, "VOVEDAD", 59, 13, 13, 28, 4.3);
    addLettering(scene, "PLUS", 81, 57, 14, 28, 5);
    return toPalette(scene.render(233, 105, 4).image, 256);
}

QImage lamp(bool lit)
{
    Scene scene(Blue);
    addBulb(scene, lit);
    return toPalette(scene.render(57, 57, 4).image, 256);
}

QImage checkGlyph()
{
    const std::vector<Point> tick { { 3.5, 8.5 }, { 7.5, 12.5 }, { 15, 5 } };

    // Enabled on the left: green, lit from above, shaded below.
    Scene scene(Olive);
    scene.add(stroke(tick, 3.3).shifted(0, -1), 0xff00ff00);
    scene.add(stroke(tick, 3.3).shifted(0, 1), 0xff000080);
    scene.add(stroke(tick, 3.3), 0xff008000);

    // Disabled on the right: the tick's outline in grey, with a white one set off down-right
    // where it falls outside the tick, as if pressed into the button face.
    Scene mask(Black);
    mask.add(stroke(tick, 3.3), White);
    // One sample per pixel keeps every pixel exactly white or black, which the comparison in
    // inside() relies on.
    const QImage shape = mask.render(18, 18, 1).image;
    auto inside = [&shape](int x, int y) {
        // The bounds are tested first, so pixel() is not asked outside the mask and the
        // surroundings count as not inside.
        return shape.rect().contains(x, y) && shape.pixel(x, y) == White;
    };
    auto onEdge = [&](int x, int y) {
        return inside(x, y)
            && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
    };

    QImage glyph = scene.render(36, 18, 1).image;
    for (int y = 0; y < 18; ++y) {
        for (int x = 18; x < 36; ++x)
            glyph.setPixel(x, y, Olive);
    }
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            // The limits keep the shifted pixel in the glyph: x = 17 would write to column 36, one
            // past the last.
            if (onEdge(x, y) && x + 1 < 18 && y + 1 < 18 && !inside(x + 1, y + 1))
                glyph.setPixel(18 + x + 1, y + 1, White);
        }
    }
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            if (onEdge(x, y))
                glyph.setPixel(18 + x, y, Grey);
        }
    }
    // Six colours at most are in use, so the limit of 16 leaves all pixels as they are. This comes
    // last because on a palette image setPixel() takes an index, not a colour.
    return toPalette(glyph, 16);
}

} // namespace Drawings
