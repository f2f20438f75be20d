// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

struct Point
{
    double x;
    double y;
};

/// Axis-aligned bounds; right and bottom are exclusive.
struct Box
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool contains(double x, double y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    Box united(const Box &other) const;
    Box intersected(const Box &other) const;
};

// A region of the plane in picture pixels, tested point by point; the box only makes the
// test cheap where the region cannot be.
class Shape
{
public:
    using Test = std::function<bool(double x, double y)>;

    Shape() = default;
    Shape(Box box, Test test);

    bool contains(double x, double y) const { return m_box.contains(x, y) && m_test(x, y); }
    const Box &box() const { return m_box; }

    Shape operator|(const Shape &other) const;
    Shape operator&(const Shape &other) const;
    Shape operator-(const Shape &other) const;
    Shape shifted(double dx, double dy) const;

private:
    Box m_box;
    Test m_test = [](double, double) { return false; };
};

Shape rectangle(double left, double top, double right, double bottom);
Shape disc(double cx, double cy, double radius);
Shape ellipse(double cx, double cy, double rx, double ry);
/// The band between an ellipse and the one `width` smaller on every side.
Shape ellipseRing(double cx, double cy, double rx, double ry, double width);
/// Even-odd filled polygon.
Shape polygon(std::vector<Point> corners);
/// A pen line through the points, with round ends and joins.
Shape stroke(std::vector<Point> points, double width);
/// Parallel bands of the given width every `period` pixels, across the direction (dx, dy).
Shape stripes(double dx, double dy, double period, double width);
/// A disc with a ring of smaller discs on its edge, as teeth leave it.
Shape toothMark(double cx, double cy, double radius, double toothRadius, int teeth);
/// Everything above the line from (x0, y0) to (x1, y1), its edge scalloped by teeth.
Shape bittenAbove(double x0, double y0, double x1, double y1, double toothRadius);

/// Points rotated by `degrees` about (cx, cy), clockwise on screen.
std::vector<Point> rotated(std::vector<Point> points, double cx, double cy, double degrees);
