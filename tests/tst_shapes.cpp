// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Shape.h"

#include <QtTest>

#include <cmath>

// Checks shapes by asking whether chosen points lie in them. A data table pairs a Shape, built by
// the free functions and operators of the shape library, with a point and the expected answer, and
// one test method puts that point to contains(). Declaring Shape a metatype here lets it travel
// through the table as a column, both when a row is filled and when it is fetched. Rotation is
// tested apart from the table, on bare points.
Q_DECLARE_METATYPE(Shape)

// The point tests the pictures are drawn from.
class TstShapes : public QObject
{
    Q_OBJECT

private slots:
    void shapeHoldsExactlyItsPoints_data();
    void shapeHoldsExactlyItsPoints();
    void rotationTurnsClockwiseOnScreen();
};

// QtTest finds this by the _data suffix and runs the test once per row. Values are streamed in
// column order with the exact column types, hence 0.0 and not 0.
void TstShapes::shapeHoldsExactlyItsPoints_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("inside");

    // The left and top edges belong to the box, the right one does not: x = 0 is held, x = 10 is
    // not.
    const Shape box = rectangle(0, 0, 10, 5);
    QTest::newRow("rectangle, top-left corner") << box << 0.0 << 0.0 << true;
    QTest::newRow("rectangle, right edge is outside") << box << 10.0 << 2.0 << false;
    QTest::newRow("rectangle, left of it") << box << -0.01 << 2.0 << false;

    // The circle itself is outside: 6.9 lies 1.9 from the centre, 7.0 exactly the radius of 2.
    const Shape round = disc(5, 5, 2);
    QTest::newRow("disc, centre") << round << 5.0 << 5.0 << true;
    QTest::newRow("disc, just inside") << round << 6.9 << 5.0 << true;
    QTest::newRow("disc, on the circle") << round << 7.0 << 5.0 << false;

    // The band runs inward from the outer ellipse, so the hole reaches 9 across and 4 upright.
    const Shape ring = ellipseRing(0, 0, 10, 5, 1);
    QTest::newRow("ring, in the band across") << ring << 9.5 << 0.0 << true;
    QTest::newRow("ring, in the hole across") << ring << 8.5 << 0.0 << false;
    QTest::newRow("ring, in the band upright") << ring << 0.0 << 4.5 << true;
    QTest::newRow("ring, in the hole upright") << ring << 0.0 << 3.5 << false;
    QTest::newRow("ring, outside") << ring << 10.5 << 0.0 << false;

    // The slanted side is x + y = 10, so (6, 6) with a sum of 12 is outside.
    const Shape triangle = polygon({ { 0, 0 }, { 10, 0 }, { 0, 10 } });
    QTest::newRow("triangle, inside") << triangle << 1.0 << 1.0 << true;
    QTest::newRow("triangle, beyond the slant") << triangle << 6.0 << 6.0 << false;
    std::vector<Point> star;
    // Stepping two fifths of a turn at a time draws a five-pointed star that crosses itself. Its
    // outline winds twice round the middle, and an area covered twice counts as outside.
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * M_PI * (2 * k) / 5;
        star.push_back({ 10 * std::sin(a), -10 * std::cos(a) });
    }
    QTest::newRow("star, its middle is covered twice") << polygon(star) << 0.0 << 0.0 << false;
    QTest::newRow("star, a point") << polygon(star) << 0.0 << -8.0 << true;

    // Width 2 means 1 to either side, and the ends are rounded by that same 1.
    const Shape line = stroke({ { 0, 0 }, { 10, 0 } }, 2);
    QTest::newRow("line, within half its width") << line << 5.0 << 0.9 << true;
    QTest::newRow("line, beyond half its width") << line << 5.0 << 1.1 << false;
    QTest::newRow("line, round end") << line << 10.9 << 0.0 << true;
    QTest::newRow("line, past the round end") << line << 11.1 << 0.0 << false;
    QTest::newRow("line, round start") << line << -0.9 << 0.0 << true;
    // (10.6, -0.6) is about 0.85 from the bend and held; (10.9, -0.9) is about 1.27 away, where a
    // sharp corner would still hold it.
    const Shape bend = stroke({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, 2);
    QTest::newRow("bend, round join") << bend << 10.6 << -0.6 << true;
    QTest::newRow("bend, outside the join's corner") << bend << 10.9 << -0.9 << false;
    QTest::newRow("dot, one point") << stroke({ { 3, 3 } }, 2) << 3.5 << 3.5 << true;

    // Bands start at multiples of 10 and are 3 wide, end excluded. Left of zero the pattern goes
    // on: -8 is 2 into the band starting at -10, while -6 is 4 in and falls in the gap.
    const Shape bands = stripes(1, 0, 10, 3);
    QTest::newRow("stripes, in a band") << bands << 2.9 << 5.0 << true;
    QTest::newRow("stripes, between bands") << bands << 3.0 << 5.0 << false;
    QTest::newRow("stripes, the next band") << bands << 10.5 << 0.0 << true;
    QTest::newRow("stripes, a band left of zero") << bands << -8.0 << 0.0 << true;
    QTest::newRow("stripes, a gap left of zero") << bands << -6.0 << 0.0 << false;

    // Teeth reach 2 past the radius of 10; (7.5, 7.5) is about 10.6 out, beyond the disc and
    // between two teeth.
    const Shape mark = toothMark(0, 0, 10, 2, 4);
    QTest::newRow("tooth mark, a tooth past the disc") << mark << 11.5 << 0.0 << true;
    QTest::newRow("tooth mark, a tooth above") << mark << 0.0 << -11.9 << true;
    QTest::newRow("tooth mark, between teeth") << mark << 7.5 << 7.5 << false;

    // The line is at y = 10 and the teeth hang down to 12, one of them at x = 10; x = 5 falls
    // between teeth.
    const Shape bite = bittenAbove(0, 10, 20, 10, 2);
    QTest::newRow("bitten above, far above") << bite << 5.0 << -100.0 << true;
    QTest::newRow("bitten above, just above the line") << bite << 5.0 << 9.9 << true;
    QTest::newRow("bitten above, a tooth below the line") << bite << 10.0 << 11.9 << true;
    QTest::newRow("bitten above, between teeth below") << bite << 5.0 << 11.9 << false;
    QTest::newRow("bitten above, under a tooth") << bite << 10.0 << 12.1 << false;

    const Shape crescent = disc(0, 0, 2) - disc(1, 0, 1);
    QTest::newRow("difference, taken away") << crescent << 1.0 << 0.0 << false;
    QTest::newRow("difference, kept") << crescent << -1.0 << 0.0 << true;
    const Shape half = disc(0, 0, 1) & rectangle(0, -5, 5, 5);
    QTest::newRow("intersection, in both") << half << 0.5 << 0.0 << true;
    QTest::newRow("intersection, in one") << half << -0.5 << 0.0 << false;
    const Shape both = disc(0, 0, 1) | disc(5, 0, 1);
    QTest::newRow("union, the first") << both << 0.0 << 0.0 << true;
    QTest::newRow("union, the second") << both << 5.0 << 0.0 << true;
    QTest::newRow("union, neither") << both << 2.5 << 0.0 << false;
    const Shape moved = disc(0, 0, 1).shifted(10, -2);
    QTest::newRow("shifted, at its new place") << moved << 10.0 << -2.0 << true;
    QTest::newRow("shifted, not at its old place") << moved << 0.0 << 0.0 << false;
    QTest::newRow("empty shape") << Shape() << 0.0 << 0.0 << false;
}

void TstShapes::shapeHoldsExactlyItsPoints()
{
    QFETCH(Shape, shape);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, inside);
    QCOMPARE(shape.contains(x, y), inside);
}

void TstShapes::rotationTurnsClockwiseOnScreen()
{
    // With y growing downward, a quarter turn clockwise takes the point right of the centre to
    // below it: (11, 5) becomes (10, 6).
    const std::vector<Point> turned = rotated({ { 11, 5 }, { 10, 5 } }, 10, 5, 90);
    QCOMPARE(turned.size(), std::size_t(2));
    // The cosine of 90 degrees is not exactly zero in floating point, hence the tolerance.
    QVERIFY(std::abs(turned[0].x - 10) < 1e-12);
    QVERIFY(std::abs(turned[0].y - 6) < 1e-12);
    QCOMPARE(turned[1].x, 10.0);
    QCOMPARE(turned[1].y, 5.0);
}

QTEST_GUILESS_MAIN(TstShapes)
#include "tst_shapes.moc"
