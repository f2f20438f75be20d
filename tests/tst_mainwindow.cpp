// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

namespace {

// Plays the main window, Form1, as a child would and checks what it shows: layout, typing rules,
// focus, checking of answers, the column of slots, and the handover to Form2 after a win. Each
// test creates its own fixture and forms. The helpers below work through the visible widgets: they
// read the two terms from their fields, type an answer and click the buttons, so the handlers run
// as in real use. Clicks on disabled buttons do nothing, and several helpers and tests count on
// that. The win timer is ticked by hand, which spares the tests the real seconds.
TEdit *edit(const char *name)
{
    return Find<TEdit>(Form1, name);
}
TShape *shape(const QString &name)
{
    return Find<TShape>(Form1, name);
}
QPushButton *button(const char *name)
{
    return Find<QPushButton>(Form1, name);
}

// Types text as a keyboard would, including letters QTest has no key for.
void typeText(QWidget *widget, const QString &text)
{
    // The events carry the character as text with key code 0, and the line edit takes its input
    // from the text. sendEvent() delivers at once, so the field is up to date on return.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Dots are named by group and number, so ('a', 10) looks at a1 to a10. isVisibleTo() tells whether
// a dot would show if the form did, so the count is right before the form is shown as well.
int visibleDots(QChar group, int count)
{
    int visible = 0;
    for (int k = 1; k <= count; ++k)
        visible += shape(QStringLiteral("%1%2").arg(group).arg(k))->isVisibleTo(Form1) ? 1 : 0;
    return visible;
}

// The field holds two characters, so the old answer is cleared first; otherwise new digits would
// be cut off. While the check button is disabled the text still changes, but nothing is checked.
void answer(const QString &text)
{
    TEdit *e3 = edit("e3");
    e3->clear();
    QTest::keyClicks(e3, text);
    QTest::mouseClick(button("knappkolla"), Qt::LeftButton);
}

// Read from the fields on screen, not from the exercise, so an answer is right by what the child
// sees: 3 and 4 give 7.
int shownSum()
{
    return edit("e1")->text().toInt() + edit("e2")->text().toInt();
}

void answerRight()
{
    answer(QString::number(shownSum()));
}

// One more than the sum is never right and still fits the field: even 10 and 10, which would use
// all twenty sum dots, give 21.
void answerWrong()
{
    answer(QString::number(shownSum() + 1));
}

// Has no effect on a fresh form, where the button stays disabled until the first check.
void nextProblem()
{
    QTest::mouseClick(button("knappnytt"), Qt::LeftButton);
}

// Asking for a problem comes first, so calls can follow one another: a right answer leaves the
// check button disabled until there is a new problem. On a fresh form the first click does
// nothing, and the problem already shown is answered.
void answerRightTimes(int count)
{
    for (int i = 0; i < count; ++i) {
        nextProblem();
        answerRight();
    }
}

// Counts every slot of the column, so a caller comparing with i also learns that no slot beyond
// the expected number is red.
int redSlots()
{
    int red = 0;
    for (int k = 1; k <= TExercise::WinTarget; ++k)
        red += shape(QStringLiteral("Shape%1").arg(k))->Fill() == QColor(0xFF0000) ? 1 : 0;
    return red;
}

} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Places are relative to each widget's parent, which is why widgets inside a group box have
    // small coordinates. Find() also fails the lookup by name if a widget is renamed in the
    // layout.
    void widgetsStandWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("oval picture") << "bildbakgrund" << QRect(96, 144, 690, 250);
        QTest::newRow("logo") << "bildlogo" << QRect(550, 8, 233, 105);
        QTest::newRow("first dot") << "a1" << QRect(168, 224, 25, 25);
        QTest::newRow("last sum dot") << "c20" << QRect(608, 344, 25, 25);
        QTest::newRow("name group") << "gruppnamn" << QRect(96, 24, 441, 65);
        QTest::newRow("name field") << "mittnamn" << QRect(216, 22, 217, 30);
        QTest::newRow("column above client") << "Gruppresultat" << QRect(8, -8, 73, 529);
        // The slots stand at even steps: from 80 for Shape18 to 471 for Shape1 is 391 px, or 17
        // steps of 23 px, each a 20 px slot and a 3 px gap.
        QTest::newRow("lowest slot") << "Shape1" << QRect(24, 471, 20, 20);
        QTest::newRow("highest slot") << "Shape18" << QRect(24, 80, 20, 20);
        // At 75 px it is 2 px wider than the 73 px column box.
        QTest::newRow("reset wider than its box") << "knappnollstall" << QRect(0, 496, 75, 25);
        QTest::newRow("answer") << "e3" << QRect(624, 400, 65, 61);
        QTest::newRow("check") << "knappkolla" << QRect(728, 416, 33, 33);
        QTest::newRow("new-problem group") << "gruppnytt" << QRect(336, 472, 153, 65);
        QTest::newRow("new-problem button on the frame line")
            << "knappnytt" << QRect(38, 8, 83, 41);
        QTest::newRow("plus") << "plus" << QRect(264, 392, 81, 61);
        QTest::newRow("equals") << "likamed" << QRect(488, 392, 89, 61);
    }
    void widgetsStandWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        UiFixture fixture;
        fixture.create();
        QCOMPARE(Find<QWidget>(Form1, name)->geometry(), place);
    }

    void windowLooksAsDesigned()
    {
        UiFixture fixture;
        fixture.create();
        QCOMPARE(Form1->windowTitle(), QStringLiteral("VOVEDAD +"));
        QCOMPARE(Form1->ClientSize(), QSize(792, 554));
        QCOMPARE(Form1->Color(), QColor(0xFFFF00));
        QCOMPARE(shape("a7")->Fill(), QColor(0x804000));
        QCOMPARE(shape("a7")->Pen(), QColor(0x00FF80));
        QCOMPARE(shape("c11")->Fill(), QColor(0x8080FF));
        QCOMPARE(Find<TGroupBox>(Form1, "Gruppresultat")->Color(), QColor(0x0000FF));
        QCOMPARE(Find<QLabel>(Form1, "Label5")->text(), QStringLiteral("VAD HETER DU ?"));
        QCOMPARE(button("knappnollstall")->text(), QStringLiteral("0 - STÄLL"));
        QCOMPARE(button("knappnytt")->text(), QStringLiteral("NYTT"));
        QVERIFY(button("knappnytt")->font().bold());
        QCOMPARE(edit("e3")->font().pixelSize(), 48);
        QCOMPARE(edit("plus")->text(), QStringLiteral("+"));
        // At the start the unlit lamp shows and the lit one is hidden. The form itself isn't shown
        // here, so isVisible() would be false for both.
        QVERIFY(Find<QWidget>(Form1, "lampaslackt")->isVisibleTo(Form1));
        QVERIFY(!Find<QWidget>(Form1, "lampatand")->isVisibleTo(Form1));
        QVERIFY(!Find<QWidget>(Form1, "ResLabel")->isVisibleTo(Form1));
        QCOMPARE(Find<TBitBtn>(Form1, "knappkolla")->Glyph().size(), QSize(36, 18));

        const QStringList menu = { "Information", "Visa tidigare resultat", "Avsluta" };
        QStringList items;
        // The object names don't match the texts: Avsluta1 is the action that reads "Visa tidigare
        // resultat", and Avsluta2 is the one that reads "Avsluta".
        for (const char *name : { "Information1", "Avsluta1", "Avsluta2" })
            items << Form1->findChild<QAction *>(name)->text();
        QCOMPARE(items, menu);
    }

    void dotOutlineRunsThroughThePointsOneAndTwentyThree()
    {
        // The 3 px outline is centred on the circle inset by the pen's whole-pixel half, so it
        // covers the box's first two and its 23rd and 24th rows and columns, and half the 25th.
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        TShape *dot = shape("a1");
        // Shown by force, so the test doesn't depend on which numbers the first problem has.
        SetVisible(dot, true);
        // The client area is grabbed, not the dot alone, so that the oval behind the dot is in the
        // picture and the corner and edge pixels can be compared with it.
        const QImage shown = Form1->Client()
                                 ->grab(dot->geometry())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(25, 25));
        const QRgb pen = dot->Pen().rgb();
        const QRgb paper = qRgb(255, 255, 255); // the oval's inside
        QCOMPARE(shown.pixel(12, 12), dot->Fill().rgb());
        // Taken along the middle row and column. A 3 px pen centred on 23 reaches from 21.5 to
        // 24.5 and fills pixels 22 and 23; centred on 1 it reaches 2.5 and fills pixels 0 and 1.
        for (const QPoint edge : { QPoint(0, 12), QPoint(1, 12), QPoint(22, 12), QPoint(23, 12),
                 QPoint(12, 0), QPoint(12, 1), QPoint(12, 22), QPoint(12, 23) })
            QCOMPARE(shown.pixel(edge), pen);
        // Pixel 24 is covered only as far as 24.5, so smoothing blends pen and background there,
        // and the colour must equal neither.
        for (const QPoint half : { QPoint(24, 12), QPoint(12, 24) }) {
            QVERIFY(shown.pixel(half) != pen);
            QVERIFY(shown.pixel(half) != paper);
        }
        // The corner lies outside the circle and shows the oval, so the dot paints no square
        // background.
        QCOMPARE(shown.pixel(0, 0), paper);
    }

    void nameIsTypedInCapitalsAndLimited()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        TEdit *name = edit("mittnamn");
        QTest::keyClicks(name, "lisa");
        QCOMPARE(name->text(), QStringLiteral("LISA"));
        typeText(name, QStringLiteral("åäö\u0142\u044F\u0007"));
        QCOMPARE(name->text(), QStringLiteral("LISAÅÄÖ")); // ł, я and a bell cannot be stored
        QTest::keyClicks(name, "abcdefgh");
        // Seven characters were there already, so six of the eight typed letters fit into the 13
        // and G and H are dropped.
        QCOMPARE(name->text(), QStringLiteral("LISAÅÄÖABCDEF"));
        QCOMPARE(name->text().size(), 13);

        // Pasted text goes through the same rules, whichever way it is pasted.
        name->clear();
        QApplication::clipboard()->setText(QStringLiteral("olle\t\u0142\u20AC"));
        name->paste();
        // The tab and the ł are dropped, while the euro sign is kept and the letters become
        // capitals, just as when typed.
        QCOMPARE(name->text(), QStringLiteral("OLLE\u20AC"));
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // The second paste is added at the cursor; ten characters are still within the limit of
        // 13.
        QCOMPARE(name->text(), QStringLiteral("OLLE\u20ACOLLE\u20AC"));
    }

    // The limit is on length alone: the letter is accepted, and it is the third character that is
    // dropped.
    void answerTakesTwoCharactersOfAnyKind()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        QTest::keyClicks(edit("e3"), "a17");
        QCOMPARE(edit("e3")->text(), QStringLiteral("a1"));
    }

    void tabMovesOnlyBetweenNameAndAnswer()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        QApplication::setActiveWindow(Form1);
        // Without an active window there is no focus widget, and the comparisons below would meet
        // a null pointer.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QCOMPARE(QApplication::focusWidget(), edit("mittnamn"));
        // Sent straight to the answer field, which doesn't move the focus, so the Tab that follows
        // still starts from the name.
        QTest::keyClicks(edit("e3"), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit("e3"));
        // Entering the field by Tab selects its text, so the next digit typed replaces the old
        // answer.
        QCOMPARE(edit("e3")->selectedText(), QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit("mittnamn"));
        // The terms and signs are line edits too, so they must be kept out of the Tab order and
        // made read-only to behave as plain text.
        for (const char *fixed : { "e1", "e2", "plus", "likamed" }) {
            QVERIFY(!(edit(fixed)->focusPolicy() & Qt::TabFocus));
            QVERIFY(edit(fixed)->isReadOnly());
        }
    }

    void keyboardStaysInTheAnswerFieldAcrossChecks()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClicks(edit("mittnamn"), "kim");
        edit("e3")->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QString::number(shownSum()));
        QTest::mouseClick(button("knappkolla"), Qt::LeftButton);
        // A disabled check button means the answer was accepted as right. Neither this click nor
        // the one for a new problem may take the focus from the answer field.
        QVERIFY(!button("knappkolla")->isEnabled());
        nextProblem();
        // The next answer is typed straight away, and never over the child's name.
        QCOMPARE(QApplication::focusWidget(), edit("e3"));
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QCOMPARE(edit("e3")->text(), QStringLiteral("7"));
        QCOMPARE(edit("mittnamn")->text(), QStringLiteral("KIM"));
    }

    void firstProblemIsShownWithItsDots()
    {
        UiFixture fixture;
        fixture.create(36000000);
        const int t1 = Form1->Exercise().Term1();
        const int t2 = Form1->Exercise().Term2();
        // The first problem has the same bound as one after a reset, where the operand limit is 5
        // and the terms are at most 4.
        QVERIFY(t1 <= 4 && t2 <= 4);
        QCOMPARE(edit("e1")->text(), QString::number(t1));
        QCOMPARE(edit("e2")->text(), QString::number(t2));
        // The dots follow the terms: with 3 and 2, three a dots, two b dots and five c dots are
        // visible.
        QCOMPARE(visibleDots('a', 10), t1);
        QCOMPARE(visibleDots('b', 10), t2);
        QCOMPARE(visibleDots('c', 20), t1 + t2);
        // Dots 1..k show the number k.
        for (int k = 1; k <= t1; ++k)
            QVERIFY(shape(QStringLiteral("a%1").arg(k))->isVisibleTo(Form1));
        QVERIFY(!button("knappnytt")->isEnabled());
        QCOMPARE(Find<TGroupBox>(Form1, "gruppnytt")->Color(), QColor(0x008080));
        QVERIFY(button("knappkolla")->isEnabled());
    }

    void wrongCheckKeepsTheProblem()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        const QString t1 = edit("e1")->text();
        answerWrong();
        QCOMPARE(fixture.sound->Started(), std::vector<std::string> { "fel.wav" });
        QVERIFY(button("knappnytt")->isEnabled());
        QCOMPARE(Find<TGroupBox>(Form1, "gruppnytt")->Color(), QColor(0xFF00FF));
        // After a wrong answer both ways are open: try the same problem again, or ask for a new
        // one. The typed answer stays in the field.
        QVERIFY(button("knappkolla")->isEnabled());
        QCOMPARE(edit("e3")->text(), QString::number(shownSum() + 1));
        QCOMPARE(edit("e1")->text(), t1);
        QCOMPARE(redSlots(), 0);
        QCOMPARE(Form1->Exercise().WrongCount(), 1);

        // A new problem clears the answer and turns the group teal again.
        nextProblem();
        QCOMPARE(edit("e3")->text(), QString());
        QCOMPARE(Find<TGroupBox>(Form1, "gruppnytt")->Color(), QColor(0x008080));
    }

    void emptyAnswerIsCheckedAsZero()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        answer(QString());
        QCOMPARE(edit("e3")->text(), QStringLiteral("0"));
        // Whether 0 is right depends on the problem drawn, so the test only asks that exactly one
        // answer was counted.
        QCOMPARE(Form1->Exercise().RightCount() + Form1->Exercise().WrongCount(), 1);
    }

    void rightAnswersFillTheColumnFromTheBottom()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        // Stops one short of the target, with 17 slots filled, so that the checks after the loop
        // see the state just before a win.
        for (int i = 1; i < TExercise::WinTarget; ++i) {
            answerRight();
            QVERIFY(!button("knappkolla")->isEnabled());
            QCOMPARE(shape(QStringLiteral("Shape%1").arg(i))->Fill(), QColor(0xFF0000));
            QCOMPARE(redSlots(), i);
            // In the middle of the column, two things that must not move it: a click on the
            // disabled check button, and a wrong answer to a new problem. Slots already red stay
            // red.
            if (i == 9) {
                answer(QString()); // disabled: nothing happens
                nextProblem();
                answerWrong();
                QCOMPARE(redSlots(), 9);
            }
            fixture.sound->FinishAll();
            nextProblem();
        }
        QVERIFY(!Find<QWidget>(Form1, "lampatand")->isVisibleTo(Form1));
        // Seventeen right answers, with the wrong one put in at index 9 because it came after the
        // ninth. The ignored click has no entry, so it made no sound.
        std::vector<std::string> expected(TExercise::WinTarget - 1, "rätt.wav");
        expected.insert(expected.begin() + 9, "fel.wav");
        QCOMPARE(fixture.sound->Started(), expected);
        QCOMPARE(Form1->Exercise().WrongCount(), 1);
        // An interval of 0 shows that the win timer has not been started yet.
        QCOMPARE(Form1->Timer()->Interval(), 0);
    }

    void winHandsOverAfterThreeSecondsThenTwo()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        for (int round = 1; round <= 2; ++round) {
            answerRightTimes(TExercise::WinTarget);
            QCOMPARE(redSlots(), TExercise::WinTarget);
            QVERIFY(Find<QWidget>(Form1, "lampatand")->isVisibleTo(Form1));
            QCOMPARE(fixture.sound->Started().back(), std::string("vinner.wav"));
            QCOMPARE(Form1->Timer()->Interval(), 1000);
            QVERIFY(Form1->Timer()->IsActive());

            // The handover leaves TickCount() at 1, not 0, so the second win needs one tick fewer.
            // At 1000 ms a tick that makes three seconds, then two.
            const int ticks = round == 1 ? 3 : 2;
            // Runs all ticks but the last, and after each the ice cream window must still be
            // hidden and the column full.
            for (int t = 1; t < ticks; ++t) {
                Form1->Timer()->Tick();
                QVERIFY(!Form2->isVisible());
                QCOMPARE(redSlots(), TExercise::WinTarget);
            }
            // Emptied just before the last tick, so that the log afterwards holds only what the
            // handover itself plays.
            fixture.sound->ClearLog();
            Form1->Timer()->Tick();
            QVERIFY(Form2->isVisible());
            QCOMPARE(fixture.sound->Started(), std::vector<std::string> { "g1.wav" });
            QCOMPARE(redSlots(), 0);
            QVERIFY(!Find<QWidget>(Form1, "lampatand")->isVisibleTo(Form1));
            QCOMPARE(Form1->Exercise().Progress(), 0);
            QCOMPARE(Form1->Timer()->Interval(), 0);
            QCOMPARE(Form1->TickCount(), 1);
            // Hidden by hand so that the next round can again tell the moment the window appears.
            Form2->hide();
            fixture.sound->FinishAll();
        }
        // Two rounds of 18: the handover clears the progress but keeps the total.
        QCOMPARE(Form1->Exercise().RightCount(), 36);
    }

    // The child can go on answering while the win timer runs. Progress then passes the target to
    // 19, but there is no nineteenth slot, the ordinary sound is played instead of the winning
    // one, and the handover still comes on the third tick.
    void rightAnswerDuringThePauseColoursNothing()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        answerRightTimes(TExercise::WinTarget);
        fixture.sound->FinishAll();
        fixture.sound->ClearLog();
        nextProblem();
        answerRight();
        QCOMPARE(Form1->Exercise().Progress(), TExercise::WinTarget + 1);
        QCOMPARE(redSlots(), TExercise::WinTarget);
        QCOMPARE(fixture.sound->Started(), std::vector<std::string> { "rätt.wav" });
        for (int t = 0; t < 3; ++t)
            Form1->Timer()->Tick();
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form1->Exercise().Progress(), 0);
    }

    // Progress and total are separate counts: after ten right answers a reset takes the first to 0
    // and leaves the second at 10. The operand limit returns to 5, so the next problem has terms
    // of at most 4.
    void resetClearsTheColumnButNotTheTotals()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        answerRightTimes(10);
        answerWrong();
        QTest::mouseClick(button("knappnollstall"), Qt::LeftButton);
        QCOMPARE(redSlots(), 0);
        QCOMPARE(Form1->Exercise().Progress(), 0);
        QCOMPARE(Form1->Exercise().RightCount(), 10);
        QCOMPARE(Form1->Exercise().OperandLimit(), 5);
        nextProblem();
        QVERIFY(edit("e1")->text().toInt() <= 4 && edit("e2")->text().toInt() <= 4);
    }

    // A reset after the win puts out the lamp but doesn't stop the timer, so the ice cream that
    // was earned still comes after the usual three ticks.
    void resetWhileWaitingStillHandsOver()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        answerRightTimes(TExercise::WinTarget);
        QTest::mouseClick(button("knappnollstall"), Qt::LeftButton);
        QVERIFY(!Find<QWidget>(Form1, "lampatand")->isVisibleTo(Form1));
        QVERIFY(Form1->Timer()->IsActive());
        for (int t = 0; t < 3; ++t)
            Form1->Timer()->Tick();
        QVERIFY(Form2->isVisible());
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
