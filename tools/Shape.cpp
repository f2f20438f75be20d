// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Builds regions of the plane from a bounding box and a test function, and combines simple ones
// into complex ones. Shape::contains() asks the box first, so a box must cover its whole region:
// one too small would cut it off. The operators and shifted() put copies of their operands into a
// new test, so a result stays valid after the shapes it came from are gone. Far stands in for
// infinity, both in unbounded shapes and as the start value for finding bounds.
constexpr double Far = 1e6;
const Box Everywhere { -Far, -Far, Far, Far };

double segmentDistanceSquared(Point p, Point a, Point b)
{
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double length2 = vx * vx + vy * vy;
    // Clamping to the ends gives strokes their round caps: from (0, 0) to (10, 0), the point (-3,
    // 4) gets t = 0 and distance squared 25. Equal ends leave t at 0 and avoid dividing by zero.
    double t = 0;
    if (length2 > 0)
        t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / length2, 0.0, 1.0);
    const double dx = p.x - (a.x + t * vx);
    const double dy = p.y - (a.y + t * vy);
    return dx * dx + dy * dy;
}

Box boundsOf(const std::vector<Point> &points, double margin)
{
    // Starts inside out so that the first point sets all four sides. With no points it stays so
    // and contains nothing.
    Box box { Far, Far, -Far, -Far };
    for (const Point &p : points) {
        box.left = std::min(box.left, p.x - margin);
        box.top = std::min(box.top, p.y - margin);
        box.right = std::max(box.right, p.x + margin);
        box.bottom = std::max(box.bottom, p.y + margin);
    }
    return box;
}

} // namespace

Box Box::united(const Box &other) const
{
    return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom) };
}

Box Box::intersected(const Box &other) const
{
    return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom) };
}

Shape::Shape(Box box, Test test)
    : m_box(box)
    , m_test(std::move(test))
{ }

Shape Shape::operator|(const Shape &other) const
{
    // Each side is asked through contains(), not its bare test, because a rectangle's test is true
    // everywhere and only its box limits it.
    return { m_box.united(other.m_box), [a = *this, b = other](double x, double y) {
                return a.contains(x, y) || b.contains(x, y);
            } };
}

Shape Shape::operator&(const Shape &other) const
{
    return { m_box.intersected(other.m_box), [a = *this, b = other](double x, double y) {
                return a.contains(x, y) && b.contains(x, y);
            } };
}

Shape Shape::operator-(const Shape &other) const
{
    return { m_box, [a = *this, b = other](double x, double y) {
                return a.contains(x, y) && !b.contains(x, y);
            } };
}

Shape Shape::shifted(double dx, double dy) const
{
    // The box moves forward while the tested point moves back.
    return { { m_box.left + dx, m_box.top + dy, m_box.right + dx, m_box.bottom + dy },
        [a = *this, dx, dy](double x, double y) { return a.contains(x - dx, y - dy); } };
}

Shape rectangle(double left, double top, double right, double bottom)
{
    return { { left, top, right, bottom }, [](double, double) { return true; } };
}

Shape disc(double cx, double cy, double radius)
{
    return ellipse(cx, cy, radius, radius);
}

Shape ellipse(double cx, double cy, double rx, double ry)
{
    return { { cx - rx, cy - ry, cx + rx, cy + ry }, [=](double x, double y) {
                // A zero or negative radius gives an empty box, so this division is not reached;
                // an ellipseRing() wider than its radii is then solid.
                const double u = (x - cx) / rx;
                const double v = (y - cy) / ry;
                return u * u + v * v < 1.0;
            } };
}

Shape ellipseRing(double cx, double cy, double rx, double ry, double width)
{
    return ellipse(cx, cy, rx, ry) - ellipse(cx, cy, rx - width, ry - width);
}

Shape polygon(std::vector<Point> corners)
{
    // Must come before the lambda, which moves the corners away.
    const Box box = boundsOf(corners, 0);
    return { box, [corners = std::move(corners)](double x, double y) {
                bool inside = false;
                for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                    const Point &a = corners[i];
                    const Point &b = corners[j];
                    // Counts the edges that cross the level of y to the right of x; an odd number
                    // means inside. In a square from 0 to 10 the point (5, 5) has just one, at x =
                    // 10. An edge must have its ends on different sides of y, so the division is
                    // never by zero.
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                        inside = !inside;
                }
                return inside;
            } };
}

Shape stroke(std::vector<Point> points, double width)
{
    const double r2 = width * width / 4;
    const Box box = boundsOf(points, width / 2);
    return { box, [points = std::move(points), r2](double x, double y) {
                if (points.size() == 1)
                    return segmentDistanceSquared({ x, y }, points[0], points[0]) < r2;
                for (std::size_t i = 1; i < points.size(); ++i) {
                    if (segmentDistanceSquared({ x, y }, points[i - 1], points[i]) < r2)
                        return true;
                }
                return false;
            } };
}

Shape stripes(double dx, double dy, double period, double width)
{
    const double length = std::hypot(dx, dy);
    return { Everywhere, [=](double x, double y) {
                const double t = (x * dx + y * dy) / length;
                // floor() keeps the phase between 0 and period on the negative side too: t = -1
                // with period 4 gives 3.
                const double phase = t - period * std::floor(t / period);
                return phase < width;
            } };
}

Shape toothMark(double cx, double cy, double radius, double toothRadius, int teeth)
{
    Shape mark = disc(cx, cy, radius);
    for (int k = 0; k < teeth; ++k) {
        const double angle = 2 * std::numbers::pi * k / teeth;
        mark = mark
            | disc(cx + radius * std::cos(angle), cy + radius * std::sin(angle), toothRadius);
    }
    return mark;
}

Shape bittenAbove(double x0, double y0, double x1, double y1, double toothRadius)
{
    Shape bite = polygon({ { x0, y0 }, { x1, y1 }, { x1, -Far }, { x0, -Far } });
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Teeth stand about 1.6 radii apart, less than a diameter, so that their discs overlap: a
    // length of 20 with radius 2.5 gives 5 steps of 4, and thus 6 discs.
    const int teeth = std::max(1, static_cast<int>(std::lround(length / (1.6 * toothRadius))));
    for (int k = 0; k <= teeth; ++k) {
        const double t = static_cast<double>(k) / teeth;
        bite = bite | disc(x0 + t * (x1 - x0), y0 + t * (y1 - y0), toothRadius);
    }
    return bite;
}

std::vector<Point> rotated(std::vector<Point> points, double cx, double cy, double degrees)
{
    const double angle = degrees * std::numbers::pi / 180;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (Point &p : points) {
        // Both offsets are taken before p is overwritten. At 90 degrees (1, 0) goes to (0, 1),
        // which is downwards.
        const double x = p.x - cx;
        const double y = p.y - cy;
        p = { cx + x * c - y * s, cy + x * s + y * c };
    }
    return points;
}
