// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Strings.h"

#include <QtTest>

using Lines = QList<QByteArray>;

// Checks how TStrings turns bytes into lines and lines back into bytes. Reading takes CR LF, a
// lone CR or a lone LF as a line end, while writing puts CR LF after every line. Qt Test runs a
// function with a matching _data function once per row, and QFETCH picks up the columns by name.
// The tests share no list, so their order does not matter.
class TstResultsLines : public QObject
{
    Q_OBJECT

private slots:
    void bytesSplitIntoLines_data();
    void bytesSplitIntoLines();
    void everyLineIsWrittenWithCrLf_data();
    void everyLineIsWrittenWithCrLf();
    void lineFeedOnlyTextIsKeptWithCrLf();
    void savedFormIsKeptByteForByte();
    void addedLinesFollowTheLoadedOnes_data();
    void addedLinesFollowTheLoadedOnes();
    void lineHoldingLineEndsAddsTheLinesItReadsAs();
    void byteZeroAndLongLinesAreKept();
    void settingTextReplacesTheLines();
};

void TstResultsLines::bytesSplitIntoLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    // An end closes a line rather than parting two: no bytes give no lines, while a lone "\r\n"
    // below gives one empty line.
    QTest::newRow("empty file") << QByteArray() << Lines {};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines { "a", "b" };
    QTest::newRow("LF") << QByteArray("a\nb\n") << Lines { "a", "b" };
    QTest::newRow("CR") << QByteArray("a\rb\r") << Lines { "a", "b" };
    QTest::newRow("last line without ending") << QByteArray("a\r\nb") << Lines { "a", "b" };
    QTest::newRow("only a line") << QByteArray("a") << Lines { "a" };
    // Only CR followed by LF counts as one end. Here LF ends "a", CR ends an empty line and "b" is
    // left over.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines { "a", "", "b" };
    QTest::newRow("LF CR at the end") << QByteArray("a\n\r") << Lines { "a", "" };
    // The first CR has no LF after it and ends "a"; the second pairs with the LF and ends an empty
    // line.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines { "a", "", "b" };
    QTest::newRow("one empty line") << QByteArray("\r\n") << Lines { "" };
    QTest::newRow("lone LF") << QByteArray("\n") << Lines { "" };
    QTest::newRow("mixed endings") << QByteArray("a\nb\r\nc\rd") << Lines { "a", "b", "c", "d" };
    QTest::newRow("record with space line") << QByteArray("3/9/01\r\nResultat f\xF6r: \r\n \r\n")
                                            << Lines { "3/9/01", "Resultat f\xF6r: ", " " };
    // The length 6 is needed because QByteArray would otherwise stop at the first zero byte. The
    // last line is one zero byte, not an empty line.
    QTest::newRow("byte 0") << QByteArray("a\0b\r\n\0", 6)
                            << Lines { QByteArray("a\0b", 3), QByteArray(1, '\0') };
    QTest::newRow("control bytes") << QByteArray("\t\v\f\x0E\r\n") << Lines { "\t\v\f\x0E" };
}

void TstResultsLines::bytesSplitIntoLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    // The static split and a loaded list must agree on the same expected lines.
    QCOMPARE(TStrings::SplitLines(bytes), lines);
    TStrings list;
    list.SetText(bytes);
    // A failed QCOMPARE returns, so the loop below never indexes past the end.
    QCOMPARE(list.Count(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(list[i], lines[i]);
}

void TstResultsLines::everyLineIsWrittenWithCrLf_data()
{
    // The columns stand in the opposite order to the reading test, and the values of a row must
    // follow them.
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no lines") << Lines {} << QByteArray();
    QTest::newRow("one empty line") << Lines { "" } << QByteArray("\r\n");
    QTest::newRow("two lines") << Lines { "a", " " } << QByteArray("a\r\n \r\n");
}

void TstResultsLines::everyLineIsWrittenWithCrLf()
{
    QFETCH(Lines, lines);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TStrings::JoinLines(lines), bytes);
    TStrings list;
    for (const QByteArray &line : lines)
        list.Add(line);
    QCOMPARE(list.Text(), bytes);
}

void TstResultsLines::lineFeedOnlyTextIsKeptWithCrLf()
{
    TStrings list;
    // The last line gains the end it lacked, and the lone LFs grow to CR LF: 6 bytes become 11.
    list.SetText("a\nb\n\nc");
    QCOMPARE(list.Text(), QByteArray("a\r\nb\r\n\r\nc\r\n"));
}

void TstResultsLines::savedFormIsKeptByteForByte()
{
    const QByteArray saved("one\r\n\r\n three \r\n");
    TStrings list;
    list.SetText(saved);
    QCOMPARE(list.Text(), saved);
    QCOMPARE(list.Lines(), (Lines { "one", "", " three " }));
}

void TstResultsLines::addedLinesFollowTheLoadedOnes_data()
{
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<bool>("countFirst");
    QTest::newRow("saved form") << QByteArray("a\r\nb\r\n") << false;
    // Asking for Count() between loading and adding must not change the result.
    QTest::newRow("saved form, counted first") << QByteArray("a\r\nb\r\n") << true;
    // "b" has no end here, so one must come before "c", or the two would read as "bc".
    QTest::newRow("other endings") << QByteArray("a\nb") << false;
}

void TstResultsLines::addedLinesFollowTheLoadedOnes()
{
    QFETCH(QByteArray, loaded);
    QFETCH(bool, countFirst);
    TStrings list;
    list.SetText(loaded);
    if (countFirst)
        QCOMPARE(list.Count(), 2);
    list.Add("c");
    list.Add("");
    QCOMPARE(list.Count(), 4);
    QCOMPARE(list.Lines(), (Lines { "a", "b", "c", "" }));
    QCOMPARE(list.Text(), QByteArray("a\r\nb\r\nc\r\n\r\n"));
}

void TstResultsLines::lineHoldingLineEndsAddsTheLinesItReadsAs()
{
    TStrings list;
    list.Add("a\rb\n");
    // A lone end adds one empty line, not two, which makes three lines with "a" and "b".
    list.Add("\n");
    QCOMPARE(list.Lines(), (Lines { "a", "b", "" }));
    QCOMPARE(list.Text(), QByteArray("a\r\nb\r\n\r\n"));
}

void TstResultsLines::byteZeroAndLongLinesAreKept()
{
    QByteArray longLine;
    for (int i = 0; i < 5000; ++i) {
        const char c = char(i % 256);
        // CR and LF are swapped for 'x' so that the 5000 bytes stay one line; the other byte
        // values, zero among them, go in unchanged.
        longLine.append(c == '\r' || c == '\n' ? 'x' : c);
    }
    QVERIFY(longLine.contains('\0'));
    const QByteArray bytes = "first\n" + longLine + "\r\nlast";
    QCOMPARE(TStrings::SplitLines(bytes), (Lines { "first", longLine, "last" }));
    QCOMPARE(
        TStrings::JoinLines(TStrings::SplitLines(bytes)), "first\r\n" + longLine + "\r\nlast\r\n");
}

void TstResultsLines::settingTextReplacesTheLines()
{
    TStrings list;
    list.Add("old");
    list.SetText("new\r\n");
    QCOMPARE(list.Lines(), Lines { "new" });
    // Clearing must leave neither lines nor bytes, the same state as loading an empty file.
    list.Clear();
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Text(), QByteArray());
}

// TStrings needs no window system here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstResultsLines)
#include "tst_resultslines.moc"
