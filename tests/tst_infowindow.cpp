// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"

#include <QAction>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Checks the information window, Form3: its look, its texts, and how it is opened, operated with
// keys and mouse, and closed. init() builds fresh forms for every test function and data row, and
// the lookup helpers search Form3 by object name at each call, so no widget pointer outlives its
// form. Tests of fixed properties read the window while it is still hidden. Those that depend on
// focus, row positions or scroll bars call showInformation() first, which goes through the main
// window's menu action as a user would.
QPushButton *button1()
{
    return Find<QPushButton>(Form3, "Button1");
}
TListBox *listBox1()
{
    return Find<TListBox>(Form3, "ListBox1");
}
QPlainTextEdit *memo2()
{
    return Find<QPlainTextEdit>(Form3, "Memo2");
}

// Focus is part of what callers test, so this waits until the window is active:
// QApplication::focusWidget() is null while no window of the program is. A failed check returns
// from this helper alone, not from the test that called it.
void showInformation()
{
    Show(Form1);
    Form1->findChild<QAction *>("Information1")->trigger();
    QVERIFY(Form3->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(Form3));
}

} // namespace

class TstInfoWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and once per data row. The empty results are
    // written before create(), so the forms start with them in place.
    void init()
    {
        m_fixture = std::make_unique<UiFixture>(1024, 768);
        m_fixture->writeResults(QByteArray());
        m_fixture->create();
    }
    // The fixture goes before the next init() makes another, so two sets of forms never exist
    // together.
    void cleanup() { m_fixture.reset(); }

    void windowHasItsDialogFrameCaptionAndColour()
    {
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Information"));
        QCOMPARE(Form3->ClientSize(), QSize(427, 282));
        // The number is read as red, green, blue: 0x00FFFF has no red and full green and blue,
        // which is cyan.
        QCOMPARE(Form3->Color(), QColor(0x00FFFF));
        QVERIFY(Form3->windowFlags().testFlag(Qt::Dialog));
        QVERIFY(!Form3->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!Form3->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        const QFont font = Form3->Client()->font();
        // QFontInfo tells which family is really used after font matching, where QFont::family()
        // would only repeat the one asked for.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pixelSize(), 11);
    }

    // Each place is x, y, width and height within the parent widget. The list, for example, starts
    // at y 24 and is 161 high, so it ends at 185, 23 px above the memo at 208.
    void widgetsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Button1") << "Button1" << QRect(272, 224, 131, 33);
        QTest::newRow("ListBox1") << "ListBox1" << QRect(24, 24, 377, 161);
        QTest::newRow("Memo2") << "Memo2" << QRect(24, 208, 225, 57);
    }
    void widgetsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QCOMPARE(Find<QWidget>(Form3, name)->geometry(), place);
    }

    // Rows are compared exactly, so trailing spaces count, and a row holding one space differs
    // from an empty row.
    void listHoldsTheTextRowByRow()
    {
        const QString rule(87, QLatin1Char('-'));
        const QStringList rows = {
            "VOVEDAD är ett spel för barn som ",
            "börjar intressera sig för att räkna, vid ca 4-8 års ålder.",
            "",
            " ",
            " ",
            " ",
            "",
            "",
            "Jag har gjort några fler barnspel och lite andra program ",
            "som Du kan hitta på denna adress:",
            "",
            "www.example.org/vovedad",
            "",
            "Har Du frågor eller synpunkter får Du gärna skicka ett ",
            "e-mail till mig:",
            "",
            "spel@example.org",
            "",
            rule,
            "",
            "",
            "",
            "DISCLAIMER",
            "",
            "This product is supplied as is.  The author disclaims all",
            "warranties, expressed or implied, including, without ",
            "limitation, the warranties of merchantability and of ",
            "fitness for any purpose. The author assumes no liability ",
            "for damages, direct or consequential, which may result ",
            "from the use of this product.",
            "",
            rule,
        };
        QCOMPARE(listBox1()->Lines(), rows);
        QCOMPARE(listBox1()->Count(), 32);
    }

    void listLooksLikeAPlainSunkenListThatScrollsOnlyDown()
    {
        TListBox *list = listBox1();
        QCOMPARE(QFontInfo(list->font()).family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(list->font().pixelSize(), 13);
        // The longest row ends inside the list, its scroll bar and frame.
        const QFontMetrics metrics(list->font());
        // The width left for text. With a 2 px frame and a 16 px scroll bar, for example, 377 - 4
        // - 16 leaves 357, and a row must then be narrower than 353.
        const int room = list->width() - 2 * list->frameWidth()
            - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (const QString &row : list->Lines()) {
            // The rows of dashes are exempt from the fit. With no horizontal scroll bar and no
            // eliding, a row that is too long is simply cut at the edge.
            if (!row.startsWith(QLatin1Char('-')))
                QVERIFY2(metrics.horizontalAdvance(row) < room - 4, qPrintable(row));
        }
        QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(list->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(list->frameShadow(), QFrame::Sunken);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->textElideMode(), Qt::ElideNone);
        QVERIFY(!list->wordWrap());
        // From here on the checks need a laid-out list: row rectangles and scroll bar visibility
        // mean little until the window is shown.
        showInformation();
        QCOMPARE(list->visualRect(list->Row(0)).height(), 16);
        // Row 1 starts exactly one row height below row 0, so there is no spacing between rows.
        QCOMPARE(list->visualRect(list->Row(1)).top(), list->visualRect(list->Row(0)).top() + 16);
        // 32 rows of 16 px do not fit into 161 px.
        QVERIFY(list->verticalScrollBar()->isVisible());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void memoShowsNoticeAndAddressesInItsDisabledLook()
    {
        QPlainTextEdit *memo = memo2();
        // toPlainText() separates its lines with a line feed, so splitting there gives one string
        // per line of the memo.
        QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')),
            QStringList({ "© 2026 Vovedad-gruppen", "e-mail: spel@example.org",
                "www.example.org/vovedad" }));
        QVERIFY(!memo->isEnabled());
        // The Disabled group is asked for by name, because a widget's palette keeps separate
        // colours for each state: yellow paper and grey letters here.
        QCOMPARE(memo->palette().color(QPalette::Disabled, QPalette::Base), QColor(0xFFFF00));
        QCOMPARE(memo->palette().color(QPalette::Disabled, QPalette::Text), QColor(0x808080));
        QCOMPARE(memo->font().pixelSize(), 13);
        showInformation();
        QVERIFY(!memo->hasFocus());
    }

    // Qt has two codes for the key: Key_Enter is the one on the keypad, Key_Return the one on the
    // main block. Both are tried.
    void buttonHasTheFocusFirstAndClosesOnEnterOrSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void buttonHasTheFocusFirstAndClosesOnEnterOrSpace()
    {
        QFETCH(int, key);
        showInformation();
        // The key goes to whatever has the focus, so this first proves that the button got it on
        // opening, without a click or a Tab.
        QCOMPARE(QApplication::focusWidget(), button1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!Form3->isVisible());
    }

    // Escape goes to the focused button and must leave the window open, unlike the usual behaviour
    // of a dialog.
    void escapeDoesNotClose()
    {
        showInformation();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(Form3->isVisible());
    }

    // Return closes the window from the button but not from the list, so the button must not act
    // as a default button for the whole window.
    void enterInTheListClosesNothing()
    {
        showInformation();
        listBox1()->setFocus();
        QTest::keyClick(listBox1(), Qt::Key_Return);
        QVERIFY(Form3->isVisible());
    }

    // The cycle has two stops: button, list, button again. The memo is disabled, so it can't take
    // the focus.
    void tabMovesBetweenButtonAndListOnly()
    {
        showInformation();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), listBox1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button1());
    }

    // Closing hides the information window alone; the main window behind it stays.
    void clickingTheButtonClosesTheWindow()
    {
        showInformation();
        QTest::mouseClick(button1(), Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
    }

private:
    std::unique_ptr<UiFixture> m_fixture;
};

QTEST_MAIN(TstInfoWindow)
#include "tst_infowindow.moc"
