// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <ctime>

namespace {

// Two records of four lines, the fourth a single space, so the list shows 8 rows. The bytes are
// Windows-1252: F6 is ö, E4 is ä and D6 is Ö.
const QByteArray TwoRecords
    = "2026-03-09\r\nResultat f\xF6r: LISA\r\nAntal R\xE4tt: 18   Antal Fel: 2\r\n \r\n"
      "2026-03-10\r\nResultat f\xF6r: \xD6STEN\r\nAntal R\xE4tt: 5   Antal Fel: 0\r\n \r\n";

// Asks for the button anew on each call instead of keeping a pointer, as the tests create their
// own forms.
QPushButton *button1()
{
    return Find<QPushButton>(Form4, "Button1");
}
TListBox *listBox1()
{
    return Find<TListBox>(Form4, "ListBox1");
}

// Opens the results window the way a user does, through the main window's action, and can be
// called again after the window was closed.
void showResults()
{
    Show(Form1);
    Form1->findChild<QAction *>("Avsluta1")->trigger();
    QVERIFY(Form4->isVisible());
    // Keyboard focus belongs to the active window, so the tests that read focusWidget() or send
    // keys to it rely on this wait.
    QVERIFY(QTest::qWaitForWindowActive(Form4));
}

// The sanitizers slow every step: what a test would time there is the sanitizer, not the list.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Timed = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature, GCC through the macro above. The check is
// nested because a compiler without __has_feature could not parse the call.
constexpr bool Timed = false;
#else
constexpr bool Timed = true;
#endif
#else
constexpr bool Timed = true;
#endif

/// The processor time this process has spent, in ms: the work of the list itself, which a
/// loaded machine does not stretch as it stretches the wall clock.
qint64 CpuMs()
{
    timespec spent {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    // Widened before the multiplication, and the nanoseconds are cut to whole ms: 2 s and
    // 345,678,901 ns give 2345.
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}

/// A results file no game writes: one line of 200 MB without a line end, the first 40
/// characters readable, the rest all sorts of bytes but line ends.
QByteArray OneLongLine()
{
    QByteArray block;
    // The 224 values from 0x20 to 0xFF leave out CR and LF, which both lie below 0x20.
    for (int b = 0x20; b < 0x100; ++b)
        block.append(char(b));
    const qsizetype size = 200 * 1024 * 1024;
    // The division rounds down, so one more block is added and the surplus cut off: 209,715,200 /
    // 224 gives 936,228, and 936,229 blocks are 96 bytes too long.
    QByteArray line = block.repeated(size / block.size() + 1);
    line.truncate(size);
    const QByteArray start = "Resultat f\xF6r: EN MYCKET L\xC5NG RAD SOM ";
    // Overwrites as many bytes as it puts in, so the size stays the same.
    line.replace(0, start.size(), start);
    return line;
}

/// The file of a million games, the last a long line of a hand's editing.
QByteArray MillionRecords()
{
    const QByteArray record
        = "2026-03-09\r\nResultat f\xF6r: LISA\r\nAntal R\xE4tt: 18   Antal Fel: 2\r\n \r\n";
    // The same 66-byte record of four lines over and over, which makes 4,000,000 rows. It ends in
    // CR LF, so a record added later needs no line end before it.
    return record.repeated(1000000);
}

} // namespace

// Drives the results window, Form4, through its real start-up, with UiFixture supplying the
// results file and collecting the reported errors. The list is filled while the forms are created,
// so a test that wants a file must call writeResults() before create(). Tests of focus, keys,
// painting or visible scroll bars then call showResults(), which opens the window from Form1. The
// huge-file test goes on to close and destroy the forms and compares the file left behind with the
// old one.
class TstResultsWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowHasItsDialogFrameCaptionAndColour()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Tidigare resultat"));
        QCOMPARE(Form4->ClientSize(), QSize(292, 314));
        // The number reads as red, green, blue: 0, 255, 128.
        QCOMPARE(Form4->Color(), QColor(0x00FF80));
        QVERIFY(Form4->windowFlags().testFlag(Qt::Dialog));
        const QFont font = Form4->Client()->font();
        // QFontInfo names the font really in use, so a silent substitute for a missing family
        // fails here, which QFont::family() would not show.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(font.pixelSize(), 16);
    }

    void widgetsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Label1") << "Label1" << QRect(24, 16, 249, 49);
        QTest::newRow("ListBox1") << "ListBox1" << QRect(24, 72, 241, 177);
        QTest::newRow("Button1") << "Button1" << QRect(152, 264, 99, 33);
    }
    void widgetsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        // The geometry is relative to the parent widget, so the place of the window on the screen
        // does not matter.
        QCOMPARE(Find<QWidget>(Form4, name)->geometry(), place);
    }

    void labelWrapsOverTwoLinesInsideItsBox()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        auto *label = Find<QLabel>(Form4, "Label1");
        QCOMPARE(label->text(),
            QStringLiteral("Här sparas resultaten så att Du kan titta på dem senare"));
        QCOMPARE(label->font().pixelSize(), 19);
        QVERIFY(label->wordWrap());
        const int line = QFontMetrics(label->font()).lineSpacing();
        const int needed = label->heightForWidth(label->width());
        // More than one line's height but no more than two means that the text wraps exactly once.
        // The next check makes sure those two lines fit the label's box.
        QVERIFY2(needed > line && needed <= 2 * line, qPrintable(QString::number(needed)));
        QVERIFY(needed <= label->height());
    }

    void listShowsEveryLineOfTheFileAsARow()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        QVERIFY(fixture.reporter->errors.isEmpty());
        // The Windows-1252 bytes must arrive as Unicode text, and the lines of a single space must
        // stay rows of their own.
        QCOMPARE(listBox1()->Lines(),
            QStringList({ "2026-03-09", "Resultat för: LISA", "Antal Rätt: 18   Antal Fel: 2", " ",
                "2026-03-10", "Resultat för: ÖSTEN", "Antal Rätt: 5   Antal Fel: 0", " " }));
    }

    void linesEndAtCarriageReturnLineFeedOrBoth_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("line feeds only") << QByteArray("a\nb\n") << QStringList({ "a", "b" });
        QTest::newRow("carriage returns only") << QByteArray("a\rb\r") << QStringList({ "a", "b" });
        QTest::newRow("line feed then carriage return")
            << QByteArray("a\n\rb") << QStringList({ "a", "", "b" });
        QTest::newRow("no ending on the last line")
            << QByteArray("a\r\nb") << QStringList({ "a", "b" });
        QTest::newRow("capitals from Windows-1252")
            << QByteArray("\xC5\xC4\xD6 \xE5\xE4\xF6\r\n") << QStringList({ "ÅÄÖ åäö" });
    }
    void linesEndAtCarriageReturnLineFeedOrBoth()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        UiFixture fixture;
        fixture.writeResults(file);
        fixture.create();
        QCOMPARE(listBox1()->Lines(), rows);
    }

    void listIsLoadedOnceAtStartUp()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        // Replaces the file after the list was loaded. It holds only four lines, so a list that
        // read it again would show 4 rows instead of 8.
        fixture.writeResults(
            "2026-04-01\r\nResultat f\xF6r: NY\r\nAntal R\xE4tt: 1   Antal Fel: 1\r\n \r\n");
        showResults();
        QCOMPARE(listBox1()->Count(), 8);
        // Closes and opens the window once more, as a reload could also happen on a later showing.
        Find<QPushButton>(Form4, "Button1")->click();
        showResults();
        QCOMPARE(listBox1()->Count(), 8);
        // The name tells the old content from the new one, which has NY in this row.
        QCOMPARE(listBox1()->Lines().at(1), QStringLiteral("Resultat för: LISA"));
        // The close box is "Tillbaka".
        Form4->close();
        QVERIFY(!Form4->isVisible());
    }

    void missingFileIsReportedBeforeTheMainWindowShowsAndLeavesTheListEmpty()
    {
        UiFixture fixture;
        fixture.create();
        // No file was written, so opening it fails; the comparison also requires that this is the
        // only error.
        QCOMPARE(fixture.reporter->errors, QStringList { "Cannot open file Res.zub." });
        QVERIFY(!Form1->isVisible());
        QCOMPARE(listBox1()->Count(), 0);
        // Start-up went on: the windows after the failing handler's exist and work.
        showResults();
        QCOMPARE(listBox1()->Count(), 0);
    }

    void listLooksLikeAPlainSunkenListThatScrollsOnlyDown_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("scrollBar");
        // Rows are 16 pixels high: 8 rows take 128 pixels and fit the list's height of 177, while
        // the 12 rows of three records take 192 and do not.
        QTest::newRow("two records fit") << 2 << false;
        QTest::newRow("three records do not") << 3 << true;
    }
    void listLooksLikeAPlainSunkenListThatScrollsOnlyDown()
    {
        QFETCH(int, records);
        QFETCH(bool, scrollBar);
        UiFixture fixture;
        QByteArray file;
        for (int k = 0; k < records; ++k)
            file += "2026-03-09\r\nResultat f\xF6r: ANNA-KARIN LUNDQVIST\r\nAntal R\xE4tt: 123   "
                    "Antal Fel: 45\r\n \r\n";
        fixture.writeResults(file);
        fixture.create();
        TListBox *list = listBox1();
        QCOMPARE(QFontInfo(list->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(list->font().pixelSize(), 13);
        QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(list->frameShadow(), QFrame::Sunken);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Without eliding, a text too wide for the list is cut at the edge instead of ending in
        // dots.
        QCOMPARE(list->textElideMode(), Qt::ElideNone);
        showResults();
        // Row height and scroll bars are read only after showing, when the list has been laid out
        // at its real size.
        QCOMPARE(list->visualRect(list->Row(0)).height(), 16);
        QCOMPARE(list->verticalScrollBar()->isVisible(), scrollBar);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void listHasTheFocusFirstAndTabLeadsToTheButton()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        showResults();
        QCOMPARE(QApplication::focusWidget(), listBox1());
        // The key goes to whichever widget has the focus, so this follows the real tab order from
        // the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button1());
    }

    void buttonClosesOnClickEnterOrSpace_data()
    {
        QTest::addColumn<int>("key"); ///< 0: a mouse click
        QTest::newRow("click") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void buttonClosesOnClickEnterOrSpace()
    {
        QFETCH(int, key);
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        showResults();
        if (key == 0) {
            QTest::mouseClick(button1(), Qt::LeftButton);
        } else {
            // The list has the focus when the window opens, so the button must be given it before
            // a key can stand for a user's key press.
            button1()->setFocus();
            QTest::keyClick(button1(), Qt::Key(key));
        }
        QVERIFY(!Form4->isVisible());
    }

    void hugeFilesOpenTheListAtOnceAndAreSavedAsTheyWere_data()
    {
        QTest::addColumn<bool>("longLine");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstRow");
        // Only the start of the row is given, as the whole line is far too long to write out here.
        QTest::newRow("one line of 200 MB")
            << true << 1 << "Resultat f\u00F6r: EN MYCKET L\u00C5NG";
        QTest::newRow("1,000,000 records") << false << 4000000 << "2026-03-09";
    }
    void hugeFilesOpenTheListAtOnceAndAreSavedAsTheyWere()
    {
        QFETCH(bool, longLine);
        QFETCH(int, rows);
        QFETCH(QString, firstRow);
        const auto oldFile = [longLine] { return longLine ? OneLongLine() : MillionRecords(); };
        UiFixture fixture;
        fixture.writeResults(oldFile()); // made again to compare, rather than held meanwhile
        fixture.create();
        QCOMPARE(fixture.reporter->errors, QStringList());

        // The window's own work is timed, in processor time: on a busy machine the wall clock
        // also counts the time the other programs had.
        QElapsedTimer opening;
        opening.start();
        const qint64 cpuBefore = CpuMs();
        showResults();
        // repaint() draws at once, where update() would only queue the work and leave it outside
        // the measured time.
        listBox1()->viewport()->repaint();
        // Taken before the checks, so that their own work does not count.
        const qint64 ms = CpuMs() - cpuBefore;
        QCOMPARE(listBox1()->Count(), rows);
        // The failure message is cut to 60 characters because the row may hold a very long text.
        QVERIFY2(listBox1()->Row(0).data().toString().startsWith(firstRow),
            qPrintable(listBox1()->Row(0).data().toString().left(60)));
        if (Timed)
            QVERIFY2(ms < 1000,
                qPrintable(QStringLiteral("opened in %1 ms of processor time (%2 ms on the clock)")
                               .arg(ms)
                               .arg(opening.elapsed())));
        // Scrolled to the end and back, every row drawn on the way is drawn as quickly.
        listBox1()->scrollToBottom();
        listBox1()->viewport()->repaint();
        // Still measured from cpuBefore, so the 2000 ms cover the opening, the checks in between
        // and the scrolling together.
        if (Timed)
            QVERIFY2(CpuMs() - cpuBefore < 2000,
                qPrintable(
                    QStringLiteral("scrolled in %1 ms of processor time (%2 ms on the clock)")
                        .arg(CpuMs() - cpuBefore)
                        .arg(opening.elapsed())));
        Close(Form4);

        Close(Form1);
        QCOMPARE(fixture.reporter->errors, QStringList());
        // The forms are gone before the file is read back, so what is compared is what a finished
        // run leaves on disk.
        DestroyForms();
        const QByteArray saved = fixture.readResults();
        const QByteArray old = oldFile();
        // The old bytes as they were, a line end where the last line had none, then the record.
        const qsizetype kept = old.size() + (longLine ? 2 : 0);
        // The size comes first because first() below needs at least old.size() bytes. Comparing a
        // bool with true keeps hundreds of megabytes out of the failure message.
        QCOMPARE(saved.size() > kept, true);
        QCOMPARE(QByteArrayView(saved).first(old.size()) == QByteArrayView(old), true);
        if (longLine)
            QCOMPARE(saved.mid(old.size(), 2), QByteArray("\r\n"));
        // Splitting at LF leaves an empty fifth part after the last end, and the CR stays on the
        // four lines before it, hence " \r" below.
        const QList<QByteArray> record = saved.mid(kept).split('\n');
        QCOMPARE(record.size(), 5); // four lines, each ended
        // What follows the prefix is left open; index 1 is in range because the size was checked
        // just before.
        QVERIFY(record.at(1).startsWith("Resultat f\xF6r: "));
        QCOMPARE(record.at(3), QByteArray(" \r"));
    }

    void aRowIsMeasuredAndDrawnOnlyAsFarAsItShows()
    {
        // Lines given whole, as the hidden list of the main window takes them: the row still
        // lays out only what fits, and shows the line's start as a short line does.
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        showResults();
        const QString start = QStringLiteral("Resultat f\u00F6r: LISA");
        // Both rows begin with the same text, but the first runs on for 20 million wide letters.
        // Measuring all of them would show in the time below.
        SetLines(listBox1(), { start + QString(20'000'000, u'W'), start });
        QElapsedTimer drawing;
        drawing.start();
        const qint64 cpuBefore = CpuMs();
        // Forces the layout now, so that measuring the rows is timed along with drawing them.
        listBox1()->doItemsLayout();
        const QImage drawn = listBox1()->viewport()->grab().toImage();
        const qint64 ms = CpuMs() - cpuBefore;
        if (Timed)
            QVERIFY2(ms < 1000,
                qPrintable(QStringLiteral("drawn in %1 ms of processor time (%2 ms on the clock)")
                               .arg(ms)
                               .arg(drawing.elapsed())));
        const QRect first = listBox1()->visualRect(listBox1()->Row(0));
        const QRect second = listBox1()->visualRect(listBox1()->Row(1));
        // bottom() is the last pixel row inside the rectangle: a row 16 high at 0 has its bottom
        // at 15 and the next row starts at 16. The rows must have a height and not overlap, or the
        // pictures compared below would mix.
        QVERIFY(first.height() > 0 && second.top() >= first.bottom());
        // The comparison stops where the short text ends, since the long row goes on with letters
        // there.
        const int textWidth = listBox1()->fontMetrics().horizontalAdvance(start);
        // The two rows look alike up to the end of the short one's text.
        QCOMPARE(drawn.copy(first.x(), first.y(), textWidth, first.height()),
            drawn.copy(second.x(), second.y(), textWidth, second.height()));
    }

    void escapeDoesNotClose()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        showResults();
        // A plain QDialog closes on Escape; this window must stay open although the key reaches
        // its focused widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(Form4->isVisible());
        // Nor is there a default button for Enter in the list.
        QTest::keyClick(listBox1(), Qt::Key_Return);
        QVERIFY(Form4->isVisible());
    }
};

// Widgets need a full QApplication, which this main creates before running the tests.
QTEST_MAIN(TstResultsWindow)
#include "tst_resultswindow.moc"
