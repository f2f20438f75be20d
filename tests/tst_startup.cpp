// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "sound/SdlSound.h"
#include "sound/SoundPlayer.h"
#include "tests/SoundFiles.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QAction>
#include <QElapsedTimer>

// Checks how the four windows are created, shown and closed, how ending the game leaves the event
// loop, and how errors and timers behave around them. Most tests build a UiFixture, let create()
// make Form1 to Form4, act on those shared pointers through Show, Close and menu actions, and then
// read the fixture's fake sound log, its error reporter or the results file. The tests that run
// the event loop write an empty results file before create(). One data-driven test puts the real
// SdlSoundService in the fixture's services and calls CreateForms itself.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void windowsAreCreatedInOrderAndOnlyTheMainOneShows()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        // Each window opens its players as it is created: Form1's four, then Form2's three.
        const std::vector<std::string> inOrder = { "rätt.wav", "fel.wav", "vinner.wav", "g1.wav",
            "namvg.wav", "smack.wav", "tack.wav" };
        QCOMPARE(fixture.sound->Opened(), inOrder);

        // Creating the windows shows none of them by itself; only the one passed to Show may
        // become visible.
        Show(Form1);
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->pos(), QPoint(0, 0));
        for (TWindow *other : std::initializer_list<TWindow *> { Form2, Form3, Form4 })
            QVERIFY(!other->isVisible());
        QCOMPARE(Form2->windowTitle(), QStringLiteral("GRATTIS, DU VANN !"));
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Information"));
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Tidigare resultat"));
        QCOMPARE(Form3->ClientSize(), QSize(427, 282));
        QCOMPARE(Form4->ClientSize(), QSize(292, 314));
        QVERIFY(fixture.reporter->errors.isEmpty());
        QVERIFY(fixture.reporter->startup.isEmpty());
    }

    void secondaryWindowsAreCentredAtTheirFirstShowingOnly()
    {
        // The size given here is the screen the centring is worked out from. A window of 427 by
        // 282 with no frame would land at (298, 243), as the integer division drops the half
        // pixel.
        UiFixture fixture(1024, 768);
        fixture.create();
        Form1->findChild<QAction *>("Information1")->trigger();
        QVERIFY(Form3->isVisible());
        const QSize outer = Form3->frameGeometry().size();
        QCOMPARE(Form3->frameGeometry().topLeft(),
            QPoint((1024 - outer.width()) / 2, (768 - outer.height()) / 2));

        // Stands for the user moving the window. move() places the frame's corner, so the later
        // comparison with frameGeometry() holds whatever the frame's size.
        Form3->move(10, 20);
        Form1->findChild<QAction *>("Information1")->trigger();
        QCOMPARE(Form3->frameGeometry().topLeft(), QPoint(10, 20));

        // trigger() runs the handler before it returns, and the next line finds Form4 open, so the
        // handler does not wait for the window to be closed.
        Form1->findChild<QAction *>("Avsluta1")->trigger();
        QVERIFY(Form4->isVisible());
        Find<QPushButton>(Form4, "Button1")->click();
        QVERIFY(!Form4->isVisible());
    }

    void aShownWindowIsNeverLeftMinimised()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        // Minimised by the child, as the window manager reports it, while it is open...
        Show(Form2);
        Form2->setWindowState(Qt::WindowMinimized);
        Show(Form2);
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form2->isMinimized());
        // ...and while it is closed by the eating timeline.
        Form2->setWindowState(Qt::WindowMinimized);
        Close(Form2);
        QVERIFY(!Form2->isVisible());
        // Hiding a window does not clear its minimised state, so the showing itself has to.
        Show(Form2);
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form2->isMinimized());
    }

    void closeBoxIsTheCloseOperation()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form3);
        // QWidget::close() sends the close event that the window's close box would; Close below is
        // the program's own operation.
        Form3->close();
        QVERIFY(!Form3->isVisible());
        // Closing a hidden window again leaves it hidden.
        Close(Form3);
        QVERIFY(!Form3->isVisible());
    }

    void avslutaEndsTheEventLoopWithCodeZero()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        Show(Form1);
        // A quit requested before exec() has no effect and the loop would then run on. The zero
        // timer puts the action off until the loop is running.
        QTimer::singleShot(0, [] { Form1->findChild<QAction *>("Avsluta2")->trigger(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(fixture.reporter->errors.isEmpty());
    }

    void endingWhileTheRewardWindowIsOpenSkipsItsCloseHandler()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        Show(Form1);
        Show(Form2);
        // Hides the title, which gives the test a trace to look for: if the close handler ran, the
        // title would be back.
        Form2->glass1litenClick();
        QWidget *title = Find<QWidget>(Form2, "Label1");
        QVERIFY(!title->isVisibleTo(Form2));
        QTimer::singleShot(0, [] { Close(Form1); });
        QCOMPARE(QApplication::exec(), 0);
        // Form2's close handler would have brought the title back.
        QVERIFY(!title->isVisibleTo(Form2));
        // The file began empty, so four line ends are exactly one record; a second save would make
        // eight.
        QCOMPARE(fixture.readResults().count("\r\n"), 4);
    }

    void missingSoundStopsStartUpBeforeTheLaterPlayers()
    {
        UiFixture fixture;
        // smack.wav is the second of Form2's three sounds, so Form1 is complete and Form2 half way
        // when the error comes.
        fixture.sound->FailOpen("smack.wav", "Cannot open sound file smack.wav: file not found");
        // Without this flag a start-up that raised nothing would pass over the checks in the catch
        // block unnoticed.
        bool raised = false;
        try {
            fixture.create();
        } catch (const ESoundOpenError &error) {
            raised = true;
            // The address is printed as eight upper-case hex digits, so 0x4A2F10 becomes 004A2F10,
            // and the message gains a full stop.
            const QString report
                = StartupReportText(error, "vovedad", reinterpret_cast<void *>(0x4A2F10));
            QCOMPARE(report,
                QStringLiteral("Exception ESoundOpenError in module vovedad at 004A2F10.\n"
                               "Cannot open sound file smack.wav: file not found."));
        }
        QVERIFY(raised);
        const std::vector<std::string> opened = fixture.sound->Opened();
        // The failing file is in the log because attempts are logged; tack.wav, next in order, was
        // never tried.
        const std::vector<std::string> upToTheMissingOne
            = { "rätt.wav", "fel.wav", "vinner.wav", "g1.wav", "namvg.wav", "smack.wav" };
        QCOMPARE(opened, upToTheMissingOne);
        QVERIFY(Form3 == nullptr);
        QVERIFY(Form4 == nullptr);
    }

    // With the real sound service: a file either plays, or start-up stops with a report
    // naming it, and the windows after its own are not created.
    void eachSoundFileEitherStartsOrStopsStartUpNamingIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("starts");
        ToneShape eightBit;
        eightBit.bits = 8;
        ToneShape stereo48k;
        stereo48k.rate = 48000;
        stereo48k.channels = 2;
        const QByteArray wave = Wave(ToneShape());
        QTest::newRow("8-bit") << QStringLiteral("rätt.wav") << Wave(eightBit) << true;
        QTest::newRow("48 kHz stereo") << QStringLiteral("tack.wav") << Wave(stereo48k) << true;
        QTest::newRow("AIFF") << QStringLiteral("g1.wav") << Aiff(ToneShape()) << true;
        QTest::newRow("text") << QStringLiteral("fel.wav") << QByteArray("inget ljud\n") << false;
        QTest::newRow("empty") << QStringLiteral("vinner.wav") << QByteArray("") << false;
        // 30 bytes end inside the 44-byte header that the next row skips with mid(44).
        QTest::newRow("header cut short") << QStringLiteral("smack.wav") << wave.left(30) << false;
        // The + binds tighter than <<, so the filler bytes and the bare samples form one column
        // value.
        QTest::newRow("samples without a header")
            << QStringLiteral("namvg.wav") << QByteArray(3000, '\x5A') + wave.mid(44) << false;
    }
    void eachSoundFileEitherStartsOrStopsStartUpNamingIt()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, starts);
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        ToneShape shortTone;
        shortTone.milliseconds = 100;
        for (const char *sound : { "rätt.wav", "fel.wav", "vinner.wav", "g1.wav", "namvg.wav",
                 "smack.wav", "tack.wav" }) {
            QFile file(QString::fromUtf8(sound));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The other six files are valid, so start-up can stop only at the named one. The file
            // is closed at the end of each pass, which gets its bytes written before the service
            // opens it.
            file.write(QString::fromUtf8(sound) == name ? content : Wave(shortTone));
        }

        QString report;
        try {
            TServices services = fixture.services();
            services.sound = std::make_shared<SdlSoundService>();
            CreateForms(services);
        } catch (const ESoundOpenError &error) {
            report = StartupReportText(error, "vovedad", nullptr);
        }
        if (starts) {
            QVERIFY2(report.isEmpty(), qPrintable(report));
            // Form4 is the last window created, so its presence shows that start-up ran to the
            // end, and its absence below that it stopped.
            QVERIFY(Form4 != nullptr);
            return;
        }
        // Only the start is compared, since the reason after the colon depends on what is wrong
        // with the file.
        QVERIFY2(report.startsWith(
                     QStringLiteral("Exception ESoundOpenError in module vovedad at 00000000.\n"
                                    "Cannot open sound file %1: ")
                         .arg(name)),
            qPrintable(report));
        QVERIFY(Form4 == nullptr);
    }

    void escapingErrorGoesToTheErrorBoxWithAFullStop()
    {
        UiFixture fixture;
        const bool ok = Guard(
            *fixture.reporter, [] { throw std::runtime_error("Cannot open file Res.zub"); });
        QVERIFY(!ok);
        QCOMPARE(fixture.reporter->errors, QStringList { "Cannot open file Res.zub." });
        // A call that throws nothing returns true and adds no report, so the count stays at one.
        QVERIFY(Guard(*fixture.reporter, [] {}));
        QCOMPARE(fixture.reporter->errors.size(), 1);
    }

    void timerRestartsOnlyWhenItsIntervalChanges()
    {
        // The timer's callback holds a reference to this, so it has to be declared before the
        // timer and outlive it.
        int ticks = 0;
        QObject owner;
        TTimer timer(
            "T", [&ticks] { ++ticks; }, &owner);
        QVERIFY(!timer.IsActive());
        SetInterval(&timer, 200);
        QVERIFY(timer.IsActive());
        // Waiting for a tick lines the clock below up with the start of a fresh 200 ms period.
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 2000);

        // Assigning the same interval does not restart the period.
        QElapsedTimer clock;
        clock.start();
        ticks = 0;
        // Half a period passes before the same interval is set again: an undisturbed timer ticks
        // at about 200 ms, and the limit of 290 tells the two cases apart.
        QTest::qWait(100);
        SetInterval(&timer, 200);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 2000);
        const qint64 firstTick = clock.elapsed();
        QVERIFY2(firstTick < 290, qPrintable(QString::number(firstTick))); // a restart would be 300

        SetInterval(&timer, 0);
        QVERIFY(!timer.IsActive());
        ticks = 0;
        // Longer than the old period of 200 ms, so a timer still running would have ticked by now.
        QTest::qWait(300);
        QCOMPARE(ticks, 0);
    }
};

// The windows and QApplication::exec() need a full QApplication, which the guiless main would not
// create.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
