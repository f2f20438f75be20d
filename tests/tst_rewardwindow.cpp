// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>

namespace {

// Looks a control up by its object name under the reward window, so a test can go from a name in
// Rows or IceCreams::Table to the live widget.
QWidget *widget(const QString &name)
{
    return Find<QWidget>(Form2, name);
}

// What the child sees, or would see once the window is shown again.
QStringList visibleWidgets()
{
    QStringList names;
    // Direct children are enough because the pictures and texts sit straight on the client area.
    // The search finds them whether they are hidden or not, so the check inside the loop does the
    // filtering.
    for (QWidget *child :
        Form2->Client()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(Form2))
            names << child->objectName();
    }
    // The children come in stacking order. Sorting makes the result comparable with Choice() and
    // names(), which sort as well.
    names.sort();
    return names;
}

// Fills the ice cream's number into the patterns and sorts them to match visibleWidgets(). For ice
// cream 3, "glassstor%1" becomes "glassstor3" while the shared "m2d" passes through unchanged.
// Patterns without a place marker skip arg(), which would print a warning for them.
QStringList names(const QStringList &patterns, int iceCream)
{
    QStringList result;
    for (const QString &pattern : patterns)
        result << (pattern.contains(QLatin1String("%1")) ? pattern.arg(iceCream) : pattern);
    result.sort();
    return result;
}

// Ice creams are numbered from 1, so loops over them run from 1 to Count inclusive.
constexpr int Count = int(IceCreams::Table.size());

/// The title and every small ice cream, sorted.
QStringList Choice()
{
    QStringList names = { "Label1" };
    for (const IceCreams::Row &row : IceCreams::Table)
        names << row.small;
    names.sort();
    return names;
}

// What one tick must leave behind. A tick is compared with both parts, so a silent tick needs an
// empty list of sounds, not a missing row.
struct Step
{
    QStringList visible; ///< %1 stands for the chosen ice cream
    // Sounds begun by this tick alone, since tick() empties the log just before it fires the
    // timer.
    std::vector<std::string> started;
};

// One row per value of the tick count, from the click to the close.
const std::vector<Step> &Timeline()
{
    // The index is the tick count before the tick, and the row is the state after it. Row 0
    // changes nothing, which is why a first choice gets its first bite on the second tick. Rows 1
    // to 6 each start a smack and row 8 the thanks. Row 10 closes the window, and what it lists is
    // the restored choice. Names without %1 are shared by all the ice creams.
    static const std::vector<Step> steps = {
        { { "glassstor%1" }, {} },
        { { "glassstor%1", "m%1a" }, { "smack.wav" } },
        { { "glassstor%1", "m%1a", "m%1b" }, { "smack.wav" } },
        { { "glassstor%1", "m%1a", "m%1b", "m%1c" }, { "smack.wav" } },
        { { "glassstor%1", "m%1a", "m%1b", "m%1c", "m2d" }, { "smack.wav" } },
        { { "glassstor%1", "m%1a", "m%1b", "m%1c", "m2d", "m2e" }, { "smack.wav" } },
        { { "m2f" }, { "smack.wav" } },
        { { "m2f" }, {} },
        { { "labeltack" }, { "tack.wav" } },
        { { "labeltack" }, {} },
        { Choice(), {} },
    };
    return steps;
}

// Clicks where the child would, so the click reaches whatever takes the mouse there.
void clickAt(QPoint point)
{
    // The click goes to the native window, not to a chosen widget, so Qt's own hit testing picks
    // the receiver and respects stacking and mouse transparency. windowHandle() is null before the
    // window has been made native, so show the form first.
    QTest::mouseClick(
        Form2->windowHandle(), Qt::LeftButton, {}, Form2->Client()->mapTo(Form2, point));
}

// Clicks the middle of a small ice cream. Its geometry is relative to the client area, which is
// what clickAt() expects: for ice cream 1 at the design size, 56,172 with size 115 by 247 gives
// the point 113,295.
void choose(int iceCream)
{
    clickAt(widget(QStringLiteral("glass%1liten").arg(iceCream))->geometry().center());
}

// Clicks need an exposed window, so this waits for one. A failed QVERIFY in a helper returns from
// the helper alone; the calling test is marked failed but carries on.
void showForm2()
{
    Show(Form2);
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
}

// Lets every cue end between ticks, as two seconds would.
void tick(UiFixture &fixture, int iceCream)
{
    // The order matters: running sounds end first, then the log is cleared, then the timer fires.
    // Started() afterwards holds just what this tick began. Calling Tick() directly spares the
    // test the real two seconds.
    fixture.sound->FinishAll();
    fixture.sound->ClearLog();
    Form2->Timer(iceCream)->Tick();
}

// Eats one ice cream from the click to the close. Eleven ticks cover the longest case, a count
// running from 0 to 10; a later choice starts at 1 and closes after ten, when the visibility check
// ends the loop. The bound keeps a window that fails to close from hanging the test.
void eatWhole(UiFixture &fixture, int iceCream)
{
    showForm2();
    choose(iceCream);
    for (int t = 0; t < 11 && Form2->isVisible(); ++t)
        tick(fixture, iceCream);
    QVERIFY(!Form2->isVisible());
}

// Reaches the reward window the way a player does, through right answers and the main form's
// timer, instead of showing it directly. The window may take up to three ticks to appear.
void winARound()
{
    for (int i = 0; i < TExercise::WinTarget; ++i)
        AnswerANewProblemRight();
    for (int t = 0; t < 3 && !Form2->isVisible(); ++t)
        Form1->Timer()->Tick();
    QVERIFY(Form2->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
}

// One control as the layout defines it, before anything is chosen. Several tests share the table,
// so a changed position, order or starting visibility is corrected in one place.
struct Row
{
    const char *name;
    // Position and size in client coordinates at the design size.
    QRect place;
    bool visible;
};

// The window's contents in painting order.
constexpr Row Rows[] = {
    { "glassstor3", { 288, 64, 215, 461 }, false },
    { "glassstor1", { 288, 64, 215, 461 }, false },
    { "glass1liten", { 56, 172, 115, 247 }, true },
    { "glass2liten", { 328, 172, 115, 247 }, true },
    { "glass3liten", { 608, 172, 115, 247 }, true },
    { "Label1", { 112, 40, 532, 72 }, true },
    { "glassstor2", { 288, 64, 215, 461 }, false },
    { "m1a", { 347, 65, 110, 62 }, false },
    { "m2a", { 347, 65, 110, 62 }, false },
    { "m3a", { 347, 65, 110, 62 }, false },
    { "m1b", { 288, 73, 115, 152 }, false },
    { "m2b", { 288, 73, 115, 152 }, false },
    { "m3b", { 288, 73, 115, 152 }, false },
    { "m1c", { 326, 74, 177, 186 }, false },
    { "m2c", { 326, 74, 177, 186 }, false },
    { "m3c", { 326, 74, 177, 186 }, false },
    { "m2d", { 288, 181, 213, 156 }, false },
    { "m2e", { 289, 268, 197, 168 }, false },
    { "m2f", { 297, 316, 200, 400 }, false },
    { "labeltack", { 160, 232, 448, 107 }, false },
};

} // namespace

// Tests of the reward window, from its layout to the way it closes. Tick counts, timers and
// control visibility carry over from one choice to the next, so the tests build a fresh UiFixture
// instead of sharing one. A slot ending in _data supplies the rows for the slot of the same name.
class TstRewardWindow : public QObject
{
    Q_OBJECT

private slots:
    void contentsStandWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("visible");
        for (const Row &row : Rows)
            QTest::newRow(row.name) << QString(row.name) << row.place << row.visible;
    }
    void contentsStandWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(bool, visible);
        UiFixture fixture;
        fixture.create();
        // The self-sizing texts keep the place and take the size of their text in the font at
        // hand (tested below).
        if (widget(name)->property("autoSize").toBool())
            QCOMPARE(widget(name)->pos(), place.topLeft());
        else
            QCOMPARE(widget(name)->geometry(), place);
        // The window has not been shown here, so isVisible() would be false for all of its
        // children. isVisibleTo() reads the control's own state instead.
        QCOMPARE(widget(name)->isVisibleTo(Form2), visible);
    }

    // Qt keeps a parent's child list in stacking order, so comparing that list with Rows checks
    // the painting order. The bites come after all three big pictures and therefore cover them.
    void contentsPaintInTheLayoutsOrder()
    {
        UiFixture fixture;
        fixture.create();
        QStringList expected;
        for (const Row &row : Rows)
            expected << row.name;
        QStringList stacking; // bottom first
        for (QWidget *child :
            Form2->Client()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            stacking << child->objectName();
        QCOMPARE(stacking, expected);
    }

    void picturesAreTheirOwnSize()
    {
        UiFixture fixture;
        fixture.create();
        for (const Row &row : Rows) {
            // The cast gives null for controls that are not pictures, and those are skipped. For
            // the rest, equal sizes mean that the layout box neither stretches nor crops the
            // picture.
            if (auto *picture = qobject_cast<TImage *>(widget(row.name)))
                QCOMPARE(picture->Picture().size(), row.place.size());
        }
    }

    void windowIsStoredGreenButBlackFromItsCreation()
    {
        UiFixture fixture;
        {
            // A form that is constructed but not yet created still has its stored colour. The
            // black checked below must therefore come from the creation step.
            TForm2 uncreated(fixture.services());
            QCOMPARE(uncreated.Color(), QColor(0x00FF00));
        }
        fixture.create();
        QCOMPARE(Form2->Color(), QColor(Qt::black));
        QCOMPARE(Form2->windowTitle(), QStringLiteral("GRATTIS, DU VANN !"));
        QCOMPARE(Form2->ClientSize(), QSize(792, 573));
        QCOMPARE(Form2->Client()->font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(Form2->Client()->font().pixelSize(), 11);

        showForm2();
        // The 32-bit format guarantees that a scan line can be read as an array of QRgb, as the
        // loop below does.
        const QImage shown = Form2->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // This point lies clear of all the controls, the nearest of which start at x 56 and y 40,
        // so it shows the bare window.
        QCOMPARE(QColor(shown.pixel(4, 4)), QColor(Qt::black));
        for (int y = 0; y < shown.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            // A single pure green pixel means the stored colour shows through somewhere, for
            // instance around a control. Rebuilding the value with qRgb() leaves the alpha byte
            // out of the comparison.
            for (int x = 0; x < shown.width(); ++x)
                QVERIFY2(qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) != qRgb(0, 255, 0),
                    qPrintable(QStringLiteral("green at %1,%2").arg(x).arg(y)));
        }
    }

    void textsAreRedOnTheWindowsBlack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("px");
        QTest::newRow("choice") << "Label1" << QStringLiteral("VÄLJ EN GLASS !") << 64;
        QTest::newRow("thanks") << "labeltack" << QStringLiteral("T A C K !!!") << 96;
    }
    void textsAreRedOnTheWindowsBlack()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, px);
        UiFixture fixture;
        fixture.create();
        auto *label = Find<QLabel>(Form2, name);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(label->font().pixelSize(), px);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xFF0000));
        // A QLabel does not paint its palette's window colour by itself, so the black below
        // depends on this flag as well as on the palette.
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));

        const QImage look = label->grab().toImage();
        QCOMPARE(QColor(look.pixel(0, look.height() - 1)), QColor(Qt::black));
        // Smoothed glyph edges blend red into black, so the search asks for one pixel of pure red
        // and stops at the first it finds.
        bool red = false;
        for (int y = 0; y < look.height() && !red; ++y) {
            for (int x = 0; x < look.width() && !red; ++x)
                red = QColor(look.pixel(x, y)) == QColor(0xFF0000);
        }
        QVERIFY(red);
    }

    void textsTakeTheSizeOfTheirText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The stored boxes were made with another font's widths.
        QTest::newRow("design size") << 800 << 600;
        // The design boxes scaled by their edges differ from the texts' sizes.
        QTest::newRow("fitted") << 1280 << 1024;
    }
    // Measures the labels against their font at two screen sizes. The one pixel of tolerance
    // allows for rounding, since the metrics are fractional and widget sizes are whole.
    void textsTakeTheSizeOfTheirText()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        UiFixture fixture(width, height);
        fixture.create();
        for (const char *name : { "Label1", "labeltack" }) {
            auto *label = Find<QLabel>(Form2, name);
            QVERIFY(label->font().pixelSize() >= 64);
            // As wide as its text and as high as a line of it, not the design box scaled.
            const QFontMetricsF metrics(label->font());
            QVERIFY2(std::abs(label->width() - metrics.horizontalAdvance(label->text())) <= 1,
                qPrintable(QString::number(label->width())));
            QVERIFY2(std::abs(label->height() - metrics.height()) <= 1,
                qPrintable(QString::number(label->height())));
        }
    }

    void timersAndPlayersAreReady()
    {
        UiFixture fixture;
        fixture.create();
        for (int n = 1; n <= Count; ++n) {
            QCOMPARE(Form2->Timer(n)->objectName(), QStringLiteral("Timer%1").arg(n));
            // An interval of 0 is the resting state. Choosing sets it to 2000, and the end of the
            // timeline puts it back to 0.
            QCOMPARE(Form2->Timer(n)->Interval(), 0);
            QVERIFY(!Form2->Timer(n)->IsActive());
            QCOMPARE(Form2->TickCount(n), 0);
        }
        // The log covers the whole fixture, so the test finds the window's first sound and
        // compares three entries from there.
        const std::vector<std::string> opened = fixture.sound->Opened();
        const auto first = std::find(opened.begin(), opened.end(), "namvg.wav");
        // If the sound is missing, first equals end and the difference is 0. The test then stops
        // here, before the range of three would run past the end.
        QVERIFY(opened.end() - first >= 3);
        QCOMPARE(std::vector<std::string>(first, first + 3),
            (std::vector<std::string> { "namvg.wav", "smack.wav", "tack.wav" }));
        QCOMPARE(Form2->findChild<TMediaPlayer *>("mp1")->FileName(), std::string("namvg.wav"));
        QCOMPARE(Form2->findChild<TMediaPlayer *>("mp2")->FileName(), std::string("smack.wav"));
        QCOMPARE(Form2->findChild<TMediaPlayer *>("mptack")->FileName(), std::string("tack.wav"));
    }

    void onlyTheSmallIceCreamsTakeTheMouse()
    {
        UiFixture fixture;
        fixture.create();
        QStringList clickable;
        for (const IceCreams::Row &row : IceCreams::Table)
            clickable << row.small;
        // Checks both directions: the small ice creams must take the mouse, and everything else
        // must let it through.
        for (const Row &row : Rows)
            QCOMPARE(!widget(row.name)->testAttribute(Qt::WA_TransparentForMouseEvents),
                clickable.contains(row.name));

        showForm2();
        clickAt(widget("Label1")->geometry().center());
        // An empty spot near the lower left corner, still inside the 573 pixel high client area.
        clickAt({ 10, 540 });
        QCOMPARE(visibleWidgets(), Choice());
        QVERIFY(fixture.sound->Started().empty());

        // The big ice cream lies over the hidden small one in the middle: neither answers.
        choose(1);
        fixture.sound->ClearLog();
        const QStringList eating = visibleWidgets();
        clickAt(widget("glass2liten")->geometry().center());
        // Five pixels in from the big picture's corner, the point 293,69 at the design size, is
        // outside the boxes of all the small ice creams. This click tests the big picture alone.
        clickAt(widget("glassstor1")->geometry().topLeft() + QPoint(5, 5));
        QCOMPARE(visibleWidgets(), eating);
        QVERIFY(fixture.sound->Started().empty());
        QVERIFY(!Form2->Timer(2)->IsActive());
        QVERIFY(!Form2->Timer(3)->IsActive());
    }

    void choosingShowsTheIceCreamBigAndStartsItsTimer_data()
    {
        QTest::addColumn<int>("iceCream");
        for (int n = 1; n <= Count; ++n)
            QTest::addRow("%d", n) << n;
    }
    void choosingShowsTheIceCreamBigAndStartsItsTimer()
    {
        QFETCH(int, iceCream);
        UiFixture fixture;
        fixture.create();
        showForm2();
        choose(iceCream);
        QCOMPARE(visibleWidgets(), names({ "glassstor%1" }, iceCream));
        QCOMPARE(fixture.sound->Started(), std::vector<std::string> { "namvg.wav" });
        for (int n = 1; n <= Count; ++n) {
            // The other timers must stay at rest, because the ice creams have a timer and a tick
            // count each.
            QCOMPARE(Form2->Timer(n)->Interval(), n == iceCream ? 2000 : 0);
            QCOMPARE(Form2->Timer(n)->IsActive(), n == iceCream);
        }
        QCOMPARE(Form2->TickCount(iceCream), 0);
    }

    // firstTickCount is 1 when the same ice cream was eaten before and 0 otherwise. Eating 1 and 2
    // leaves the count of 3 alone, so that row starts at 0.
    void iceCreamIsEatenTickByTick_data()
    {
        QTest::addColumn<QList<int>>("eatenBefore");
        QTest::addColumn<int>("iceCream");
        QTest::addColumn<int>("firstTickCount");
        QTest::newRow("1 at its first choice: first bite after 4 s") << QList<int> {} << 1 << 0;
        QTest::newRow("2 at its first choice: its own bites, then the shared")
            << QList<int> {} << 2 << 0;
        QTest::newRow("3 at its first choice") << QList<int> {} << 3 << 0;
        QTest::newRow("1 again: first bite after 2 s") << QList<int> { 1 } << 1 << 1;
        QTest::newRow("2 a third time") << QList<int> { 2, 2 } << 2 << 1;
        QTest::newRow("3 after 1 and 2 keeps its own count") << QList<int> { 1, 2 } << 3 << 0;
    }
    void iceCreamIsEatenTickByTick()
    {
        QFETCH(QList<int>, eatenBefore);
        QFETCH(int, iceCream);
        QFETCH(int, firstTickCount);
        UiFixture fixture;
        fixture.create();
        for (int n : eatenBefore)
            eatWhole(fixture, n);

        showForm2();
        QCOMPARE(visibleWidgets(), Choice());
        choose(iceCream);
        QCOMPARE(Form2->TickCount(iceCream), firstTickCount);
        // A first choice goes through all 11 rows. A repeated one enters at row 1 and takes 10
        // ticks, so its first tick already bites.
        const int ticks = int(Timeline().size()) - firstTickCount;
        for (int t = 0; t < ticks; ++t) {
            const int k = firstTickCount + t;
            // Checked before the tick, so a window that closes too early is reported with the
            // count at which it happened.
            QVERIFY2(Form2->isVisible(), qPrintable(QStringLiteral("closed before k = %1").arg(k)));
            tick(fixture, iceCream);
            const Step &step = Timeline()[k];
            QCOMPARE(visibleWidgets(), names(step.visible, iceCream));
            QCOMPARE(fixture.sound->Started(), step.started);
        }
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->Timer(iceCream)->Interval(), 0);
        QVERIFY(!Form2->Timer(iceCream)->IsActive());
        // The count rests at 1 after a full run, not at 0. That is what makes the next choice of
        // the same ice cream skip the silent first tick.
        QCOMPARE(Form2->TickCount(iceCream), 1);

        Show(Form2);
        QCOMPARE(visibleWidgets(), Choice());
    }

    void eachIceCreamInTurnIsEatenAfterAWin()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray()); // a game folder always has one
        fixture.create();
        Show(Form1);
        for (int iceCream = 1; iceCream <= Count; ++iceCream) {
            winARound();
            QCOMPARE(visibleWidgets(), Choice());
            // Drops the sounds of the round just won, so the list collected below begins with the
            // one the choice starts.
            fixture.sound->FinishAll();
            fixture.sound->ClearLog();
            choose(iceCream);
            std::vector<std::string> cues = fixture.sound->Started();
            int ticks = 0;
            // The limit of 20 is well above the 11 ticks expected, so a timeline that runs long
            // fails the comparison below instead of being cut off at the right number.
            while (Form2->isVisible() && ticks < 20) {
                tick(fixture, iceCream);
                const std::vector<std::string> started = fixture.sound->Started();
                cues.insert(cues.end(), started.begin(), started.end());
                ++ticks;
            }
            QCOMPARE(ticks, 11);
            // One sound for the choice, six bites and one thanks make eight. The other four of the
            // 11 ticks, rows 0, 7, 9 and 10, are silent.
            std::vector<std::string> expected = { "namvg.wav" };
            expected.insert(expected.end(), 6, "smack.wav");
            expected.push_back("tack.wav");
            QCOMPARE(cues, expected);
        }
        QVERIFY2(
            fixture.reporter->errors.isEmpty(), qPrintable(fixture.reporter->errors.join(' ')));
    }

    void closingWhileEatingRestoresTheChoiceButTheTimelineRunsOn_data()
    {
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("left hidden") << false;
        QTest::newRow("shown again by the next win") << true;
    }
    void closingWhileEatingRestoresTheChoiceButTheTimelineRunsOn()
    {
        QFETCH(bool, shownAgain);
        UiFixture fixture;
        fixture.create();
        showForm2();
        choose(1);
        // Rows 0 to 3 leave three bites on the picture, so the window is closed in the middle of
        // the meal.
        for (int k = 0; k <= 3; ++k)
            tick(fixture, 1);

        Form2->close(); // the close box
        QVERIFY(!Form2->isVisible());
        // The big ice cream and its bites so far are left as they were.
        const QStringList eatenSoFar = { "glassstor1", "m1a", "m1b", "m1c" };
        // Closing brings the title and the small ice creams back without hiding the big one. These
        // names have no %1, so names() merely sorts them and the 1 has no effect.
        QCOMPARE(visibleWidgets(), names(Choice() + eatenSoFar, 1));
        QVERIFY(Form2->Timer(1)->IsActive());
        if (shownAgain)
            Show(Form2);

        // The remaining rows play their sounds whether or not the window is up. Ticks before the
        // last neither open nor close it.
        for (int k = 4; k <= 9; ++k) {
            tick(fixture, 1);
            QCOMPARE(Form2->isVisible(), shownAgain);
            QCOMPARE(fixture.sound->Started(), Timeline()[k].started);
        }
        // The thanks and a small ice cream show together here, because the early close had already
        // brought the choice back.
        QVERIFY(widget("labeltack")->isVisibleTo(Form2));
        QVERIFY(widget("glass1liten")->isVisibleTo(Form2));

        // The tick with count 10 ends the run: it hides the window if it was shown again, clears
        // the leftovers and stops the timer.
        tick(fixture, 1);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(visibleWidgets(), Choice());
        QVERIFY(!Form2->Timer(1)->IsActive());
        QCOMPARE(Form2->TickCount(1), 1);
    }

    void aCloseRequestJustAfterTheRewardWindowWentLeavesTheGamePlaying_data()
    {
        QTest::addColumn<QString>("reward"); ///< how the reward window went, if it did
        QTest::addColumn<int>("goneAt"); ///< ms of the day
        QTest::addColumn<int>("askedAt");
        QTest::addColumn<QString>("through"); ///< "close box" or "Avsluta"
        QTest::addColumn<bool>("ends");
        // Read from the platform, so the two edge rows follow its setting. With 400 ms, a request
        // at 50,399 is ignored and one at 50,400 ends the game.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const int day = 24 * 60 * 60 * 1000;
        const QString box = QStringLiteral("close box");
        QTest::newRow("at once") << box << 50'000 << 50'000 << box << false;
        QTest::newRow("a double click, 120 ms") << box << 50'000 << 50'120 << box << false;
        QTest::newRow("the last ms of the interval")
            << box << 50'000 << 50'000 + interval - 1 << box << false;
        QTest::newRow("after the interval") << box << 50'000 << 50'000 + interval << box << true;
        QTest::newRow("a minute later") << box << 50'000 << 110'000 << box << true;
        // The clock counts milliseconds of the day and starts again at 0. From 50 ms before
        // midnight to 70 ms after it is 120 ms, although the plain difference is negative.
        QTest::newRow("across midnight") << box << day - 50 << 70 << box << false;
        QTest::newRow("its timeline closed it")
            << QStringLiteral("timeline") << 50'000 << 50'120 << box << false;
        QTest::newRow("never shown") << QString() << 50'000 << 50'000 << box << true;
        // Avsluta ends the game even at once; the grace time applies to the close box.
        QTest::newRow("Avsluta at once") << box << 50'000 << 50'000 << "Avsluta" << true;
    }
    void aCloseRequestJustAfterTheRewardWindowWentLeavesTheGamePlaying()
    {
        QFETCH(QString, reward);
        QFETCH(int, goneAt);
        QFETCH(int, askedAt);
        QFETCH(QString, through);
        QFETCH(bool, ends);
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        Show(Form1);
        // The clock must be set before the reward window goes, so that it goes at goneAt. It is
        // moved on to askedAt afterwards.
        fixture.setClock(goneAt);
        if (!reward.isEmpty()) {
            showForm2();
            if (reward == QLatin1String("timeline")) {
                choose(3);
                for (int t = 0; t < 11 && Form2->isVisible(); ++t)
                    tick(fixture, 3);
            } else {
                Form2->close();
            }
            QVERIFY(!Form2->isVisible());
        }
        fixture.setClock(askedAt);
        if (through == QLatin1String("Avsluta"))
            Form1->findChild<QAction *>("Avsluta2")->trigger();
        else
            Form1->close(); // what the window manager's close box asks
        // The results file starts empty and gets its record when the game ends, so its content
        // tells whether the request was accepted.
        QCOMPARE(fixture.readResults().isEmpty(), !ends);
        QCOMPARE(Form1->isVisible(), true); // until the loop ends, or for good
        if (!ends) {
            // A deliberate close later ends the game as ever.
            fixture.setClock(askedAt + 1000);
            Form1->close();
            // A summary record has four lines, so four line ends mean that this close wrote one
            // record and the ignored request none.
            QCOMPARE(fixture.readResults().count('\n'), 4);
        }
    }
};

// Widgets need a QApplication, which this main function creates before it runs the slots.
QTEST_MAIN(TstRewardWindow)
#include "tst_rewardwindow.moc"
