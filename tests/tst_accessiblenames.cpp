// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

// What a screen reader says of the windows: Swedish names for the windows, fields, buttons, lists,
// numerals and ice creams, the name field read with its question, the numerals read but not
// edited, the column's filled slots, each problem and outcome read out, and nothing the child
// meets left unnamed.
class TstAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot whose name ends in _data first, then runs the slot of the same name once
    // for each row it filled in. The two names must therefore match to the letter, or the test
    // runs without its rows.
    void controlsHaveTheirSwedishNames_data();
    void controlsHaveTheirSwedishNames();
    void nameFieldIsReadWithItsQuestion();
    void nothingTheChildMeetsInARoundIsUnnamed();
    void nothingInTheInformationAndResultsWindowsIsUnnamed_data();
    void nothingInTheInformationAndResultsWindowsIsUnnamed();
    void numeralsAreReadButNotEdited_data();
    void numeralsAreReadButNotEdited();
    void theColumnTellsItsFilledSlots();
    void eachCheckIsReadOutAsRightOrWrong();
    void eachShownDotTellsHowManyItsOvalShows();
    void theRewardWindowReadsOutTheWinTheEndAndTheThanks();
};

namespace {

TWindow *form(int n)
{
    // The array is local and not static, so each call reads the pointers as they are now; a static
    // one would keep what they held at the first call, when an earlier test's fixture was in use.
    const std::array<TWindow *, 4> forms { Form1, Form2, Form3, Form4 };
    // Numbers start at 1, so form(3) takes index 2. A number outside 1 to 4 makes at() throw
    // instead of reading past the array.
    return forms.at(n - 1);
}

// Qt keeps the returned interface in its own cache, so callers must not delete it. A missing one
// ends the whole program through qFatal, which is why callers use the result without testing for
// null.
QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *found = QAccessible::queryAccessibleInterface(object);
    if (!found)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return found;
}

// What is on screen and not merely holds other things, without a name.
QStringList unnamedOnScreen(QWidget *window)
{
    // Walks the tree of accessible nodes depth first and collects the object names of the nameless
    // ones. A window that has not been shown yields an empty list, so callers show it first, or
    // the check would pass without looking at anything.
    QStringList unnamed;
    // The lambda calls itself for the children, which needs a std::function declared under a name
    // it can capture. It holds references to locals of this function, so it must not outlive the
    // call.
    std::function<void(QAccessibleInterface *)> visit = [&](QAccessibleInterface *node) {
        // Returning here skips the whole subtree: children of an invisible node are not looked at
        // either.
        if (node->state().invisible)
            return;
        const QAccessible::Role role = node->role();
        // A list's empty rows are blank lines of its text, not things to name.
        const bool holder = role == QAccessible::Client || role == QAccessible::MenuBar
            || role == QAccessible::ListItem;
        // A name made only of white space counts as none. Nodes without a QObject behind them have
        // no object name to report and are listed as a question mark.
        if (!holder && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << (node->object() ? node->object()->objectName() : QStringLiteral("?"));
        for (int k = 0; k < node->childCount(); ++k)
            visit(node->child(k));
    };
    // The walk starts at the window itself, so its own name is checked along with those of its
    // children.
    visit(accessible(window));
    return unnamed;
}

// QVERIFY2 returns from this helper only, not from the test that called it. The failure is
// recorded and the caller goes on, so the text in when is what tells which of several calls
// failed.
void expectAllNamed(QWidget *window, const char *when)
{
    const QStringList unnamed = unnamedOnScreen(window);
    QVERIFY2(unnamed.isEmpty(),
        qPrintable(QStringLiteral("%1: unnamed %2").arg(when, unnamed.join(", "))));
}

} // namespace

void TstAccessibleNames::controlsHaveTheirSwedishNames_data()
{
    // An empty widget name in a row stands for the window itself, as in the last four rows.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // The role column is declared as int and Qt Test wants each value streamed into a row to have
    // exactly the column's type, so the enumerators are turned into ints here, or with int() where
    // a role is used once.
    const int edit = QAccessible::EditableText, button = QAccessible::Button;
    const int picture = QAccessible::Graphic, list = QAccessible::List;
    QTest::newRow("name field") << 1 << "mittnamn"
                                << "Vad heter du?" << edit;
    QTest::newRow("answer") << 1 << "e3"
                            << "Ditt svar" << edit;
    QTest::newRow("first numeral") << 1 << "e1"
                                   << "Första talet" << edit;
    QTest::newRow("second numeral") << 1 << "e2"
                                    << "Andra talet" << edit;
    QTest::newRow("check") << 1 << "knappkolla"
                           << "Kolla svaret" << button;
    QTest::newRow("new problem") << 1 << "knappnytt"
                                 << "Nytt tal" << button;
    QTest::newRow("reset") << 1 << "knappnollstall"
                           << "Nollställ" << button;
    // The state of a slot is part of its name. In a fresh game the first slot is empty, hence
    // "tom"; theColumnTellsItsFilledSlots follows the change to "fylld".
    QTest::newRow("first slot") << 1 << "Shape1"
                                << "Ruta 1 i stapeln, tom" << picture;
    QTest::newRow("column") << 1 << "Gruppresultat"
                            << "Stapeln" << int(QAccessible::Grouping);
    QTest::newRow("lamp") << 1 << "lampaslackt"
                          << "Lampan" << picture;
    // This is the short name of a dot that is not shown, so the row holds while the first
    // problem's sum is below 20. With a sum of 20 the dot would be read as "Prick 20 av 20 i
    // summan".
    QTest::newRow("dot of the sum") << 1 << "c20"
                                    << "Prick i summan" << picture;
    QTest::newRow("ice cream 1") << 2 << "glass1liten"
                                 << "Glass med två orange och en brun kula" << button;
    QTest::newRow("ice cream 2") << 2 << "glass2liten"
                                 << "Glass med en grön, en blå och en rosa kula" << button;
    QTest::newRow("ice cream 3") << 2 << "glass3liten"
                                 << "Glass med en gul, en röd och en blå kula" << button;
    QTest::newRow("big ice cream 1") << 2 << "glassstor1"
                                     << "Din glass med två orange och en brun kula" << picture;
    QTest::newRow("big ice cream 3") << 2 << "glassstor3"
                                     << "Din glass med en gul, en röd och en blå kula" << picture;
    QTest::newRow("bite") << 2 << "m2f"
                          << "Tugga" << picture;
    QTest::newRow("thanks") << 2 << "labeltack"
                            << "Tack!" << int(QAccessible::StaticText);
    QTest::newRow("information") << 3 << "ListBox1"
                                 << "Om spelet" << list;
    QTest::newRow("previous results") << 4 << "ListBox1"
                                      << "Tidigare resultat" << list;
    // Windows are frames and dialogs, named by their captions.
    const int frame = QAccessible::Window, dialog = QAccessible::Dialog;
    QTest::newRow("main window") << 1 << ""
                                 << "VOVEDAD +" << frame;
    QTest::newRow("reward window") << 2 << ""
                                   << "GRATTIS, DU VANN !" << frame;
    QTest::newRow("information window") << 3 << ""
                                        << "Information" << dialog;
    QTest::newRow("results window") << 4 << ""
                                    << "Tidigare resultat" << dialog;
}

void TstAccessibleNames::controlsHaveTheirSwedishNames()
{
    QFETCH(int, form);
    QFETCH(QString, widget);
    QFETCH(QString, name);
    QFETCH(int, role);
    UiFixture fixture;
    fixture.create();
    // The local variable form hides the function of the same name, so the leading colons are
    // needed to reach it.
    TWindow *window = ::form(form);
    QAccessibleInterface *node
        = accessible(widget.isEmpty() ? window : Find<QWidget>(window, widget));
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(int(node->role()), role);
}

void TstAccessibleNames::nameFieldIsReadWithItsQuestion()
{
    UiFixture fixture;
    fixture.create();
    auto *question = Find<QLabel>(Form1, "Label5");
    auto *field = Find<QWidget>(Form1, "mittnamn");
    // The buddy link is checked first, since it is from there that Qt derives the Label relation
    // read below.
    QCOMPARE(question->buddy(), field);
    const auto labels = accessible(field)->relations(QAccessible::Label);
    // The size is compared before first() is called, which must not be used on an empty list. It
    // also rules out a second label, which would make the question be read twice or mixed with
    // another.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), question);
    // The label is read with its own text in capitals, while the field itself is named "Vad heter
    // du?" in the table above.
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("VAD HETER DU ?"));
}

void TstAccessibleNames::nothingTheChildMeetsInARoundIsUnnamed()
{
    UiFixture fixture;
    fixture.create();
    // The walk skips invisible nodes, so the window has to be on screen before the first check.
    Show(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    expectAllNamed(Form1, "at the start");
    for (int i = 0; i < TExercise::WinTarget; ++i)
        AnswerANewProblemRight();
    expectAllNamed(Form1, "with the lamp lit");
    // The timer is ticked by hand, so nothing waits for real time. The limit of three ticks turns
    // a hand-over that does not come into a failed check below instead of an endless loop.
    for (int t = 0; t < 3 && !Form2->isVisible(); ++t)
        Form1->Timer()->Tick();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    expectAllNamed(Form2, "at the choice");

    // A screen reader chooses an ice cream by pressing it.
    QAccessibleInterface *iceCream = accessible(Find<QWidget>(Form2, "glass2liten"));
    QVERIFY(iceCream->actionInterface());
    // The list must match exactly: press is the one action offered, with nothing else such as a
    // focus action beside it.
    QCOMPARE(iceCream->actionInterface()->actionNames(),
        QStringList { QAccessibleActionInterface::pressAction() });
    iceCream->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(Find<QWidget>(Form2, "glassstor2")->isVisible());
    // Each state between two ticks is checked, not just the first and the last. The loop ends when
    // the window closes or after eleven ticks, and the check after it tells the two apart.
    for (int t = 0; t < 11 && Form2->isVisible(); ++t) {
        expectAllNamed(Form2, qPrintable(QStringLiteral("at tick %1").arg(t)));
        fixture.sound->FinishAll();
        // The timer number goes with the ice cream chosen: 2 after glass2liten here, 3 after
        // glass3litenClick in the test of the reward window.
        Form2->Timer(2)->Tick();
    }
    QVERIFY(!Form2->isVisible());
}

void TstAccessibleNames::nothingInTheInformationAndResultsWindowsIsUnnamed_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("information") << 3;
    QTest::newRow("previous results") << 4;
}

void TstAccessibleNames::nothingInTheInformationAndResultsWindowsIsUnnamed()
{
    QFETCH(int, form);
    UiFixture fixture;
    // The results are written before create(), so they are in place when the windows are made. The
    // last line is a lone space; rows like it are why the walk lets list items go unnamed.
    fixture.writeResults(
        "24.12.2026\r\nResultat för: LISA\r\nAntal Rätt: 18   Antal Fel: 2\r\n \r\n");
    fixture.create();
    TWindow *window = ::form(form);
    Show(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    expectAllNamed(window, "when opened");
}

void TstAccessibleNames::numeralsAreReadButNotEdited_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("editable");
    // The plus and equals signs are looked up as TEdit too, so they are held to the same rules as
    // the two numerals.
    QTest::newRow("first numeral") << "e1" << false;
    QTest::newRow("second numeral") << "e2" << false;
    QTest::newRow("plus") << "plus" << false;
    QTest::newRow("equals") << "likamed" << false;
    QTest::newRow("answer") << "e3" << true;
    QTest::newRow("name") << "mittnamn" << true;
}

void TstAccessibleNames::numeralsAreReadButNotEdited()
{
    QFETCH(QString, widget);
    QFETCH(bool, editable);
    UiFixture fixture;
    fixture.create();
    auto *edit = Find<TEdit>(Form1, widget);
    // Only the editable fields are typed into, so that they have some text for the check at the
    // end; the read-only ones must already have theirs.
    if (editable)
        QTest::keyClicks(edit, "7");
    QAccessibleInterface *node = accessible(edit);
    // The state flags are bit fields of an integer type. The casts give QCOMPARE two values of the
    // same type, bool, to compare.
    QCOMPARE(bool(node->state().editable), editable);
    QCOMPARE(bool(node->state().readOnly), !editable);
    // A read-only field must not offer the editing interface at all; the readOnly flag alone would
    // still leave a screen reader a way to change the text.
    QCOMPARE(node->editableTextInterface() != nullptr, editable);
    // Either way its text is there to read.
    QVERIFY(!edit->text().isEmpty());
    QVERIFY(node->textInterface());
    // Reading from 0 to characterCount() asks for the whole text, so a text that is cut short or
    // masked shows up as a difference.
    QCOMPARE(node->textInterface()->text(0, node->textInterface()->characterCount()), edit->text());
}

namespace {

// Looks in Form1 only; a widget of another window is not found through it.
QString spoken(const QString &widget)
{
    return accessible(Find<QWidget>(Form1, widget))->text(QAccessible::Name);
}

// The count is in the description and not in the name, which stays "Stapeln" however many slots
// are filled.
QString column()
{
    return accessible(Find<QWidget>(Form1, "Gruppresultat"))->text(QAccessible::Description);
}

// Form1 and Form2 each have a widget called meddelande, so the window has to be given.
QString notice(TWindow *window)
{
    return accessible(Find<QWidget>(window, "meddelande"))->text(QAccessible::Name);
}

} // namespace

void TstAccessibleNames::theColumnTellsItsFilledSlots()
{
    UiFixture fixture;
    fixture.create();
    QCOMPARE(column(), QStringLiteral("0 av 18"));
    AnswerANewProblemRight();
    // The neighbour is checked along with the filled slot, so filling one too many would fail here
    // and not only in the count.
    QCOMPARE(spoken("Shape1"), QStringLiteral("Ruta 1 i stapeln, fylld"));
    QCOMPARE(spoken("Shape2"), QStringLiteral("Ruta 2 i stapeln, tom"));
    QCOMPARE(column(), QStringLiteral("1 av 18"));
    AnswerANewProblemRight();
    QCOMPARE(spoken("Shape2"), QStringLiteral("Ruta 2 i stapeln, fylld"));
    QCOMPARE(spoken("Shape3"), QStringLiteral("Ruta 3 i stapeln, tom"));
    QCOMPARE(column(), QStringLiteral("2 av 18"));

    // The reset must clear both the count and the names of the slots, and it has a notice of its
    // own.
    QTest::mouseClick(Find<QPushButton>(Form1, "knappnollstall"), Qt::LeftButton);
    QCOMPARE(column(), QStringLiteral("0 av 18"));
    QCOMPARE(spoken("Shape1"), QStringLiteral("Ruta 1 i stapeln, tom"));
    QCOMPARE(notice(Form1), QStringLiteral("Stapeln är tömd: 0 av 18"));

    // A full column stays full to the ear while a right answer in the pause counts on.
    for (int i = 0; i < TExercise::WinTarget + 1; ++i)
        AnswerANewProblemRight();
    // Counting from 0 after the reset, 19 right answers give a progress of 19, while the column is
    // read as 18 of 18. The limit applies to what is spoken, not to the progress itself.
    QCOMPARE(Form1->Exercise().Progress(), TExercise::WinTarget + 1);
    QCOMPARE(column(), QStringLiteral("18 av 18"));
    QCOMPARE(spoken("Shape18"), QStringLiteral("Ruta 18 i stapeln, fylld"));
    // The hand-over clears the column for the ear as for the eye.
    for (int t = 0; t < 3 && !Form2->isVisible(); ++t)
        Form1->Timer()->Tick();
    // Eighteen is checked besides the count because it is the last slot, the one a loop that stops
    // short would leave filled.
    QCOMPARE(column(), QStringLiteral("0 av 18"));
    QCOMPARE(spoken("Shape18"), QStringLiteral("Ruta 18 i stapeln, tom"));
}

void TstAccessibleNames::eachCheckIsReadOutAsRightOrWrong()
{
    UiFixture fixture;
    fixture.create();
    // The notice is later expected to be visible, which a widget is only when its window is shown.
    Show(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    auto *e3 = Find<TEdit>(Form1, "e3");
    auto *noticeWidget = Find<QWidget>(Form1, "meddelande");
    // The sum is taken once and serves for all three checks below, since a checked answer leaves
    // the problem standing until a new one is asked for.
    const int sum = Form1->Exercise().Term1() + Form1->Exercise().Term2();
    QCOMPARE(notice(Form1),
        QStringLiteral("Nytt tal: %1 plus %2")
            .arg(Form1->Exercise().Term1())
            .arg(Form1->Exercise().Term2()));

    // Whether it is read out again each time is seen over AT-SPI (tst_screenreader).
    for (int k = 1; k <= 2; ++k) {
        // One more than the sum is wrong whatever the problem. Two rounds make sure that the same
        // verdict twice running leaves the same texts behind.
        e3->setText(QString::number(sum + 1));
        QTest::mouseClick(Find<QPushButton>(Form1, "knappkolla"), Qt::LeftButton);
        QCOMPARE(notice(Form1), QStringLiteral("Fel"));
        // The verdict also stands in the description of the answer field, so it can be heard again
        // after the notice has been spoken.
        QCOMPARE(accessible(e3)->text(QAccessible::Description), QStringLiteral("Fel"));
        QVERIFY(noticeWidget->isVisible());
    }
    e3->setText(QString::number(sum));
    QTest::mouseClick(Find<QPushButton>(Form1, "knappkolla"), Qt::LeftButton);
    // The count is 1 although this is the third check: the two wrong answers have added nothing.
    QCOMPARE(notice(Form1), QStringLiteral("Rätt! 1 av 18"));
    QCOMPARE(accessible(e3)->text(QAccessible::Description), QStringLiteral("Rätt"));

    // A new problem is read out, and its field has no verdict yet.
    QTest::mouseClick(Find<QPushButton>(Form1, "knappnytt"), Qt::LeftButton);
    QVERIFY(notice(Form1).startsWith(QStringLiteral("Nytt tal: ")));
    QCOMPARE(accessible(e3)->text(QAccessible::Description), QString());

    // Starts at 1 because one right answer is already counted; 17 more bring the progress to 18.
    for (int i = 1; i < TExercise::WinTarget; ++i)
        AnswerANewProblemRight();
    QCOMPARE(notice(Form1), QStringLiteral("Rätt! 18 av 18. Du vann!"));
    // The notice draws nothing.
    QVERIFY(noticeWidget->size().isEmpty());
}

void TstAccessibleNames::eachShownDotTellsHowManyItsOvalShows()
{
    UiFixture fixture;
    fixture.create();
    for (int problem = 0; problem < 3; ++problem) {
        AnswerANewProblemRight();
        // The terms are read after the call, which has moved on to a new problem.
        const int t1 = Form1->Exercise().Term1(), t2 = Form1->Exercise().Term2();
        // With the terms 3 and 4, dots a1 to a3 are read as "Prick 1 av 3 i första talet" and so
        // on, a4 to a10 as "Prick i första talet", and c1 to c7 count up to 7 in the sum.
        const struct
        {
            char group;
            int count, size;
            QString oval;
        } ovals[] = { { 'a', t1, 10, "första talet" }, { 'b', t2, 10, "andra talet" },
            { 'c', t1 + t2, 20, "summan" } };
        for (const auto &oval : ovals) {
            for (int k = 1; k <= oval.size; ++k) {
                const QString name = QStringLiteral("%1%2").arg(oval.group).arg(k);
                QCOMPARE(spoken(name),
                    k <= oval.count ? QStringLiteral("Prick %1 av %2 i %3")
                                          .arg(k)
                                          .arg(oval.count)
                                          .arg(oval.oval)
                                    : QStringLiteral("Prick i ") + oval.oval);
                // This test does not show Form1, so isVisible() would be false for every dot.
                // isVisibleTo() tells whether the dot would be seen if the window were.
                QCOMPARE(Find<QWidget>(Form1, name)->isVisibleTo(Form1), k <= oval.count);
            }
        }
    }
}

void TstAccessibleNames::theRewardWindowReadsOutTheWinTheEndAndTheThanks()
{
    UiFixture fixture;
    fixture.create();
    Show(Form2);
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QCOMPARE(notice(Form2), QStringLiteral("Grattis, du vann! Välj en glass."));
    QVERIFY(Find<QWidget>(Form2, "meddelande")->isVisible());
    // Calls the click handler directly, as the press itself is covered in
    // nothingTheChildMeetsInARoundIsUnnamed.
    Form2->glass3litenClick();
    QStringList heard;
    for (int t = 0; t < 11 && Form2->isVisible(); ++t) {
        Form2->Timer(3)->Tick();
        // A notice is noted only when it differs from the one before, so the ticks shrink to the
        // sequence of changes. The test for an empty list comes first because last() needs an
        // element.
        if (heard.isEmpty() || heard.last() != notice(Form2))
            heard << notice(Form2);
    }
    // The whole sequence is compared, so a notice that is left out, comes in the wrong order or
    // returns later fails.
    QCOMPARE(
        heard, QStringList({ "Grattis, du vann! Välj en glass.", "Glassen är uppäten.", "Tack!" }));
    // At the next win it is read out again.
    Show(Form2);
    // The last notice heard was "Tack!", so this shows that opening the window puts the greeting
    // back.
    QCOMPARE(notice(Form2), QStringLiteral("Grattis, du vann! Välj en glass."));
}

// Makes a QApplication, which widgets need before the first of them is created.
QTEST_MAIN(TstAccessibleNames)
#include "tst_accessiblenames.moc"
