// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/IceCreams.h"
#include "tools/Drawings.h"
#include "tools/Scene.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <stdexcept>

// One drawing per ice cream, in the big picture's pixels (215 x 461). Every bite picture is
// cut from the finished big picture, with what has been eaten so far painted black, so laid
// over the big picture at its place it matches it wherever nothing is eaten.

namespace {

enum Part
{
    Background = 0,
    Cone = 1,
    TopScoop = 2,
    LeftScoop = 3,
    RightScoop = 4
};
constexpr int AnyPart = -1;

constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Waffle = 0xfff7de8c;
constexpr QRgb Lattice = 0xffce8c00;

using IceCreams::Table;

constexpr int BigWidth = IceCreams::BigPlace.width();
constexpr int BigHeight = IceCreams::BigPlace.height();
constexpr int Samples = 4;

void addScoop(Scene &scene, int part, double cx, double cy, double r, QRgb colour)
{
    scene.add(disc(cx, cy, r), colour, part);
    // A darker rim on the lower right and a shine on the upper left make it round.
    scene.add(disc(cx, cy, r) - disc(cx - 0.12 * r, cy - 0.12 * r, 0.93 * r),
        mix(colour, Black, 0.22), part);
    scene.add(
        ellipse(cx - 0.38 * r, cy - 0.42 * r, 0.22 * r, 0.14 * r), mix(colour, White, 0.55), part);
    scene.add(disc(cx - 0.12 * r, cy - 0.6 * r, 0.05 * r), mix(colour, White, 0.55), part);
}

void addCone(Scene &scene)
{
    const std::vector<Point> body { { 28, 196 }, { 186, 196 }, { 111, 450 }, { 103, 450 } };
    const Shape cone = polygon(body) | disc(107, 448, 5.5);
    scene.add(cone, Waffle, Cone);
    scene.add(cone & (stripes(1, 0.5, 19, 3.2) | stripes(-1, 0.5, 19, 3.2)), Lattice, Cone);
    scene.add(
        stroke({ { 28, 196 }, { 103, 450 }, { 111, 450 }, { 186, 196 } }, 3.5), Lattice, Cone);
    scene.add(stroke({ { 33, 193 }, { 181, 193 } }, 25), Lattice, Cone);
    scene.add(stroke({ { 33, 193 }, { 181, 193 } }, 19.5), Waffle, Cone);
    for (double x = 40; x < 180; x += 12)
        scene.add(stroke({ { x, 188 }, { x + 4, 198 } }, 2.6), Lattice, Cone);
}

Scene iceCreamScene(const IceCreams::Flavours &scoops)
{
    Scene scene(Black);
    // The top scoop sits behind the other two and they behind the cone's rim, so eating one
    // never uncovers a hole in another.
    addScoop(scene, TopScoop, 107, 64, 58, scoops.top);
    addScoop(scene, RightScoop, 151, 148, 56, scoops.right);
    addScoop(scene, LeftScoop, 64, 148, 56, scoops.left);
    addCone(scene);
    return scene;
}

struct Cut
{
    int part; ///< AnyPart eats whatever is there
    Shape region;
};

struct Bite
{
    QString name;
    QRect place; ///< in the big picture
    std::vector<Cut> cuts;
};

/// Where a bite of the table lies in the big picture.
QRect inBig(const IceCreams::Bite &bite)
{
    return bite.place.translated(-IceCreams::BigPlace.topLeft());
}

// How each bite eats, in order: the ice cream's own three, then the shared ones. Every ice
// cream has the same shape, so one set of cuts serves them all.
std::vector<Bite> bites(const IceCreams::Row &row)
{
    const auto &own = row.ownBites;
    const auto &shared = IceCreams::SharedBites;
    return {
        { own[0].name, inBig(own[0]), { { TopScoop, toothMark(149, -62, 111, 7, 64) } } },
        { own[1].name, inBig(own[1]),
            { { TopScoop, bittenAbove(35, 118, 150, 3, 8) },
                { LeftScoop, toothMark(12, 92, 58, 8, 26) } } },
        { own[2].name, inBig(own[2]),
            { { TopScoop, rectangle(0, 0, BigWidth, BigHeight) },
                { LeftScoop, bittenAbove(0, 152, 125, 140, 8) },
                { RightScoop, bittenAbove(90, 162, 215, 166, 7) } } },
        { shared[0].name, inBig(shared[0]), { { AnyPart, bittenAbove(0, 244, 215, 254, 9) } } },
        { shared[1].name, inBig(shared[1]), { { AnyPart, bittenAbove(0, 350, 215, 356, 8) } } },
    };
}

// A pixel goes when every part seen in it is cut there; a pixel where a part still to be
// kept shows through stays whole.
bool eats(const Bite &bite, const Scene::Rendering &drawn, int x, int y)
{
    if (!bite.place.contains(x, y))
        return false;
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    bool anything = false;
    for (int part = Cone; part <= RightScoop; ++part) {
        if (!drawn.shows(x, y, part))
            continue;
        anything = true;
        bool cut = false;
        for (const Cut &c : bite.cuts) {
            if ((c.part == part || c.part == AnyPart) && c.region.contains(cx, cy))
                cut = true;
        }
        if (!cut)
            return false;
    }
    return anything;
}

QString partName(int part)
{
    switch (part) {
    case Cone:
        return "cone";
    case TopScoop:
        return "top";
    case LeftScoop:
        return "left";
    case RightScoop:
        return "right";
    default:
        return "background";
    }
}

/// The big picture with the bite pictures laid over it in order, as the reward window shows it.
QImage composite(const QImage &big, const std::vector<std::pair<QImage, QPoint>> &laid)
{
    QImage out = big.convertToFormat(QImage::Format_RGB32);
    for (const auto &[bite, at] : laid) {
        for (int y = 0; y < bite.height(); ++y) {
            for (int x = 0; x < bite.width(); ++x) {
                if (out.rect().contains(at.x() + x, at.y() + y))
                    out.setPixel(at.x() + x, at.y() + y, bite.pixel(x, y));
            }
        }
    }
    return out;
}

[[noreturn]] void fail(const QString &problem, const QStringList &report)
{
    throw std::runtime_error((problem + "\n" + report.join("\n")).toStdString());
}

} // namespace

namespace Drawings {

IceCreams iceCreams()
{
    IceCreams out;
    std::vector<QImage> sharedSteps[::IceCreams::SharedBites.size()];

    for (std::size_t i = 0; i < Table.size(); ++i) {
        const ::IceCreams::Row &row = Table[i];
        const int n = int(i) + 1;
        const std::vector<Bite> eating = bites(row);
        const Scene scene = iceCreamScene(row.flavours);
        const Scene::Rendering drawn = scene.render(BigWidth, BigHeight, Samples);
        const QImage big = toPalette(drawn.image, 256);
        const int smallWidth = row.smallPlace.width();
        const int smallHeight = row.smallPlace.height();
        const QImage small
            = toPalette(scene
                            .render(smallWidth, smallHeight, Samples, double(smallWidth) / BigWidth,
                                double(smallHeight) / BigHeight)
                            .image,
                256);
        out.pictures.emplace_back(row.big, big);
        out.pictures.emplace_back(row.small, small);

        const int black = big.colorTable().indexOf(Black);
        if (black < 0)
            throw std::runtime_error("the ice cream has no black to paint bites with");

        std::vector<bool> eaten(static_cast<std::size_t>(BigWidth) * BigHeight, false);
        std::vector<std::pair<QImage, QPoint>> laid;
        for (std::size_t step = 0; step < eating.size(); ++step) {
            const Bite &bite = eating[step];
            for (int y = 0; y < BigHeight; ++y) {
                for (int x = 0; x < BigWidth; ++x) {
                    if (eats(bite, drawn, x, y))
                        eaten[static_cast<std::size_t>(y) * BigWidth + x] = true;
                }
            }
            QImage picture = big.copy(bite.place);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const int bx = bite.place.x() + x;
                    const int by = bite.place.y() + y;
                    if (eaten[static_cast<std::size_t>(by) * BigWidth + bx])
                        picture.setPixel(x, y, black);
                }
            }
            laid.emplace_back(picture, bite.place.topLeft());

            // What the window shows must be the ice cream with all of it eaten so far.
            const QImage shown = composite(big, laid);
            QStringList left;
            std::array<int, 5> whole {}, kept {};
            for (int y = 0; y < BigHeight; ++y) {
                for (int x = 0; x < BigWidth; ++x) {
                    const bool gone = eaten[static_cast<std::size_t>(y) * BigWidth + x];
                    const QRgb expected = gone ? Black : big.pixel(x, y);
                    if (shown.pixel(x, y) != expected) {
                        throw std::runtime_error(
                            QString("bite %1 of ice cream %2 uncovers (%3, %4) eaten earlier")
                                .arg(step + 1)
                                .arg(n)
                                .arg(x)
                                .arg(y)
                                .toStdString());
                    }
                    for (int part = Cone; part <= RightScoop; ++part) {
                        if (drawn.shows(x, y, part)) {
                            ++whole[part];
                            kept[part] += gone ? 0 : 1;
                        }
                    }
                }
            }
            for (int part = Cone; part <= RightScoop; ++part)
                left << QString("%1 %2%").arg(partName(part)).arg(100 * kept[part] / whole[part]);
            out.report
                << QString("ice cream %1, bite %2: %3").arg(n).arg(step + 1).arg(left.join(", "));
            if (step == 2 && kept[TopScoop] != 0)
                fail("the third bite leaves some of the top scoop", out.report);
            if (step == 3 && kept[TopScoop] + kept[LeftScoop] + kept[RightScoop] != 0)
                fail("the fourth bite leaves some of a scoop", out.report);
            if (step >= row.ownBites.size())
                sharedSteps[step - row.ownBites.size()].push_back(shown);

            if (step < row.ownBites.size() || i == ::IceCreams::SharedFrom)
                out.pictures.emplace_back(bite.name, picture);
        }
    }
    for (const auto &step : sharedSteps) {
        if (std::ranges::count(step, step.front()) != qsizetype(step.size()))
            throw std::runtime_error("a shared bite does not fit every ice cream");
    }

    const QRect last = ::IceCreams::LastBite.place;
    QImage gone(last.width(), last.height(), QImage::Format_Indexed8);
    gone.setColorTable({ Black });
    gone.fill(0);
    out.pictures.emplace_back(::IceCreams::LastBite.name, gone);
    return out;
}

} // namespace Drawings
