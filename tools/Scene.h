// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/Shape.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

// Shapes painted in order, later ones over earlier ones, each tagged with the part of the
// picture it belongs to. Rendering takes samples x samples points per pixel and averages them,
// so one sample gives hard edges in exact colours and more give smooth ones.
class Scene
{
public:
    /// Parts are numbered 0 to 31; part 0 is the background, which covers everything not painted.
    explicit Scene(QRgb background);

    void add(const Shape &shape, QRgb colour, int part = 0);

    struct Rendering
    {
        QImage image; ///< Format_RGB32
        /// Per pixel, bit p set when part p is seen at any of its sample points.
        std::vector<std::uint32_t> parts;

        bool shows(int x, int y, int part) const;
    };

    /// Scene point (x, y) lands on pixel (x * scaleX, y * scaleY).
    Rendering render(
        int width, int height, int samples, double scaleX = 1, double scaleY = 1) const;

private:
    struct Layer
    {
        Shape shape;
        QRgb colour;
        int part;
    };

    QRgb m_background;
    std::vector<Layer> m_layers;
};

/// The colour a share `amount` of the way from `from` to `to`.
QRgb mix(QRgb from, QRgb to, double amount);

/// Distinct colours in the image.
int colourCount(const QImage &image);

/// An 8-bit palette image of the same pixels when they use at most maxColours colours;
/// otherwise the most frequent maxColours colours are kept and every other pixel takes
/// the nearest of them.
QImage toPalette(const QImage &image, int maxColours);
