// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SwedishToolkit.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

#include <memory>

// The toolkit's own texts are Swedish like the rest of the game, whatever the system's
// language.
class TstSwedishToolkit : public QObject
{
    Q_OBJECT

private slots:
    void nameFieldMenuSpeaksSwedishOnAnEnglishSystem();
    void missingTranslationLeavesTheToolkitInEnglish();
};

namespace {

// The menu's commands without their accelerator marks and shortcuts.
QStringList commandsOf(QLineEdit *field)
{
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList commands;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            commands << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    return commands;
}

} // namespace

void TstSwedishToolkit::nameFieldMenuSpeaksSwedishOnAnEnglishSystem()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(LoadSwedishToolkitTexts(*QCoreApplication::instance()));

    UiFixture fixture;
    fixture.create();
    auto *name = Form1->findChild<QLineEdit *>("mittnamn");
    QVERIFY(name);
    QCOMPARE(commandsOf(name),
        QStringList(
            { "Ångra", "Gör om", "Klipp ut", "Kopiera", "Klistra in", "Ta bort", "Markera alla" }));

    // The translator is the application's: it is removed with it, or by hand as here.
    const auto translators = QCoreApplication::instance()->findChildren<QTranslator *>();
    QCOMPARE(translators.size(), 1);
    QCoreApplication::removeTranslator(translators.first());
    delete translators.first();
    QCOMPARE(commandsOf(name).first(), QStringLiteral("Undo"));
}

void TstSwedishToolkit::missingTranslationLeavesTheToolkitInEnglish()
{
    QTemporaryDir empty;
    QVERIFY(!LoadSwedishToolkitTexts(*QCoreApplication::instance(), empty.path()));
    QVERIFY(QCoreApplication::instance()->findChildren<QTranslator *>().isEmpty());
    QLineEdit field;
    QCOMPARE(commandsOf(&field).first(), QStringLiteral("Undo"));
}

QTEST_MAIN(TstSwedishToolkit)
#include "tst_swedishtoolkit.moc"
