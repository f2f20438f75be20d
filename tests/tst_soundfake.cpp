// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/FakeSound.h"

#include <QtTest>

using Names = std::vector<std::string>;

// Pins down when the fake sound service logs a start and how its players hold their playing state.
// Each test builds its own FakeSoundService, opens players by file name, drives them with Play(),
// and reads the Opened() and Started() logs back. A play counts as a start only if that player is
// not already playing, so Finish() or FinishAll() has to come between two starts of one player.
class TstFakeSound : public QObject
{
    Q_OBJECT

private slots:
    void opensAreLoggedInOrder();
    void aPlayStartsTheSoundOnceUntilItIsFinished();
    void finishEndsOnlyThePlayersOfThatFile();
    void clearLogForgetsTheStartsButNotWhatIsPlaying();
    void anInjectedFailureThrowsItsMessageAndIsLogged();
    void playersKeepLoggingAfterTheServiceIsGone();
};

void TstFakeSound::opensAreLoggedInOrder()
{
    FakeSoundService sounds;
    const auto ratt = sounds.Open("rätt.wav");
    const auto fel = sounds.Open("fel.wav");
    // The parentheses keep the comma inside the braces from splitting the macro's arguments; a
    // list of one name needs none.
    QCOMPARE(sounds.Opened(), (Names { "rätt.wav", "fel.wav" }));
    QCOMPARE(ratt->FileName(), std::string("rätt.wav"));
    QVERIFY(!ratt->IsPlaying());
    QVERIFY(sounds.Started().empty());
}

void TstFakeSound::aPlayStartsTheSoundOnceUntilItIsFinished()
{
    FakeSoundService sounds;
    const auto fel = sounds.Open("fel.wav");
    const auto ratt = sounds.Open("rätt.wav");
    fel->Play();
    fel->Play();
    ratt->Play();
    QCOMPARE(sounds.Started(), (Names { "fel.wav", "rätt.wav" }));
    QVERIFY(fel->IsPlaying());

    sounds.FinishAll();
    QVERIFY(!fel->IsPlaying());
    QVERIFY(!ratt->IsPlaying());
    fel->Play();
    QCOMPARE(sounds.Started(), (Names { "fel.wav", "rätt.wav", "fel.wav" }));
}

void TstFakeSound::finishEndsOnlyThePlayersOfThatFile()
{
    FakeSoundService sounds;
    const auto vinner = sounds.Open("vinner.wav");
    const auto g1 = sounds.Open("g1.wav");
    vinner->Play();
    g1->Play();
    sounds.Finish("vinner.wav");
    QVERIFY(!vinner->IsPlaying());
    QVERIFY(g1->IsPlaying());
    // Four plays give three starts: vinner.wav was finished and starts anew, while g1.wav is still
    // playing and adds nothing.
    vinner->Play();
    g1->Play();
    QCOMPARE(sounds.Started(), (Names { "vinner.wav", "g1.wav", "vinner.wav" }));
}

void TstFakeSound::clearLogForgetsTheStartsButNotWhatIsPlaying()
{
    FakeSoundService sounds;
    const auto smack = sounds.Open("smack.wav");
    smack->Play();
    sounds.ClearLog();
    QVERIFY(sounds.Started().empty());
    QCOMPARE(sounds.Opened(), Names { "smack.wav" });
    // The log is empty but the sound still plays, so this play is no new start.
    smack->Play();
    QVERIFY(sounds.Started().empty());
    sounds.FinishAll();
    smack->Play();
    QCOMPARE(sounds.Started(), Names { "smack.wav" });
}

void TstFakeSound::anInjectedFailureThrowsItsMessageAndIsLogged()
{
    FakeSoundService sounds;
    sounds.FailOpen("smack.wav", "Cannot open sound file smack.wav: file not found");
    const auto namvg = sounds.Open("namvg.wav");
    try {
        sounds.Open("smack.wav");
        // Reached only if Open returned; QFAIL then leaves the test.
        QFAIL("Open did not throw");
    } catch (const ESoundOpenError &error) {
        QCOMPARE(std::string(error.what()), "Cannot open sound file smack.wav: file not found");
    }
    // The failed open is logged as an attempt, and the failure is tied to its name, so tack.wav
    // still opens.
    QCOMPARE(sounds.Opened(), (Names { "namvg.wav", "smack.wav" }));
    QVERIFY(sounds.Open("tack.wav"));
}

void TstFakeSound::playersKeepLoggingAfterTheServiceIsGone()
{
    std::unique_ptr<ISoundPlayer> tack;
    {
        FakeSoundService sounds;
        tack = sounds.Open("tack.wav");
    }
    // The service's logs can no longer be read here, so the player's own state is what is checked.
    tack->Play();
    QVERIFY(tack->IsPlaying());
}

QTEST_GUILESS_MAIN(TstFakeSound)
#include "tst_soundfake.moc"
