// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Pictures.h"
#include "tools/Drawings.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>
#include <cstdlib>

// The desktop's icons in assets/icons/ are what the drawing code draws now, at every size and
// as SVG, and all of them show the program icon's design.
class TstIcons : public QObject
{
    Q_OBJECT

private slots:
    void committedIconIsWhatTheToolDraws_data();
    void committedIconIsWhatTheToolDraws();
    void committedSvgIsWhatTheToolWrites();
    void everySizeShowsTheSignsInBlackAndAnEmptyLowerLeftField_data();
    void everySizeShowsTheSignsInBlackAndAnEmptyLowerLeftField();
    void svgLooksLikeTheDrawnIcon_data();
    void svgLooksLikeTheDrawnIcon();
};

namespace {

const QString kIcons = QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/icons/");
constexpr QRgb Black = 0xff000000;

QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The program's own icon at 32, the smooth drawing at every other size.
QImage drawn(int size)
{
    return rgb(size == 32 ? QImage(Pictures::iconPath()) : Drawings::icon(size));
}

// Pixels of a rectangle given in the design's 32 units, at `size` pixels.
QRect pixelsOf(QRectF units, int size)
{
    const double scale = size / 32.0;
    const QRectF r(units.topLeft() * scale, units.size() * scale);
    return QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
        QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
}

bool anyPixelIs(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

void TstIcons::committedIconIsWhatTheToolDraws_data()
{
    QTest::addColumn<int>("size");
    for (int size : Drawings::iconThemeSizes())
        QTest::addRow("%d", size) << size;
}

void TstIcons::committedIconIsWhatTheToolDraws()
{
    QFETCH(int, size);
    const QString file = kIcons + QStringLiteral("icon-%1.png").arg(size);
    const QImage committed(file);
    QVERIFY2(!committed.isNull(), qPrintable(file));
    QCOMPARE(committed.size(), QSize(size, size));
    QVERIFY2(rgb(committed) == drawn(size), "differs from the drawing: run tools/make-pictures.sh");
}

void TstIcons::committedSvgIsWhatTheToolWrites()
{
    QFile file(kIcons + "icon.svg");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll() == Drawings::iconSvg(),
        "differs from what the tool writes: run tools/make-pictures.sh");
}

void TstIcons::everySizeShowsTheSignsInBlackAndAnEmptyLowerLeftField_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("24") << 24;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
    QTest::newRow("256") << 256;
}

void TstIcons::everySizeShowsTheSignsInBlackAndAnEmptyLowerLeftField()
{
    QFETCH(int, size);
    const QImage icon = drawn(size);
    // Each bar of the plus and equals signs keeps pixels of pure black: a small icon whose
    // bars fall between pixels shows them as a grey smear.
    const QRectF bars[] = { { 12, 4, 8, 2 }, { 15, 1, 2, 8 }, { 2, 13, 7, 2 }, { 2, 17, 7, 2 } };
    for (const QRectF &bar : bars)
        QVERIFY2(anyPixelIs(icon, pixelsOf(bar, size), Black),
            qPrintable(QString("bar at %1, %2").arg(bar.x()).arg(bar.y())));
    // The yellow between the two bars of the equals sign stays yellow somewhere.
    QVERIFY(anyPixelIs(icon, pixelsOf({ 2, 15, 7, 2 }, size), 0xffffff00));
    // The lower-left field is the one without a dot.
    const QRect field = pixelsOf({ 0, 22, 10, 10 }, size);
    for (int y = field.top(); y <= field.bottom(); ++y) {
        for (int x = field.left(); x <= field.right(); ++x)
            QCOMPARE(icon.pixel(x, y), Black);
    }
}

void TstIcons::svgLooksLikeTheDrawnIcon_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("64") << 64;
    QTest::newRow("256") << 256;
}

void TstIcons::svgLooksLikeTheDrawnIcon()
{
    QFETCH(int, size);
    QSvgRenderer svg(kIcons + "icon.svg");
    QVERIFY(svg.isValid());
    QImage rendered(size, size, QImage::Format_RGB32);
    rendered.fill(Qt::white);
    {
        QPainter painter(&rendered);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
    }
    // Edges are smoothed a little differently; anything misplaced or miscoloured shows as
    // whole pixels far apart.
    const QImage icon = drawn(size);
    int farApart = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = icon.pixel(x, y);
            const int difference = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
            if (difference > 96)
                ++farApart;
        }
    }
    QVERIFY2(
        farApart * 500 <= size * size, qPrintable(QString("%1 pixels far apart").arg(farApart)));
}

QTEST_GUILESS_MAIN(TstIcons)
#include "tst_icons.moc"
