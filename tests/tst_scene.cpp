// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Scene.h"

#include <QtTest>

// Rendering shapes into pixels and bringing the pixels down to a palette.
class TstScene : public QObject
{
    Q_OBJECT

private slots:
    void oneSampleGivesExactColours();
    void edgePixelAveragesItsSamples();
    void laterShapesPaintOverEarlierOnes();
    void everySeenPartIsRecordedPerPixel();
    void scaleMapsScenePointsOntoPixels();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void mixGoesTheShareOfTheWay_data();
    void mixGoesTheShareOfTheWay();
    void paletteKeepsFewColoursExactly();
    void paletteMapsRareColoursToTheNearestKeptOne();
};

namespace {

// The leading ff is the alpha byte. qRgb() yields opaque values too, so both kinds can be compared
// directly.
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Blue = 0xff0000ff;

} // namespace

void TstScene::oneSampleGivesExactColours()
{
    Scene scene(Black);
    scene.add(disc(5, 5, 3.3), Red);
    // One sample per pixel leaves nothing to average, so no blended colour may turn up along the
    // disc's rim.
    const QImage image = scene.render(10, 10, 1).image;
    QCOMPARE(colourCount(image), 2);
    QCOMPARE(image.pixel(5, 5), Red);
    QCOMPARE(image.pixel(0, 0), Black);
}

void TstScene::edgePixelAveragesItsSamples()
{
    Scene scene(Black);
    scene.add(rectangle(0, 0, 1.5, 1), White);
    const QImage image = scene.render(3, 1, 4).image;
    QCOMPARE(image.pixel(0, 0), White);
    // The rectangle ends at x = 1.5, so half the samples of pixel 1 are white: 255 / 2 = 127.5,
    // rounded up to 128.
    QCOMPARE(image.pixel(1, 0), qRgb(128, 128, 128));
    QCOMPARE(image.pixel(2, 0), Black);
}

void TstScene::laterShapesPaintOverEarlierOnes()
{
    Scene scene(Black);
    scene.add(rectangle(0, 0, 2, 1), Red);
    // Pixel 1 lies wholly in both rectangles, so only the order of the add() calls decides its
    // colour.
    scene.add(rectangle(1, 0, 3, 1), Blue);
    const QImage image = scene.render(3, 1, 2).image;
    QCOMPARE(image.pixel(0, 0), Red);
    QCOMPARE(image.pixel(1, 0), Blue);
    QCOMPARE(image.pixel(2, 0), Blue);
}

void TstScene::everySeenPartIsRecordedPerPixel()
{
    Scene scene(Black);
    scene.add(rectangle(0, 0, 1.5, 1), Red, 1);
    scene.add(rectangle(1.5, 0, 2, 1), Blue, 2);
    const Scene::Rendering drawn = scene.render(3, 1, 4);
    QCOMPARE(drawn.parts[0], 1u << 1);
    // Each part number sets its own bit. The two shapes meet at 1.5 inside pixel 1, giving 2 | 4 =
    // 6. Bit 0, the background, stays clear because no sample misses both shapes.
    QCOMPARE(drawn.parts[1], (1u << 1) | (1u << 2));
    QCOMPARE(drawn.parts[2], 1u << 0);
    QVERIFY(drawn.shows(1, 0, 2));
    QVERIFY(!drawn.shows(1, 0, 0));
}

void TstScene::scaleMapsScenePointsOntoPixels()
{
    Scene scene(Black);
    scene.add(rectangle(0, 0, 10, 10), White);
    QCOMPARE(colourCount(scene.render(5, 5, 2, 0.5, 0.5).image), 1);
    const QImage doubled = scene.render(10, 10, 1, 2, 2).image;
    QCOMPARE(doubled.pixel(9, 9), White);
    // At half scale the edge at 10 lands on 5, so pixel 4 is the last white one. Stepping over the
    // edge in x and in y separately checks both factors.
    const QImage halved = scene.render(10, 10, 1, 0.5, 0.5).image;
    QCOMPARE(halved.pixel(4, 4), White);
    QCOMPARE(halved.pixel(5, 4), Black);
    QCOMPARE(halved.pixel(4, 5), Black);
}

void TstScene::mixGoesTheShareOfTheWay_data()
{
    QTest::addColumn<QRgb>("from");
    QTest::addColumn<QRgb>("to");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("none of the way") << Red << Blue << 0.0 << Red;
    QTest::newRow("all the way") << Red << Blue << 1.0 << Blue;
    QTest::newRow("half, rounded up") << Black << White << 0.5 << qRgb(128, 128, 128);
    // Red is 255 - 63.75 = 191.25, giving 191, and blue is 63.75, giving 64; cutting off the
    // fraction would give 63.
    QTest::newRow("a quarter") << Red << Blue << 0.25 << qRgb(191, 0, 64);
}

void TstScene::mixGoesTheShareOfTheWay()
{
    QFETCH(QRgb, from);
    QFETCH(QRgb, to);
    QFETCH(double, amount);
    QFETCH(QRgb, expected);
    QCOMPARE(mix(from, to, amount), expected);
}

void TstScene::paletteKeepsFewColoursExactly()
{
    QImage image(3, 2, QImage::Format_RGB32);
    // Six pixels but four different colours, since red occurs three times; the palette must hold
    // each colour once.
    const QRgb colours[] = { Red, Blue, White, Red, Red, qRgb(1, 2, 3) };
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    const QImage reduced = toPalette(image, 16);
    QCOMPARE(reduced.format(), QImage::Format_Indexed8);
    QCOMPARE(reduced.colorCount(), 4);
    // Converted back first, because QImage's comparison also requires equal formats.
    QCOMPARE(reduced.convertToFormat(QImage::Format_RGB32), image);
}

void TstScene::paletteMapsRareColoursToTheNearestKeptOne()
{
    // Sixteen grey levels, each on many pixels, and two rare colours near two of them.
    QImage image(16 * 10 + 2, 1, QImage::Format_RGB32);
    for (int level = 0; level < 16; ++level) {
        for (int i = 0; i < 10; ++i)
            image.setPixel(level * 10 + i, 0, qRgb(level * 17, level * 17, level * 17));
    }
    // This is (56, 51, 47), closest to grey 51. The next pixel is closer to 255 than to 238:
    // squared distances 250 against 437.
    image.setPixel(160, 0, qRgb(3 * 17 + 5, 3 * 17, 3 * 17 - 4));
    image.setPixel(161, 0, qRgb(255, 250, 240));
    const QImage reduced = toPalette(image, 16);
    // Eighteen colours go in and sixteen may stay, so the two that cover a single pixel each have
    // to give way.
    QCOMPARE(reduced.colorCount(), 16);
    QCOMPARE(reduced.pixel(5, 0), qRgb(0, 0, 0));
    QCOMPARE(reduced.pixel(155, 0), qRgb(255, 255, 255));
    QCOMPARE(reduced.pixel(160, 0), qRgb(51, 51, 51));
    QCOMPARE(reduced.pixel(161, 0), qRgb(255, 255, 255));
}

// QImage needs no GUI application, so this test runs without a display.
QTEST_GUILESS_MAIN(TstScene)
#include "tst_scene.moc"
