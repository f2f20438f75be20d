// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Pictures.h"

#include <QImage>
#include <QSet>
#include <QtTest>

#include <utility>

// The main window's pictures and the icon show what their widgets need, where they need it.
class TstMainWindowPictures : public QObject
{
    Q_OBJECT

private slots:
    void backgroundHasNoEdgeOfItsOwn();
    // QtTest runs a slot whose name ends in _data before the test of the same name, then runs that
    // test once per row, so a failure names the row it happened in.
    void ovalInsidesAreWhiteExactlyWhereTheDotsGo_data();
    void ovalInsidesAreWhiteExactlyWhereTheDotsGo();
    void everyCountingDotLiesOnWhite_data();
    void everyCountingDotLiesOnWhite();
    void signsStandBetweenTheOvals_data();
    void signsStandBetweenTheOvals();
    void logoHasAMagentaBorderWithABlueLineInside();
    void lampsStandOnTheColumnsBlue_data();
    void lampsStandOnTheColumnsBlue();
    void litAndUnlitLampAreTheSameBulb();
    void checkGlyphHoldsTheEnabledAndTheDisabledTick();
    void iconUsesTheSixteenStandardColours();
    void iconHasACrossWithItsSignsAndAnEmptyLowerLeftField();
};

namespace {

// The colours carry an alpha of 0xff because pixel() reports that for the RGB32 images these tests
// read, so they compare with plain equality.
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb Magenta = 0xffff00ff;
constexpr QRgb Olive = 0xff808000;

// Converting to RGB32 makes pixels comparable whatever format the file is stored in. If loading
// fails the image is null and its rect() empty, so coloursIn() over that rect gives an empty set
// and comparisons with an expected colour fail.
QImage picture(const QString &name)
{
    return QImage(Pictures::path(name)).convertToFormat(QImage::Format_RGB32);
}

// QRect::bottom() and right() are the last row and column inside the rectangle, hence <=. The area
// must lie within the image, since pixel() outside it only warns and returns a meaningless value
// that would turn up as a further colour.
QSet<QRgb> coloursIn(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return colours;
}

} // namespace

void TstMainWindowPictures::backgroundHasNoEdgeOfItsOwn()
{
    const QImage image = picture("bildbakgrund");
    const QRect r = image.rect();
    // The four strips, each two pixels thick, run along the top, bottom, left and right, and
    // overlap in the corners. Comparing with a set of one colour fails on a single odd pixel.
    for (const QRect &edge : { QRect(0, 0, r.width(), 2), QRect(0, r.height() - 2, r.width(), 2),
             QRect(0, 0, 2, r.height()), QRect(r.width() - 2, 0, 2, r.height()) })
        QCOMPARE(coloursIn(image, edge), QSet<QRgb> { Yellow });
}

void TstMainWindowPictures::ovalInsidesAreWhiteExactlyWhereTheDotsGo_data()
{
    // left and right are the first and last white columns of an oval on its middle row, both
    // inclusive: the addends' ovals are 163 - 6 + 1 = 158 pixels wide, the sum's 683 - 430 + 1 =
    // 254.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("first addend") << 6 << 163;
    QTest::newRow("second addend") << 218 << 375;
    QTest::newRow("sum") << 430 << 683;
}

void TstMainWindowPictures::ovalInsidesAreWhiteExactlyWhereTheDotsGo()
{
    QFETCH(int, left);
    QFETCH(int, right);
    const QImage image = picture("bildbakgrund");
    // Row 125 is halfway between 7 and 243, the first and last white rows checked below at the
    // oval's centre column.
    const int middle = 125;
    QCOMPARE(
        coloursIn(image, QRect(QPoint(left, middle), QPoint(right, middle))), QSet<QRgb> { White });
    // With the whole run white, a neighbour on either side that is not white pins both ends
    // exactly: an oval shifted or resized by one pixel fails.
    QVERIFY(image.pixel(left - 1, middle) != White);
    QVERIFY(image.pixel(right + 1, middle) != White);

    // The division rounds down, so 6 and 163 give column 84.
    const int centre = (left + right) / 2;
    QCOMPARE(coloursIn(image, QRect(QPoint(centre, 7), QPoint(centre, 243))), QSet<QRgb> { White });
    QVERIFY(image.pixel(centre, 6) != White);
    QVERIFY(image.pixel(centre, 244) != White);
    // The outline is red and 2 to 3 pixels wide.
    QCOMPARE(image.pixel(left - 2, middle), 0xffff0000);
    // Five pixels out lies beyond the outline, so the background must be back. For the first oval
    // that is column 1 on the left and 168 on the right.
    QCOMPARE(image.pixel(left - 5, middle), Yellow);
    QCOMPARE(image.pixel(right + 5, middle), Yellow);
}

void TstMainWindowPictures::everyCountingDotLiesOnWhite_data()
{
    // The points are the top-left corners of the dots' boxes in window coordinates; the test turns
    // them into picture coordinates.
    QTest::addColumn<QPoint>("place");
    // The dots' places in the main window.
    const std::pair<const char *, QPoint> dots[] = { { "a1", { 168, 224 } }, { "a2", { 208, 320 } },
        { "a3", { 120, 312 } }, { "a4", { 216, 240 } }, { "a5", { 160, 168 } },
        { "a6", { 184, 280 } }, { "a7", { 160, 352 } }, { "a8", { 120, 216 } },
        { "a9", { 200, 192 } }, { "a10", { 136, 272 } }, { "b1", { 352, 272 } },
        { "b2", { 416, 192 } }, { "b3", { 336, 216 } }, { "b4", { 376, 352 } },
        { "b5", { 400, 280 } }, { "b6", { 376, 168 } }, { "b7", { 432, 240 } },
        { "b8", { 336, 312 } }, { "b9", { 424, 320 } }, { "b10", { 384, 224 } },
        { "c1", { 632, 240 } }, { "c2", { 696, 312 } }, { "c3", { 568, 320 } },
        { "c4", { 688, 176 } }, { "c5", { 544, 272 } }, { "c6", { 704, 232 } },
        { "c7", { 640, 160 } }, { "c8", { 648, 312 } }, { "c9", { 592, 224 } },
        { "c10", { 672, 264 } }, { "c11", { 752, 248 } }, { "c12", { 584, 176 } },
        { "c13", { 656, 208 } }, { "c14", { 544, 216 } }, { "c15", { 712, 272 } },
        { "c16", { 672, 352 } }, { "c17", { 600, 280 } }, { "c18", { 736, 312 } },
        { "c19", { 720, 192 } }, { "c20", { 608, 344 } } };
    for (const auto &[name, place] : dots)
        QTest::newRow(name) << place;
}

void TstMainWindowPictures::everyCountingDotLiesOnWhite()
{
    QFETCH(QPoint, place);
    const QImage image = picture("bildbakgrund");
    // The picture lies at (96, 144); a dot's circle, outline included, fills its 25 x 25 box.
    const QPointF centre = QPointF(place - QPoint(96, 144)) + QPointF(12.5, 12.5);
    // Only pixels whose centre lies in the circle count, as the box's corners may stick out over
    // the outline. The distance works out as (x - 12, y - 12): at x = 0, y = 9 gives 144 + 9 =
    // 153, within 156.25, while y = 8 gives 160 and is skipped.
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            // For a1, (168, 224) less (96, 144) puts the box at (72, 80) in the picture. The
            // failure message gives such picture coordinates, not window ones.
            const QPoint p = place - QPoint(96, 144) + QPoint(x, y);
            const QPointF d = QPointF(p) + QPointF(0.5, 0.5) - centre;
            if (d.x() * d.x() + d.y() * d.y() <= 12.5 * 12.5)
                QVERIFY2(
                    image.pixel(p) == White, qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
        }
    }
}

void TstMainWindowPictures::signsStandBetweenTheOvals_data()
{
    // left and right are the outermost columns the sign may use, both inclusive.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("plus") << 170 << 210;
    QTest::newRow("equals") << 384 << 420;
}

void TstMainWindowPictures::signsStandBetweenTheOvals()
{
    QFETCH(int, left);
    QFETCH(int, right);
    const QImage image = picture("bildbakgrund");
    const QRect sign(QPoint(left, 100), QPoint(right, 150));
    QVERIFY(coloursIn(image, sign).contains(Black));
    // The parentheses round the set keep the preprocessor from taking the comma between the
    // colours as one between macro arguments.
    QCOMPARE(coloursIn(image, sign), (QSet<QRgb> { Black, Yellow }));
    // The columns just outside are searched over rows 0 to 249, so no black may reach past left or
    // right at these columns, even above or below the sign's own rows.
    QCOMPARE(
        coloursIn(image, QRect(QPoint(left - 1, 0), QPoint(left - 1, 249))).contains(Black), false);
    QCOMPARE(coloursIn(image, QRect(QPoint(right + 1, 0), QPoint(right + 1, 249))).contains(Black),
        false);
    int blackInRow = 0;
    for (int x = left; x <= right; ++x)
        blackInRow += image.pixel(x, 125) == Black;
    // Row 125 tells the signs apart: the plus has its horizontal bar there, black across all 210 -
    // 170 + 1 = 41 columns. The value 170 picks out the plus row of the data, so the two must be
    // changed together.
    if (left == 170)
        QCOMPARE(blackInRow, right - left + 1);
    else
        QCOMPARE(blackInRow, 0); // the gap between the two bars
}

void TstMainWindowPictures::logoHasAMagentaBorderWithABlueLineInside()
{
    const QImage image = picture("bildlogo");
    const QRect r = image.rect();
    // Insets 0 and 1 give the two outermost rings, making the border two pixels thick. A rectangle
    // spanned by two neighbouring corners is one pixel thick, so each comparison covers exactly
    // one side.
    for (int inset : { 0, 1 }) {
        const QRect ring = r.adjusted(inset, inset, -inset, -inset);
        QCOMPARE(coloursIn(image, QRect(ring.topLeft(), ring.topRight())), QSet<QRgb> { Magenta });
        QCOMPARE(
            coloursIn(image, QRect(ring.bottomLeft(), ring.bottomRight())), QSet<QRgb> { Magenta });
        QCOMPARE(
            coloursIn(image, QRect(ring.topLeft(), ring.bottomLeft())), QSet<QRgb> { Magenta });
        QCOMPARE(
            coloursIn(image, QRect(ring.topRight(), ring.bottomRight())), QSet<QRgb> { Magenta });
    }
    const QRect line = r.adjusted(2, 2, -2, -2);
    QCOMPARE(coloursIn(image, QRect(line.topLeft(), line.topRight())), QSet<QRgb> { Blue });
    QCOMPARE(coloursIn(image, QRect(line.topLeft(), line.bottomLeft())), QSet<QRgb> { Blue });
    // This area begins one pixel inside the blue line, so finding no blue here means the line is a
    // single pixel thick and the lettering has none of its colour.
    const QSet<QRgb> inside = coloursIn(image, r.adjusted(3, 3, -3, -3));
    QVERIFY(!inside.contains(Blue));
    QVERIFY(inside.contains(Magenta)); // the lettering
}

void TstMainWindowPictures::lampsStandOnTheColumnsBlue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("glass");
    QTest::newRow("unlit") << "lampaslackt" << 0xffc0ffffu;
    QTest::newRow("lit") << "lampatand" << Yellow;
}

void TstMainWindowPictures::lampsStandOnTheColumnsBlue()
{
    QFETCH(QString, name);
    QFETCH(QRgb, glass);
    const QImage image = picture(name);
    // last serves as both x and y because the lamp pictures are square; at 57 pixels it is 56.
    const int last = image.width() - 1;
    for (const QPoint &corner :
        { QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last) })
        QCOMPARE(image.pixel(corner), Blue);
    QCOMPARE(image.pixel(28, 35), glass); // in the bulb's neck
    QVERIFY(coloursIn(image, image.rect()).contains(0xff00ffff)); // the cyan base
}

void TstMainWindowPictures::litAndUnlitLampAreTheSameBulb()
{
    const QImage unlit = picture("lampaslackt");
    const QImage lit = picture("lampatand");
    // The base is rows 40 to 56 over the full width of 57. It must match pixel for pixel, so that
    // switching between the pictures changes only what lies above it.
    const QRect base(0, 40, 57, 17);
    QCOMPARE(lit.copy(base), unlit.copy(base));
    QVERIFY(coloursIn(lit, lit.rect()).contains(0xffff8000)); // orange rays
    QVERIFY(!coloursIn(unlit, unlit.rect()).contains(Yellow));
    QVERIFY(coloursIn(unlit, unlit.rect()).contains(0xff808080)); // grey filament
}

void TstMainWindowPictures::checkGlyphHoldsTheEnabledAndTheDisabledTick()
{
    const QImage glyph = picture("knappkolla");
    // The bottom-left colour is the one the button face shows through.
    QCOMPARE(glyph.pixel(0, glyph.height() - 1), Olive);
    // The glyph holds two 18 x 18 pictures side by side, the enabled tick in columns 0 to 17 and
    // the disabled one in 18 to 35. Exact sets also catch a stray colour from the other half.
    QCOMPARE(coloursIn(glyph, QRect(0, 0, 18, 18)),
        (QSet<QRgb> { Olive, 0xff008000, 0xff00ff00, 0xff000080 }));
    QCOMPARE(coloursIn(glyph, QRect(18, 0, 18, 18)), (QSet<QRgb> { Olive, White, 0xff808080 }));

    // Both halves draw the one tick: the grey outline lies on the enabled tick's pixels.
    int outline = 0;
    // Column 18 + x of the disabled half corresponds to x in the enabled half. Only grey pixels
    // are matched; the white ones may fall on the enabled half's olive.
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            if (glyph.pixel(18 + x, y) == 0xff808080) {
                ++outline;
                QVERIFY(glyph.pixel(x, y) != Olive);
            }
        }
    }
    // Without a minimum count, a disabled half with hardly any grey would pass the loop having
    // compared next to nothing.
    QVERIFY(outline > 20);
}

void TstMainWindowPictures::iconUsesTheSixteenStandardColours()
{
    const QSet<QRgb> standard { 0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080,
        0xff800080, 0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
        0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff };
    const QImage icon = picture("icon");
    const QSet<QRgb> used = coloursIn(icon, icon.rect());
    QVERIFY(used.size() <= 16);
    // Given a set, contains() asks whether it is a subset: one pixel of an in-between shade, as
    // smoothing would leave, fails here.
    QVERIFY(standard.contains(used));
    for (QRgb dot : { Magenta, 0xff00ff00u, Blue, 0xff00ffffu })
        QVERIFY(used.contains(dot));
}

void TstMainWindowPictures::iconHasACrossWithItsSignsAndAnEmptyLowerLeftField()
{
    const QImage icon = picture("icon");
    // The cross's arms are 10 pixels wide, leaving four black fields 11 pixels square.
    QCOMPARE(coloursIn(icon, QRect(0, 21, 11, 11)), QSet<QRgb> { Black });
    // The fields begin at 0 and 21, since 11 + 10 + 11 = 32 pixels. More than one colour means
    // that something is drawn on the field's ground.
    for (const QRect &field : { QRect(0, 0, 11, 11), QRect(21, 0, 11, 11), QRect(21, 21, 11, 11) })
        QVERIFY(coloursIn(icon, field).size() > 1);
    QVERIFY(coloursIn(icon, QRect(21, 0, 11, 11)).contains(Olive));
    QCOMPARE(coloursIn(icon, QRect(11, 0, 10, 11)), (QSet<QRgb> { Yellow, Black })); // plus
    QCOMPARE(coloursIn(icon, QRect(0, 11, 11, 10)), (QSet<QRgb> { Yellow, Black })); // equals
    // The centre's ring is hollow: olive round a yellow middle.
    QVERIFY(coloursIn(icon, QRect(11, 11, 10, 10)).contains(Olive));
    // In a 32-pixel icon the middle falls between pixels 15 and 16, so one on each side of it is
    // checked.
    QCOMPARE(icon.pixel(16, 16), Yellow);
    QCOMPARE(icon.pixel(15, 15), Yellow);
}

// Reading pixels through QImage needs no window system, so a QCoreApplication is enough; a QPixmap
// would need a GUI application.
QTEST_GUILESS_MAIN(TstMainWindowPictures)
#include "tst_mainwindowpictures.moc"
