// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "app/ScreenFit.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <cmath>

namespace {

using K = TRow::Kind;

// A design-size window with one widget of each kind the fitting treats on its own.
std::unique_ptr<TWindow> designWindow(UiFixture &fixture)
{
    // These are the numbers the expected values below are derived from: a client area of 792 x 554
    // and a1 at 168, 224 with a size of 25 x 25.
    auto window = std::make_unique<TWindow>(TWindow::Design { .name = "Design",
                                                .caption = "Design",
                                                .client = { 792, 554 },
                                                .frame = TWindow::Frame::Single,
                                                .color = QColor(0xFFFF00),
                                                .font = { "Arial", 16 },
                                                .storedTextHeight = 18 },
        fixture.services());
    // Two pixels, red and blue, for the stretching.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    const QString picturePath = QDir::current().filePath("bild.png");
    // Saved before Build(), so that the file exists when the first row names it.
    picture.save(picturePath);
    TGroupBox *grupp = nullptr;
    // The row that binds grupp stands before the one placed in it. Shape1's coordinates count from
    // the group's corner, not the window's.
    window->Build({
        TRow("bild", K::Picture, { 96, 144, 690, 250 }).Picture(picturePath),
        TRow("a1", K::Circle, { 168, 224, 25, 25 }),
        TRow("grupp", K::Group, { 8, -8, 73, 529 }).Bind(grupp),
        TRow("Shape1", K::Square, { 24, 471, 20, 20 }).In(grupp),
        TRow("Label5", K::Label, { 16, 24, 169, 24 })
            .Text("VAD HETER DU ?")
            .Font("Arial", 21)
            .AutoSize(),
        TRow("e3", K::Edit, { 624, 400, 65, 61 }).WithBorder().Font("Arial", 48),
        TRow("knapp", K::Button, { 0, 496, 75, 25 }).Text("0 - STÄLL"),
    });
    // A position away from any corner used below shows whether a rule moved the window or left it
    // where it was.
    window->move(5, 7);
    return window;
}

// QWidget::geometry() is relative to the parent, so for a widget in a group the result is in the
// group's coordinates.
QRect place(const TWindow &window, const char *name)
{
    return Find<QWidget>(&window, name)->geometry();
}

// Fits the design window to a screen; the test's data holds where a1 goes and the window's
// outer size and position.
void fitsTheScreen(int width, int height, QRect workArea = {})
{
    // QFETCH reads the current row of whichever test is running, so it works from a helper too.
    // Every test calling this one must declare the columns a1, outer and position with exactly
    // these types.
    QFETCH(QRect, a1);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    UiFixture fixture(width, height);
    // The screen is replaced before designWindow() asks the fixture for its services. Without a
    // work area the tests expect the whole screen to be usable.
    fixture.screen = std::make_shared<TFixedScreen>(width, height, 96, workArea);
    auto window = designWindow(fixture);
    FitToScreen(*window);
    QCOMPARE(place(*window, "a1"), a1);
    QCOMPARE(window->OuterSize(), outer);
    QCOMPARE(window->pos(), position);
}

// Measured rather than written as a number because it depends on font and style. Form1 must exist,
// so call this only after the fixture's create().
int menuHeight()
{
    return Form1->MenuBar()->sizeHint().height();
}

} // namespace

class TstScreenFit : public QObject
{
    Q_OBJECT

private slots:
    // MulDiv is the arithmetic behind the scaled sizes in this file. The result is n * m / d,
    // rounded to the nearest integer, with halves going away from zero: 25 / 2 = 12.5 gives 13 and
    // -12.5 gives -13.
    void mulDivRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("result");
        QTest::newRow("a half up") << 25 << 1 << 2 << 13;
        QTest::newRow("a negative half down") << -25 << 1 << 2 << -13;
        QTest::newRow("below a half") << 168 << 100 << 78 << 215;
        QTest::newRow("above a half") << 193 << 100 << 78 << 247;
        QTest::newRow("thirds down") << 224 << 2 << 3 << 149;
        QTest::newRow("thirds up") << 193 << 2 << 3 << 129;
        // -64 / 10 = -6.4 gives -6. The group box of the design window has such a negative top.
        QTest::newRow("a negative top") << -8 << 8 << 10 << -6;
        QTest::newRow("exact") << 792 << 10 << 5 << 1584;
        // The product is 4000000000, more than a 32-bit int holds, so it has to be formed in a
        // wider type before dividing.
        QTest::newRow("large products") << 2000000 << 2000 << 1000 << 4000000;
    }
    void mulDivRoundsHalvesAwayFromZero()
    {
        QFETCH(int, n);
        QFETCH(int, m);
        QFETCH(int, d);
        QFETCH(int, result);
        QCOMPARE(MulDiv(n, m, d), result);
    }

    // The size goes from pixels to whole points, is scaled and rounded to whole points again, then
    // returns to pixels. For 48 px at 96 ppi by 8/10: 36 pt, 28.8 becomes 29 pt, and that is
    // 38.67, so 39 px. Scaling the pixels directly would give 38.
    void fontsScaleInWholePoints_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("result");
        QTest::newRow("16 px by 8/10") << 16 << 8 << 10 << 96 << 13;
        QTest::newRow("48 px by 8/10") << 48 << 8 << 10 << 96 << 39;
        QTest::newRow("64 px by 8/10") << 64 << 8 << 10 << 96 << 51;
        QTest::newRow("16 px by 100/78") << 16 << 100 << 78 << 96 << 20;
        QTest::newRow("48 px by 10/5") << 48 << 10 << 5 << 96 << 96;
        // At 120 ppi 20 px are 12 pt; 9.6 becomes 10 pt, which is 16.67 and so 17 px, not the 16
        // px of a plain multiplication.
        QTest::newRow("20 px by 8/10 at 120 ppi") << 20 << 8 << 10 << 120 << 17;
        // 16 px are 8 pt here; 5.33 becomes 5 pt, which is 10 px.
        QTest::newRow("16 px by 2/3 at 144 ppi") << 16 << 2 << 3 << 144 << 10;
    }
    void fontsScaleInWholePoints()
    {
        QFETCH(int, px);
        QFETCH(int, m);
        QFETCH(int, d);
        QFETCH(int, ppi);
        QFETCH(int, result);
        QCOMPARE(ScaledFontPx(px, m, d, ppi), result);
    }

    // A window whose measured text height equals the stored one needs no density step, so its
    // design sizes come through unchanged. With other fonts installed the heights could differ,
    // and the exact geometries expected in this file would no longer hold.
    void textHeightOfTheDesignFontsIsTheStoredOne()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        // Liberation Sans 16 px: cell 17.875; DejaVu Sans 11 px: cell 12.797.
        for (TWindow *window : std::initializer_list<TWindow *> { Form1, Form2, Form3, Form4 }) {
            // The object name goes into the message because the loop would otherwise not tell
            // which window failed.
            QVERIFY2(window->TextHeight() == window->StoredTextHeight(),
                qPrintable(window->objectName()));
        }
        QCOMPARE(Form1->StoredTextHeight(), 18);
        QCOMPARE(Form2->StoredTextHeight(), 13);
        QCOMPARE(Form3->StoredTextHeight(), 13);
        QCOMPARE(Form4->StoredTextHeight(), 18);
        QCOMPARE(Form3->ClientSize(), QSize(427, 282));
        QCOMPARE(Form4->ClientSize(), QSize(292, 314));
        QCOMPARE(Find<QWidget>(Form4, "ListBox1")->geometry(), QRect(24, 72, 241, 177));
    }

    // The density step scales by the ratio of measured to stored text height, here 22/18. The
    // client width becomes 292 * 22 / 18 = 356.9, so 357. The window font already grew from 16 to
    // 20 px with the density and must not be multiplied again.
    void densityStepScalesChildrenAndClientButNotTheGrownWindowFont()
    {
        UiFixture fixture(800, 600, 120);
        fixture.writeResults(QByteArray());
        fixture.create();
        // 16 px grows to 20 px, whose "0" is 22 px high instead of 18.
        QCOMPARE(Form4->Client()->font().pixelSize(), 20);
        QCOMPARE(Form4->TextHeight(), 22);
        QCOMPARE(Form4->ClientSize(), QSize(357, 384));
        // Edges are scaled, not sizes: left 24 becomes 29 and right 265 becomes 324, so the width
        // is 295. Scaling the width 241 alone would also give 295, but the two ways can differ by
        // a pixel.
        QCOMPARE(Find<QWidget>(Form4, "ListBox1")->geometry(), QRect(29, 88, 295, 216));
        QCOMPARE(Find<QWidget>(Form4, "ListBox1")->font().pixelSize(), 17);
        QCOMPARE(Find<QWidget>(Form4, "Label1")->font().pixelSize(), 22);
        QCOMPARE(Find<QWidget>(Form4, "Button1")->font().pixelSize(), 20);
    }

    // The expected values are the design's numbers times the rule's ratio alone. At 120 ppi the
    // client is 792 * 8 / 10 = 633.6, so 634, and the font goes from 10 pt to 8 pt, which is 13
    // px.
    void densityRulesCounterTheDensityStepsEnlargement_data()
    {
        QTest::addColumn<int>("ppi");
        QTest::addColumn<QRect>("a1");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("windowFontPx");
        QTest::newRow("96") << 96 << QRect(168, 224, 25, 25) << QSize(792, 554) << 16;
        QTest::newRow("120: 8/10") << 120 << QRect(134, 179, 20, 20) << QSize(634, 443) << 13;
        QTest::newRow("144: 2/3") << 144 << QRect(112, 149, 17, 17) << QSize(528, 369) << 10;
        // Halves round up on the far edges: right 193 / 2 = 96.5 gives 97, less the left edge 84
        // leaves 13.
        QTest::newRow("200: 5/10") << 200 << QRect(84, 112, 13, 13) << QSize(396, 277) << 8;
        // The rules match exact densities. Values below, between or near the listed ones, such as
        // 100 or 192, leave the window as designed.
        QTest::newRow("72") << 72 << QRect(168, 224, 25, 25) << QSize(792, 554) << 16;
        QTest::newRow("100") << 100 << QRect(168, 224, 25, 25) << QSize(792, 554) << 16;
        QTest::newRow("192") << 192 << QRect(168, 224, 25, 25) << QSize(792, 554) << 16;
    }
    void densityRulesCounterTheDensityStepsEnlargement()
    {
        QFETCH(int, ppi);
        QFETCH(QRect, a1);
        QFETCH(QSize, client);
        QFETCH(int, windowFontPx);
        UiFixture fixture(800, 600, ppi);
        auto window = designWindow(fixture);
        FitToScreen(*window);
        QCOMPARE(place(*window, "a1"), a1);
        QCOMPARE(window->ClientSize(), client);
        QCOMPARE(window->Client()->font().pixelSize(), windowFontPx);
        // The density rules change sizes only; the window stays where it was put.
        QCOMPARE(window->pos(), QPoint(5, 7));
    }

    // A rule scales the contents and then sets the outer size outright. At 1024 the ratio is
    // 100/78: a1's left edge is 16800 / 78 = 215.4, so 215, while the client width would reach
    // only 1015 and is brought to 1024. These larger rules also move the window to the corner; the
    // small one keeps its position.
    void widthRulesFillTheListedScreens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("a1");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("640") << 640 << QRect(134, 179, 20, 20) << QSize(640, 480) << QPoint(5, 7);
        // 799 and 1023 are the upper ends of two ranges: below 800 the small rule holds, and from
        // 800 up to 1023 the design stays as it is.
        QTest::newRow("799") << 799 << QRect(134, 179, 20, 20) << QSize(640, 480) << QPoint(5, 7);
        QTest::newRow("800") << 800 << QRect(168, 224, 25, 25) << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1023") << 1023 << QRect(168, 224, 25, 25) << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1024") << 1024 << QRect(215, 287, 32, 32) << QSize(1024, 768)
                              << QPoint(0, 0);
        // a1 is 37 x 36 here although its design is square, because each edge is rounded on its
        // own.
        QTest::newRow("1152") << 1152 << QRect(243, 325, 37, 36) << QSize(1152, 864)
                              << QPoint(0, 0);
        QTest::newRow("1280") << 1280 << QRect(271, 361, 40, 41) << QSize(1280, 1024)
                              << QPoint(0, 0);
        // From 1024 on the widths must match exactly. 1366 is not listed, so it does not fall back
        // to the rule for 1280.
        QTest::newRow("1366") << 1366 << QRect(168, 224, 25, 25) << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1400") << 1400 << QRect(168, 224, 25, 25) << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1600") << 1600 << QRect(336, 448, 50, 50) << QSize(1600, 1200)
                              << QPoint(0, 0);
        QTest::newRow("1920") << 1920 << QRect(168, 224, 25, 25) << QSize(792, 554) << QPoint(5, 7);
    }
    void widthRulesFillTheListedScreens()
    {
        QFETCH(int, width);
        // 1200 is the outer height of the tallest rule, so only the width decides here.
        fitsTheScreen(width, 1200); // high enough for every rule
    }

    // The search starts at the rule for the screen's width and goes down to the first whose outer
    // height fits. At 1600 x 900 the heights 1200 and 1024 are too large and 864 fits, so the
    // window becomes 1152 x 864.
    void aRuleTooHighForTheScreenGivesWayToTheNextThatFits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QRect>("a1");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("position");
        const QRect design(168, 224, 25, 25);
        const QRect by1024(215, 287, 32, 32);
        const QRect by1152(243, 325, 37, 36);
        const QRect by1280(271, 361, 40, 41);
        const QRect small(134, 179, 20, 20);
        // The table's own screens keep their rule.
        QTest::newRow("640 x 480") << 640 << 480 << small << QSize(640, 480) << QPoint(5, 7);
        QTest::newRow("800 x 600") << 800 << 600 << design << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1024 x 768") << 1024 << 768 << by1024 << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("1152 x 864") << 1152 << 864 << by1152 << QSize(1152, 864) << QPoint(0, 0);
        QTest::newRow("1280 x 1024") << 1280 << 1024 << by1280 << QSize(1280, 1024) << QPoint(0, 0);
        QTest::newRow("1600 x 1200")
            << 1600 << 1200 << QRect(336, 448, 50, 50) << QSize(1600, 1200) << QPoint(0, 0);
        // Laptops: the next smaller rule whose height fits.
        QTest::newRow("1280 x 800") << 1280 << 800 << by1024 << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("1280 x 960") << 1280 << 960 << by1152 << QSize(1152, 864) << QPoint(0, 0);
        QTest::newRow("1600 x 900") << 1600 << 900 << by1152 << QSize(1152, 864) << QPoint(0, 0);
        QTest::newRow("1600 x 1024") << 1600 << 1024 << by1280 << QSize(1280, 1024) << QPoint(0, 0);
        QTest::newRow("1024 x 600") << 1024 << 600 << design << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1280 x 720") << 1280 << 720 << design << QSize(792, 554) << QPoint(5, 7);
        // One pixel short of 768 is enough to lose the rule for 1024.
        QTest::newRow("1024 x 767") << 1024 << 767 << design << QSize(792, 554) << QPoint(5, 7);
        // Lower than the design's own screen: the smallest rule.
        QTest::newRow("1024 x 576") << 1024 << 576 << small << QSize(640, 480) << QPoint(5, 7);
        QTest::newRow("800 x 480") << 800 << 480 << small << QSize(640, 480) << QPoint(5, 7);
        // The width 1366 has no rule, yet a height below 600 still brings in the small one.
        QTest::newRow("1366 x 599") << 1366 << 599 << small << QSize(640, 480) << QPoint(5, 7);
        // Nothing smaller is left to fall back on, so the window is 480 high even on a screen of
        // 400.
        QTest::newRow("640 x 400") << 640 << 400 << small << QSize(640, 480) << QPoint(5, 7);
    }
    void aRuleTooHighForTheScreenGivesWayToTheNextThatFits()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        fitsTheScreen(width, height);
    }

    // The screen's width picks the rule to start from, but the work area decides which rule fits.
    // A window that takes one of the larger rules goes to the work area's corner, so panels at the
    // top or left stay uncovered.
    void panelsLeaveTheRuleThatFitsTheWorkAreaInItsCorner_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("a1");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("position");
        const QRect design(168, 224, 25, 25);
        const QRect by1024(215, 287, 32, 32);
        const QRect by1152(243, 325, 37, 36);
        const QRect by1280(271, 361, 40, 41);
        const QRect small(134, 179, 20, 20);
        // GNOME's top bar, 32 pixels high.
        QTest::newRow("1024 x 768, top bar") << QSize(1024, 768) << QRect(0, 32, 1024, 736)
                                             << design << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("1280 x 1024, top bar") << QSize(1280, 1024) << QRect(0, 32, 1280, 992)
                                              << by1152 << QSize(1152, 864) << QPoint(0, 32);
        // The remaining 768 pixels are exactly what the rule for 1024 needs; an equal height
        // counts as fitting.
        QTest::newRow("1280 x 800, top bar") << QSize(1280, 800) << QRect(0, 32, 1280, 768)
                                             << by1024 << QSize(1024, 768) << QPoint(0, 32);
        QTest::newRow("1600 x 1200, top bar") << QSize(1600, 1200) << QRect(0, 32, 1600, 1168)
                                              << by1280 << QSize(1280, 1024) << QPoint(0, 32);
        // The unscaled design counts as needing 600 pixels of height, not its own 554, so 568 is
        // too low and the small rule applies.
        QTest::newRow("800 x 600, top bar") << QSize(800, 600) << QRect(0, 32, 800, 568) << small
                                            << QSize(640, 480) << QPoint(5, 7);
        QTest::newRow("1920 x 1080, top bar") << QSize(1920, 1080) << QRect(0, 32, 1920, 1048)
                                              << design << QSize(792, 554) << QPoint(5, 7);
        // A task bar at the bottom, a dock at the side: the width counts as the height does.
        QTest::newRow("1280 x 1024, task bar") << QSize(1280, 1024) << QRect(0, 0, 1280, 984)
                                               << by1152 << QSize(1152, 864) << QPoint(0, 0);
        // The work area is 1216 wide, which is no listed width. The rule for 1280 is still the
        // starting point and gives way to 1152, showing that the lookup goes by the full screen.
        QTest::newRow("1280 x 1024, dock on the left")
            << QSize(1280, 1024) << QRect(64, 0, 1216, 1024) << by1152 << QSize(1152, 864)
            << QPoint(64, 0);
        // 960 is narrower than 1024, so the rule is dropped for its width although its height
        // fits.
        QTest::newRow("1024 x 768, dock on the right") << QSize(1024, 768) << QRect(0, 0, 960, 768)
                                                       << design << QSize(792, 554) << QPoint(5, 7);
        QTest::newRow("800 x 600, dock on the left") << QSize(800, 600) << QRect(48, 0, 752, 600)
                                                     << small << QSize(640, 480) << QPoint(5, 7);
    }
    void panelsLeaveTheRuleThatFitsTheWorkAreaInItsCorner()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, workArea);
        fitsTheScreen(screen.width(), screen.height(), workArea);
    }

    void windowsStandInTheWorkAreaAndDialogsInItsMiddle_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::newRow("no panels") << QRect(0, 0, 1024, 768);
        QTest::newRow("top bar") << QRect(0, 32, 1024, 736);
        QTest::newRow("dock on the left and task bar") << QRect(64, 0, 960, 720);
    }
    void windowsStandInTheWorkAreaAndDialogsInItsMiddle()
    {
        QFETCH(QRect, workArea);
        UiFixture fixture(1024, 768);
        // Set before create(), so that the forms are built for this work area.
        fixture.screen = std::make_shared<TFixedScreen>(1024, 768, 96, workArea);
        fixture.writeResults(QByteArray());
        fixture.create();
        // Form1 and Form2 start in the work area's top left corner, Form3 and Form4 in its middle.
        // The frame, not just the client area, has to lie inside the work area.
        for (TWindow *window : std::initializer_list<TWindow *> { Form1, Form2, Form3, Form4 }) {
            Show(window);
            // The frame is placed once the window is exposed with it.
            if (window == Form1 || window == Form2)
                QTRY_COMPARE(window->frameGeometry().topLeft(), workArea.topLeft());
            const QRect frame = window->frameGeometry();
            if (window == Form3 || window == Form4) {
                QCOMPARE(frame.center().x(), workArea.center().x());
                // QRect::center() works in whole pixels, so vertically one pixel of difference is
                // accepted.
                QVERIFY2(std::abs(frame.center().y() - workArea.center().y()) <= 1,
                    qPrintable(QString::number(frame.center().y())));
            }
            QVERIFY(workArea.contains(frame));
        }
    }

    // Left and right, top and bottom are each scaled, and the size is their difference. The
    // group's edges 8 and 81 become 6 and 65, a width of 59, where scaling the width 73 directly
    // would give 58. Neighbours that share an edge thus still meet after scaling.
    void scalingMovesEdgesAndReachesIntoGroups()
    {
        UiFixture fixture;
        auto window = designWindow(fixture);
        window->ScaleBy(8, 10);
        QCOMPARE(place(*window, "grupp"), QRect(6, -6, 59, 423));
        // A child of the group is scaled once, in the group's coordinates: 24, 471 becomes 19,
        // 377.
        QCOMPARE(place(*window, "Shape1"), QRect(19, 377, 16, 16));
        QCOMPARE(place(*window, "bild"), QRect(77, 115, 552, 200));
        QCOMPARE(place(*window, "knapp"), QRect(0, 397, 60, 20));
        QCOMPARE(window->ClientSize(), QSize(634, 443));
        // Scaling leaves the window's position alone.
        QCOMPARE(window->pos(), QPoint(5, 7));
        // Equal ratios change nothing.
        window->ScaleBy(7, 7);
        QCOMPARE(window->ClientSize(), QSize(634, 443));
    }

    void fontsFollowTheScaleAndSelfSizingWidgetsTheirFont()
    {
        UiFixture fixture;
        auto window = designWindow(fixture);
        window->ScaleBy(8, 10);
        QCOMPARE(window->Client()->font().pixelSize(), 13);
        auto *knapp = Find<QPushButton>(window.get(), "knapp");
        // Qt sets this attribute when a widget is given a font of its own. It must stay unset, so
        // that the button goes on inheriting the window's font and reaches 13 px that way.
        QVERIFY(!knapp->testAttribute(Qt::WA_SetFont));
        QCOMPARE(knapp->font().pixelSize(), 13);

        auto *label = Find<QLabel>(window.get(), "Label5");
        // 21 px count as 16 pt; 12.8 becomes 13 pt, which is 17.33 and so 17 px.
        QCOMPARE(label->font().pixelSize(), 17);
        const QFontMetricsF labelMetrics(label->font());
        QCOMPARE(label->pos(), QPoint(13, 19));
        // An AutoSize label takes its size from its text in the new font, not from scaled edges.
        // The width is rounded up so that the last letter is not cut; only the position follows
        // the scale.
        QCOMPARE(label->size(),
            QSize(int(std::ceil(labelMetrics.horizontalAdvance(label->text()))),
                qRound(labelMetrics.height())));

        auto *e3 = Find<TEdit>(window.get(), "e3");
        QCOMPARE(e3->font().pixelSize(), 39);
        QCOMPARE(e3->geometry().topLeft(), QPoint(499, 320));
        // The edit's width comes from its edges, 499 and 551, but its height is the line height of
        // its font plus 6.
        QCOMPARE(e3->width(), 52);
        QCOMPARE(e3->height(), qRound(QFontMetricsF(e3->font()).height()) + 6);
        QVERIFY(e3->height() != 49); // the scaled edges would give 49
    }

    void picturesStretchPixelByPixelToTheirNewSize()
    {
        UiFixture fixture;
        auto window = designWindow(fixture);
        // 10/5 doubles everything, so no rounding blurs the comparison of single pixels.
        window->ScaleBy(10, 5);
        auto *bild = Find<TImage>(window.get(), "bild");
        QCOMPARE(bild->size(), QSize(1380, 500));
        // grab() paints the widget into a pixmap without the window being shown.
        const QImage shown = bild->grab().toImage();
        QCOMPARE(shown.size(), QSize(1380, 500));
        // Two source pixels side by side fill the whole box: no smoothing, no kept aspect ratio.
        // Smoothing would blend the two colours between the source pixels' centres, 345 and 1035.
        for (int y : { 0, 250, 499 }) {
            // The border between the two source pixels lies at 1380 / 2 = 690. The columns 680 and
            // 700 sit close on either side of it, where blending would show first.
            for (int x : { 0, 400, 680 })
                QCOMPARE(shown.pixel(x, y), qRgb(255, 0, 0));
            for (int x : { 700, 980, 1379 })
                QCOMPARE(shown.pixel(x, y), qRgb(0, 0, 255));
        }
    }

    // shape1 is checked beside a1 because it sits inside a group, so the ratio must reach nested
    // widgets in the real form as well.
    void mainWindowFitsTheScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<QRect>("a1");
        QTest::addColumn<QRect>("shape1");
        QTest::addColumn<QSize>("outer"); ///< empty: the design client and menu bar
        QTest::newRow("1024 x 768") << 1024 << 768 << 96 << QRect(215, 287, 32, 32)
                                    << QRect(31, 604, 25, 25) << QSize(1024, 768);
        QTest::newRow("800 x 600")
            << 800 << 600 << 96 << QRect(168, 224, 25, 25) << QRect(24, 471, 20, 20) << QSize();
        QTest::newRow("640 x 480") << 640 << 480 << 96 << QRect(134, 179, 20, 20)
                                   << QRect(19, 377, 16, 16) << QSize(640, 480);
        // Three scalings follow each other, each rounding the edges anew: 22/18 for the density,
        // 8/10 by the density rule, 10/5 by the width rule. a1's left edge goes 168, 205, 164,
        // 328, and its top 224, 274, 219, 438. The rounding in between is why a1 ends up 50 x 48;
        // one combined ratio would give other numbers.
        QTest::newRow("1600 wide at 120 ppi") << 1600 << 1200 << 120 << QRect(328, 438, 50, 48)
                                              << QRect(46, 922, 40, 38) << QSize(1600, 1200);
        QTest::newRow("1366 x 768")
            << 1366 << 768 << 96 << QRect(168, 224, 25, 25) << QRect(24, 471, 20, 20) << QSize();
        QTest::newRow("1280 x 800") << 1280 << 800 << 96 << QRect(215, 287, 32, 32)
                                    << QRect(31, 604, 25, 25) << QSize(1024, 768);
        QTest::newRow("1600 x 900") << 1600 << 900 << 96 << QRect(243, 325, 37, 36)
                                    << QRect(35, 683, 29, 29) << QSize(1152, 864);
        QTest::newRow("1024 x 600")
            << 1024 << 600 << 96 << QRect(168, 224, 25, 25) << QRect(24, 471, 20, 20) << QSize();
    }
    void mainWindowFitsTheScreen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, ppi);
        QFETCH(QRect, a1);
        QFETCH(QRect, shape1);
        QFETCH(QSize, outer);
        UiFixture fixture(width, height, ppi);
        fixture.writeResults(QByteArray());
        fixture.create();
        QCOMPARE(place(*Form1, "a1"), a1);
        QCOMPARE(place(*Form1, "Shape1"), shape1);
        // Without a width rule the client area keeps its design size and the menu bar is added on
        // top. With a rule the outer size is fixed and the menu bar's height is taken from the
        // client area.
        if (outer.isEmpty()) {
            QCOMPARE(Form1->ClientSize(), QSize(792, 554));
            QCOMPARE(Form1->OuterSize(), QSize(792, 554 + menuHeight()));
        } else {
            QCOMPARE(Form1->OuterSize(), outer);
            QCOMPARE(Form1->ClientSize(), QSize(outer.width(), outer.height() - menuHeight()));
        }
        QCOMPARE(Form1->pos(), QPoint(0, 0));

        // The frame the window gets once it is on screen comes out of the client area, so the
        // window still covers the screen exactly rather than reaching past its edges.
        Show(Form1);
        // size() leaves out the window frame and frameGeometry() includes it, so the difference is
        // what the frame adds.
        const QSize frame = Form1->frameGeometry().size() - Form1->size();
        QVERIFY(!frame.isEmpty()); // offscreen windows get a thin frame too
        // With a rule the total must stay at outer, so the client area gives up the frame's share.
        // At design size the frame is simply added around the window.
        QCOMPARE(Form1->frameGeometry().size(),
            outer.isEmpty() ? QSize(792, 554 + menuHeight()) + frame : outer);
    }

    void mainWindowShrinksByEightTenthsBeforeTakingTheSmallScreen()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        // Taken before scaling: outer height less 554 is the menu bar, which ScaleBy() is expected
        // to leave at its height while the client area shrinks.
        const QSize outer = Form1->OuterSize();
        Form1->ScaleBy(8, 10);
        QCOMPARE(Form1->ClientSize(), QSize(634, 443));
        QCOMPARE(Form1->OuterSize(), QSize(634, 443 + outer.height() - 554));
        QCOMPARE(place(*Form1, "a1"), QRect(134, 179, 20, 20));
    }

    // Form2 has a design client area of 792 x 573 and no menu bar, so its client and outer sizes
    // are equal and a width rule gives the client area the whole size.
    void rewardWindowFitsTheScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("640") << 640 << 480 << 96 << QSize(640, 480) << QPoint(0, 0);
        QTest::newRow("800") << 800 << 600 << 96 << QSize(792, 573) << QPoint(0, 0);
        QTest::newRow("1024") << 1024 << 768 << 96 << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("1280") << 1280 << 1024 << 96 << QSize(1280, 1024) << QPoint(0, 0);
        QTest::newRow("1280 x 800") << 1280 << 800 << 96 << QSize(1024, 768) << QPoint(0, 0);
        QTest::newRow("1920") << 1920 << 1080 << 96 << QSize(792, 573) << QPoint(0, 0);
        // DejaVu Sans 14 px has a 16 px "0": 16/13, then 8/10.
        QTest::newRow("800 at 120 ppi") << 800 << 600 << 120 << QSize(780, 564) << QPoint(0, 0);
    }
    void rewardWindowFitsTheScreen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, ppi);
        QFETCH(QSize, client);
        QFETCH(QPoint, position);
        UiFixture fixture(width, height, ppi);
        fixture.writeResults(QByteArray());
        fixture.create();
        QCOMPARE(Form2->ClientSize(), client);
        QCOMPARE(Form2->OuterSize(), client);
        QCOMPARE(Form2->pos(), position);
    }

    // Form3 and Form4 keep their design sizes at any of these widths. With a height of 768 each
    // row has a rule that would resize a fitted window, so a fit applied by mistake would show.
    void smallWindowsAreNotFitted_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("640") << 640;
        QTest::newRow("1024") << 1024;
        QTest::newRow("1600") << 1600;
    }
    void smallWindowsAreNotFitted()
    {
        QFETCH(int, width);
        UiFixture fixture(width, 768);
        fixture.writeResults(QByteArray());
        fixture.create();
        QCOMPARE(Form3->ClientSize(), QSize(427, 282));
        QCOMPARE(Form4->ClientSize(), QSize(292, 314));
        QCOMPARE(Find<QWidget>(Form3, "ListBox1")->geometry(), QRect(24, 24, 377, 161));
    }

    // The other tests use a made-up screen; this one reads the screen Qt itself reports.
    void desktopScreenReportsItsWidthAndDensity()
    {
        // main() started the application on a 1366 x 768 screen of 120 dpi.
        const std::shared_ptr<IScreen> desktop = DesktopScreen();
        QCOMPARE(desktop->Width(), 1366);
        QCOMPARE(desktop->Height(), 768);
        QCOMPARE(desktop->PixelsPerInch(), 120);
    }
};

// Written out instead of using QTEST_MAIN, because the platform variables have to be set before
// QApplication is constructed and loads the platform plugin.
int main(int argc, char *argv[])
{
    // A desktop screen of its own, with Qt's high-DPI scaling off as in the game.
    QTemporaryDir config;
    const QString path = config.filePath("screen.json");
    QFile file(path);
    // Without the file the screen test could not hold, so the program ends with an error code
    // before running any test.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens":[{"name":"S","x":0,"y":0,"width":1366,"height":768,)"
               R"("logicalDpi":120,"logicalBaseDpi":96,"dpr":1}]})");
    // Closing flushes the text to disk, so the plugin finds the whole file. The temporary
    // directory lives until main() returns.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    // With scaling on, Qt could turn the 120 dpi into a scale factor and report other sizes and
    // densities than those in the file.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    TstScreenFit test;
    // QTEST_MAIN would do this as well; it records the source path by which Qt Test looks up test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
