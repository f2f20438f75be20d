// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Scene.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

// Gathers coloured shapes in painting order, turns them into pixels, and reduces finished images
// to a palette. add() only appends a layer; the work is done in render(), which walks the layers
// from last to first at each sample point and stops at the first hit, so a sample has one colour
// and one part. Rendering leaves the scene unchanged, so it can be repeated at other sizes. The
// colour functions after it work on plain images and need no scene.
Scene::Scene(QRgb background)
    : m_background(background)
{ }

void Scene::add(const Shape &shape, QRgb colour, int part)
{
    m_layers.push_back({ shape, colour, part });
}

bool Scene::Rendering::shows(int x, int y, int part) const
{
    // Row by row, as render() fills it: at width 18, pixel (3, 2) is entry 39. The position must
    // lie inside the image.
    return parts[static_cast<std::size_t>(y) * image.width() + x] & (1u << part);
}

Scene::Rendering Scene::render(
    int width, int height, int samples, double scaleX, double scaleY) const
{
    Rendering out { QImage(width, height, QImage::Format_RGB32),
        std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height) };
    const int count = samples * samples;
    std::vector<const Layer *> row;
    for (int py = 0; py < height; ++py) {
        // Only layers whose box reaches this pixel row need testing.
        row.clear();
        const double rowTop = py / scaleY;
        const double rowBottom = (py + 1) / scaleY;
        // Layers are appended in painting order, so the backward walk below still meets the
        // topmost first.
        for (const Layer &layer : m_layers) {
            if (layer.shape.box().bottom > rowTop && layer.shape.box().top < rowBottom)
                row.push_back(&layer);
        }
        auto *line = reinterpret_cast<QRgb *>(out.image.scanLine(py));
        for (int px = 0; px < width; ++px) {
            int red = 0, green = 0, blue = 0;
            std::uint32_t seen = 0;
            for (int sy = 0; sy < samples; ++sy) {
                // Samples sit in the middle of equal cells: four give 0.125, 0.375, 0.625 and
                // 0.875 of a pixel, one gives 0.5. Dividing by the scale goes back to scene
                // coordinates.
                const double y = (py + (sy + 0.5) / samples) / scaleY;
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) / scaleX;
                    QRgb colour = m_background;
                    int part = 0;
                    for (auto it = row.rbegin(); it != row.rend(); ++it) {
                        if ((*it)->shape.contains(x, y)) {
                            colour = (*it)->colour;
                            part = (*it)->part;
                            break;
                        }
                    }
                    red += qRed(colour);
                    green += qGreen(colour);
                    blue += qBlue(colour);
                    // Every part hit is kept, even one that fills a single sample. Shifting a
                    // 32-bit value by 32 or more is undefined, hence the limit of 31.
                    seen |= 1u << part;
                }
            }
            // Adding half the count rounds to nearest: five of 16 samples at 255 give 1283 / 16 =
            // 80, where plain division would give 79.
            line[px] = qRgb(
                (red + count / 2) / count, (green + count / 2) / count, (blue + count / 2) / count);
            out.parts[static_cast<std::size_t>(py) * width + px] = seen;
        }
    }
    return out;
}

QRgb mix(QRgb from, QRgb to, double amount)
{
    auto channel
        = [amount](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * amount)); };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
        channel(qBlue(from), qBlue(to)));
}

int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        // Forcing alpha to full makes colours that differ only there count as one.
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000u);
    }
    return static_cast<int>(colours.size());
}

QImage toPalette(const QImage &image, int maxColours)
{
    QHash<QRgb, int> frequency;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++frequency[image.pixel(x, y) | 0xff000000u];
    }
    std::vector<std::pair<QRgb, int>> ranked(frequency.keyValueBegin(), frequency.keyValueEnd());
    // Ties go to the smaller colour value, so the palette never depends on hashing order.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    // The kept table must not exceed 256 entries, as each pixel stores its index in one byte.
    if (ranked.size() > static_cast<std::size_t>(maxColours))
        ranked.resize(maxColours);
    std::sort(ranked.begin(), ranked.end());

    QList<QRgb> table;
    QHash<QRgb, int> index;
    for (const auto &entry : ranked) {
        index.insert(entry.first, static_cast<int>(table.size()));
        table.append(entry.first);
    }
    auto nearest = [&table](QRgb colour) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < table.size(); ++i) {
            const long dr = qRed(colour) - qRed(table[i]);
            const long dg = qGreen(colour) - qGreen(table[i]);
            const long db = qBlue(colour) - qBlue(table[i]);
            const long distance = dr * dr + dg * dg + db * db;
            // Strictly smaller, so on a tie the lower index, and with it the smaller colour value,
            // wins.
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    };

    QImage out(image.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xff000000u;
            auto found = index.constFind(colour);
            // A dropped colour is matched once and then remembered, so later pixels of it skip the
            // search.
            if (found == index.constEnd())
                found = index.insert(colour, nearest(colour));
            line[x] = static_cast<uchar>(*found);
        }
    }
    return out;
}
