// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

const QByteArray TwoRecords
    = "2026-03-09\r\nResultat f\xF6r: LISA\r\nAntal R\xE4tt: 18   Antal Fel: 2\r\n \r\n"
      "2026-03-10\r\nResultat f\xF6r: \xD6STEN\r\nAntal R\xE4tt: 5   Antal Fel: 0\r\n \r\n";

QPushButton *button1()
{
    return Form4->Widget<QPushButton>("Button1");
}
TListBox *listBox1()
{
    return Form4->Widget<TListBox>("ListBox1");
}

void showResults()
{
    Show(Form1);
    Form1->findChild<QAction *>("Avsluta1")->trigger();
    QVERIFY(Form4->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(Form4));
}

} // namespace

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
        QCOMPARE(Form4->Color(), QColor(0x00FF80));
        QVERIFY(Form4->windowFlags().testFlag(Qt::Dialog));
        const QFont font = Form4->Client()->font();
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
        QCOMPARE(Form4->Widget<QWidget>(name)->geometry(), place);
    }

    void labelWrapsOverTwoLinesInsideItsBox()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        auto *label = Form4->Widget<QLabel>("Label1");
        QCOMPARE(label->text(),
            QStringLiteral("Här sparas resultaten så att Du kan titta på dem senare"));
        QCOMPARE(label->font().pixelSize(), 19);
        QVERIFY(label->wordWrap());
        const int line = QFontMetrics(label->font()).lineSpacing();
        const int needed = label->heightForWidth(label->width());
        QVERIFY2(needed > line && needed <= 2 * line, qPrintable(QString::number(needed)));
        QVERIFY(needed <= label->height());
    }

    void listShowsEveryLineOfTheFileAsARow()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        QVERIFY(fixture.reporter->errors.isEmpty());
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
        fixture.writeResults(
            "2026-04-01\r\nResultat f\xF6r: NY\r\nAntal R\xE4tt: 1   Antal Fel: 1\r\n \r\n");
        showResults();
        QCOMPARE(listBox1()->Count(), 8);
        Form4->Widget<QPushButton>("Button1")->click();
        showResults();
        QCOMPARE(listBox1()->Count(), 8);
        QCOMPARE(listBox1()->Lines().at(1), QStringLiteral("Resultat för: LISA"));
        // The close box is "Tillbaka".
        Form4->close();
        QVERIFY(!Form4->isVisible());
    }

    void missingFileIsReportedBeforeTheMainWindowShowsAndLeavesTheListEmpty()
    {
        UiFixture fixture;
        fixture.create();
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
        QCOMPARE(list->textElideMode(), Qt::ElideNone);
        showResults();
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
            button1()->setFocus();
            QTest::keyClick(button1(), Qt::Key(key));
        }
        QVERIFY(!Form4->isVisible());
    }

    void escapeDoesNotClose()
    {
        UiFixture fixture;
        fixture.writeResults(TwoRecords);
        fixture.create();
        showResults();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(Form4->isVisible());
        // Nor is there a default button for Enter in the list.
        QTest::keyClick(listBox1(), Qt::Key_Return);
        QVERIFY(Form4->isVisible());
    }
};

QTEST_MAIN(TstResultsWindow)
#include "tst_resultswindow.moc"
