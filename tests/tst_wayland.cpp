// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Wayland itself, where the user asked for it with QT_QPA_PLATFORM=wayland: run
// through tests/on-mutter.sh on GNOME's compositor. Wayland lets no program place its windows
// or bring back a minimised one, so this checks only that the game plays there.

#include "app/DesktopPlatform.h"
#include "app/Operations.h"
#include "app/Screen.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QPushButton>
#include <QScreen>

namespace {

// Eighteen right answers, then the hand-over.
void winARound()
{
    auto *e1 = Find<TEdit>(Form1, "e1");
    auto *e2 = Find<TEdit>(Form1, "e2");
    auto *e3 = Find<TEdit>(Form1, "e3");
    for (int i = 1; i <= 18; ++i) {
        QTest::mouseClick(Find<QPushButton>(Form1, "knappnytt"), Qt::LeftButton);
        e3->clear();
        QTest::keyClicks(e3, QString::number(e1->text().toInt() + e2->text().toInt()));
        QTest::mouseClick(Find<QPushButton>(Form1, "knappkolla"), Qt::LeftButton);
    }
    for (int t = 0; t < 3 && !Form2->isVisible(); ++t)
        Form1->Timer()->Tick();
}

} // namespace

class TstWayland : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> m_fixture;

private slots:
    void init()
    {
        m_fixture = std::make_unique<UiFixture>();
        m_fixture->writeResults(QByteArray());
        TServices services = m_fixture->services();
        services.screen = DesktopScreen();
        CreateForms(services);
        Show(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() { m_fixture.reset(); }

    void theGameRunsOnWaylandAsAsked()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // The compositor's monitor, and the window fitted to it.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QVERIFY2(screen.width() >= 1024, qPrintable(QString::number(screen.width())));
        QVERIFY(Form1->frameGeometry().width() <= screen.width());
        QVERIFY(Form1->frameGeometry().height() <= screen.height());
        QVERIFY(Form1->ClientSize().width() > 792);
    }

    void aWonRoundIsRewardedAndTheRewardWindowComesAgain()
    {
        winARound();
        QVERIFY(Form2->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        Form2->glass1litenClick();
        for (int t = 0; t < 11 && Form2->isVisible(); ++t)
            Form2->Timer(1)->Tick();
        QVERIFY(!Form2->isVisible());
        winARound();
        QVERIFY(Form2->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QCOMPARE(m_fixture->reporter->errors, QStringList());
    }

    void theSmallWindowsOpenAndClose()
    {
        for (TWindow *window : std::initializer_list<TWindow *> { Form3, Form4 }) {
            Show(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            Close(window);
            QVERIFY(!window->isVisible());
        }
    }
};

int main(int argc, char *argv[])
{
    PrepareDesktopPlatform();
    QApplication app(argc, argv);
    TstWayland test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
