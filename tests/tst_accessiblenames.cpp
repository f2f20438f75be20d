// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

// What a screen reader says of the windows: Swedish names for the fields, buttons, numerals and
// ice creams, the name field read with its question, and nothing the child meets left unnamed.
class TstAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void controlsHaveTheirSwedishNames_data();
    void controlsHaveTheirSwedishNames();
    void nameFieldIsReadWithItsQuestion();
    void nothingTheChildMeetsInARoundIsUnnamed();
};

namespace {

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
    QStringList unnamed;
    std::function<void(QAccessibleInterface *)> visit = [&](QAccessibleInterface *node) {
        if (node->state().invisible)
            return;
        const QAccessible::Role role = node->role();
        const bool holder = role == QAccessible::Client || role == QAccessible::MenuBar;
        if (!holder && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << (node->object() ? node->object()->objectName() : QStringLiteral("?"));
        for (int k = 0; k < node->childCount(); ++k)
            visit(node->child(k));
    };
    visit(accessible(window));
    return unnamed;
}

void expectAllNamed(QWidget *window, const char *when)
{
    const QStringList unnamed = unnamedOnScreen(window);
    QVERIFY2(unnamed.isEmpty(),
        qPrintable(QStringLiteral("%1: unnamed %2").arg(when, unnamed.join(", "))));
}

} // namespace

void TstAccessibleNames::controlsHaveTheirSwedishNames_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    const int edit = QAccessible::EditableText, button = QAccessible::Button;
    const int picture = QAccessible::Graphic;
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
    QTest::newRow("first slot") << 1 << "Shape1"
                                << "Ruta 1 i stapeln" << picture;
    QTest::newRow("lamp") << 1 << "lampaslackt"
                          << "Lampan" << picture;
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
}

void TstAccessibleNames::controlsHaveTheirSwedishNames()
{
    QFETCH(int, form);
    QFETCH(QString, widget);
    QFETCH(QString, name);
    QFETCH(int, role);
    UiFixture fixture;
    fixture.create();
    TWindow *window = form == 1 ? static_cast<TWindow *>(Form1) : static_cast<TWindow *>(Form2);
    QAccessibleInterface *node = accessible(Find<QWidget>(window, widget));
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(int(node->role()), role);
}

void TstAccessibleNames::nameFieldIsReadWithItsQuestion()
{
    UiFixture fixture;
    fixture.create();
    auto *question = Find<QLabel>(Form1, "Label5");
    auto *field = Find<QWidget>(Form1, "mittnamn");
    QCOMPARE(question->buddy(), field);
    const auto labels = accessible(field)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), question);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("VAD HETER DU ?"));
}

void TstAccessibleNames::nothingTheChildMeetsInARoundIsUnnamed()
{
    UiFixture fixture;
    fixture.create();
    Show(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    expectAllNamed(Form1, "at the start");
    for (int i = 0; i < TExercise::WinTarget; ++i)
        AnswerANewProblemRight();
    expectAllNamed(Form1, "with the lamp lit");
    for (int t = 0; t < 3 && !Form2->isVisible(); ++t)
        Form1->Timer()->Tick();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    expectAllNamed(Form2, "at the choice");

    // A screen reader chooses an ice cream by pressing it.
    QAccessibleInterface *iceCream = accessible(Find<QWidget>(Form2, "glass2liten"));
    QVERIFY(iceCream->actionInterface());
    QCOMPARE(iceCream->actionInterface()->actionNames(),
        QStringList { QAccessibleActionInterface::pressAction() });
    iceCream->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(Find<QWidget>(Form2, "glassstor2")->isVisible());
    for (int t = 0; t < 11 && Form2->isVisible(); ++t) {
        expectAllNamed(Form2, qPrintable(QStringLiteral("at tick %1").arg(t)));
        fixture.sound->FinishAll();
        Form2->Timer(2)->Tick();
    }
    QVERIFY(!Form2->isVisible());
}

QTEST_MAIN(TstAccessibleNames)
#include "tst_accessiblenames.moc"
