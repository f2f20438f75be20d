// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer as the output's thread runs it: what each round holds, sample for sample.
#include "sound/Mixer.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

/// A sound of frames frames whose left and right samples are value and -value.
struct Samples
{
    // The samples are interleaved, left then right, so frame i lies at 2 * i and 2 * i + 1, and
    // the vector holds twice as many values as there are frames.
    Samples(std::size_t frames, std::int16_t value)
        : data(frames * 2)
    {
        for (std::size_t i = 0; i < frames; ++i) {
            data[2 * i] = value;
            data[2 * i + 1] = std::int16_t(-value);
        }
        // sound points into data's buffer and owns nothing, so this object must outlive the
        // mixer's use of sound, and data must not be resized. A copy's sound would still point at
        // the original's samples.
        sound = { data.data(), frames };
    }
    std::vector<std::int16_t> data;
    TMixSound sound;
};

std::vector<std::int16_t> Render(TSoundMixer &mixer, std::size_t frames)
{
    // The buffer starts out as 12345, so a sample the mixer fails to write shows up as a wrong
    // value rather than passing for silence.
    std::vector<std::int16_t> out(frames * 2, 12345);
    mixer.Render(out.data(), frames);
    return out;
}

std::vector<std::int16_t> Left(const std::vector<std::int16_t> &stereo)
{
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

} // namespace

class TstMixer : public QObject
{
    Q_OBJECT

private slots:
    void aSoundPlaysWholeAcrossRoundsOfAnySizeThenSilence_data();
    void aSoundPlaysWholeAcrossRoundsOfAnySizeThenSilence();
    void soundsOnTwoChannelsAreAddedAndClipped();
    void startingAgainPlaysFromTheFirstFrameAndHaltIsSilentAtOnce();
    void theFadeFallsSmoothlyToSilenceAndIsClearedForTheNextOpening();
    void aHaltedSoundIsFreedWhileTheOutputMixesWithoutBeingRead();
};

void TstMixer::aSoundPlaysWholeAcrossRoundsOfAnySizeThenSilence_data()
{
    QTest::addColumn<int>("round");
    // The sound is 500 frames long: rounds of 37 and 256 end it partway through a round, single
    // frames end it exactly on a boundary, and 1000 holds it whole with silence after it.
    QTest::newRow("one frame") << 1;
    QTest::newRow("odd") << 37;
    QTest::newRow("the output's") << 256;
    QTest::newRow("longer than the sound") << 1000;
}

void TstMixer::aSoundPlaysWholeAcrossRoundsOfAnySizeThenSilence()
{
    QFETCH(int, round);
    // The samples run from 1 to 1000, all different and none zero, so a lost, repeated or swapped
    // one is noticed and none can be taken for silence.
    std::vector<std::int16_t> ramp(2 * 500);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::int16_t(i + 1);
    const TMixSound sound { ramp.data(), 500 };
    TSoundMixer mixer(4);
    mixer.Start(2, &sound);
    QVERIFY(mixer.IsPlaying(2, &sound));
    QVERIFY(!mixer.IsPlaying(1, &sound));
    std::vector<std::int16_t> heard;
    while (heard.size() < 2 * 1200) {
        const auto out = Render(mixer, std::size_t(round));
        heard.insert(heard.end(), out.begin(), out.end());
        // The sound must count as ended as soon as its last frame is rendered, not a round later.
        // With single frames that is right after the 500th round.
        if (heard.size() >= ramp.size())
            QCOMPARE(mixer.IsPlaying(2, &sound), false);
    }
    QVERIFY(std::equal(ramp.begin(), ramp.end(), heard.begin()));
    QVERIFY(std::all_of(heard.begin() + qsizetype(ramp.size()), heard.end(),
        [](std::int16_t s) { return s == 0; }));
    QVERIFY(!mixer.AnyPlaying());
}

void TstMixer::soundsOnTwoChannelsAreAddedAndClipped()
{
    const Samples quiet(100, 1000), loud(50, 30000);
    TSoundMixer mixer(2);
    mixer.Start(0, &quiet.sound);
    mixer.Start(1, &loud.sound);
    const auto out = Render(mixer, 100);
    QCOMPARE(out[0], std::int16_t(31000));
    QCOMPARE(out[1], std::int16_t(-31000));
    QCOMPARE(out[2 * 60], std::int16_t(1000)); // the loud one ended, the quiet one went on
    // One sound is started on both channels, and both play it from the start, so the position
    // belongs to the channel. The sums of 60000 and -60000 must stop at the 16-bit limits instead
    // of wrapping round.
    mixer.Start(1, &loud.sound);
    mixer.Start(0, &loud.sound);
    const auto clipped = Render(mixer, 1);
    QCOMPARE(clipped[0], std::int16_t(32767));
    QCOMPARE(clipped[1], std::int16_t(-32768));
}

void TstMixer::startingAgainPlaysFromTheFirstFrameAndHaltIsSilentAtOnce()
{
    std::vector<std::int16_t> ramp(2 * 100);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::int16_t(10 * i);
    const TMixSound sound { ramp.data(), 100 };
    const Samples other(100, 7);
    TSoundMixer mixer(1);
    mixer.Start(0, &sound);
    Render(mixer, 30);
    mixer.Start(0, &sound);
    // Frame n has the left sample 20 * n, so a restart gives 0, 20, 40, where carrying on after 30
    // frames would give 600.
    QCOMPARE(Left(Render(mixer, 3)), (std::vector<std::int16_t> { 0, 20, 40 }));
    // Starting another sound on a busy channel replaces the one there, and IsPlaying() answers for
    // the pair of channel and sound.
    mixer.Start(0, &other.sound);
    QVERIFY(!mixer.IsPlaying(0, &sound));
    QVERIFY(mixer.IsPlaying(0, &other.sound));
    QCOMPARE(Left(Render(mixer, 2)), (std::vector<std::int16_t> { 7, 7 }));
    mixer.Halt(0);
    QVERIFY(!mixer.AnyPlaying());
    QCOMPARE(Left(Render(mixer, 2)), (std::vector<std::int16_t> { 0, 0 }));
}

void TstMixer::theFadeFallsSmoothlyToSilenceAndIsClearedForTheNextOpening()
{
    // 2000 frames outlast the 10 + 161 rendered before the next start, so the silence checked
    // comes from the fade and not from the sound's end.
    const Samples steady(2000, 20000);
    TSoundMixer mixer(1);
    mixer.Start(0, &steady.sound);
    Render(mixer, 10);
    mixer.FadeOut(100);
    std::vector<std::int16_t> left;
    // Rounds of 23 do not divide 100: the fade ends within the fifth, so its curve must carry on
    // smoothly across rounds. FadedFrames() goes on counting beyond the fade's length, to 161.
    for (int round = 0; round < 7; ++round) {
        const auto out = Left(Render(mixer, 23));
        left.insert(left.end(), out.begin(), out.end());
    }
    QCOMPARE(mixer.FadedFrames(), 7 * 23);
    QCOMPARE(left.front(), std::int16_t(20000));
    for (std::size_t i = 1; i < left.size(); ++i) {
        QVERIFY2(left[i] <= left[i - 1], qPrintable(QString::number(i)));
        // 20,000 falling over 100 frames on a raised cosine: no step above pi/2 * 200.
        QVERIFY2(left[i - 1] - left[i] <= 315, qPrintable(QString::number(i)));
    }
    QVERIFY(std::all_of(left.begin() + 100, left.end(), [](std::int16_t s) { return s == 0; }));

    mixer.ClearFade();
    mixer.Start(0, &steady.sound);
    QCOMPARE(Left(Render(mixer, 1)).front(), std::int16_t(20000));
}

// The game frees a sound while the server's thread goes on mixing; under the address
// sanitizer a round still reading the freed samples is caught.
void TstMixer::aHaltedSoundIsFreedWhileTheOutputMixesWithoutBeingRead()
{
    TSoundMixer mixer(2);
    std::atomic<bool> stop { false };
    std::atomic<long> rounds { 0 };
    std::thread output([&] {
        std::vector<std::int16_t> out(2 * 4096);
        while (!stop.load()) {
            mixer.Render(out.data(), 4096);
            ++rounds;
        }
    });
    // The order matters: Halt() keeps later rounds off the sound, WaitOutOfRender() lets a round
    // already under way finish, and only then may the samples be freed.
    for (int i = 0; i < 3000; ++i) {
        auto samples = std::make_unique<Samples>(8192, std::int16_t(i % 100 + 1));
        mixer.Start(i % 2, &samples->sound);
        const long seen = rounds.load();
        // On passes where i is a multiple of 7 a round must finish before the halt; the others
        // halt at once, so halts fall at varied points of a round.
        while (rounds.load() == seen && i % 7 == 0)
            std::this_thread::yield();
        mixer.Halt(i % 2);
        mixer.WaitOutOfRender();
        samples.reset();
    }
    // The checks come after join() because a failing QVERIFY returns at once, and destroying a
    // thread not yet joined ends the program.
    stop = true;
    output.join();
    QVERIFY(rounds.load() > 0);
    QVERIFY(!mixer.AnyPlaying());
}

QTEST_APPLESS_MAIN(TstMixer)
#include "tst_mixer.moc"
