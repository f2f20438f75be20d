// SPDX-License-Identifier: GPL-3.0-or-later
// The cues as a family hears them: through a real PulseAudio server and a real PipeWire server
// of the test's own, whose null sink's monitor is recorded sample for sample and whose stream
// list is read as a volume mixer reads it. Every test runs through each server.
#include "sound/SdlSound.h"
#include "testing/PipeWireServer.h"
#include "testing/PulseServer.h"
#include "tests/SoundFiles.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

/// What this thread has done so far: its processor time in ns, and how often it gave the
/// processor up to wait (for a lock, a condition, a file), which being preempted is not.
struct ThreadWork
{
    qint64 cpuNs;
    long waits;
};

ThreadWork ThreadWorkSoFar()
{
    timespec cpu {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return { qint64(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec, usage.ru_nvcsw };
}

constexpr int kRate = 22050;

ToneShape Tone(int milliseconds)
{
    ToneShape shape;
    shape.milliseconds = milliseconds;
    return shape;
}

/// The file's samples as the mixer plays them, 16-bit.
std::vector<int> ToneSamples(const ToneShape &shape)
{
    std::vector<int> samples;
    for (int i = 0; i < ToneFrames(shape); ++i)
        samples.push_back(int(std::lround(32767 * ToneSample(shape, i))));
    return samples;
}

int LargestStep(const std::vector<int> &samples, std::size_t from, std::size_t to)
{
    int largest = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

/// The left channel of a stereo recording.
std::vector<int> Left(const std::vector<qint16> &stereo)
{
    std::vector<int> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TstSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aSoundCutShortByTheEndFadesOutWithoutAStep();
    void theFirstSoundAfterARestIsHeardFromItsFirstSample_data();
    void theFirstSoundAfterARestIsHeardFromItsFirstSample();
    void playReturnsAtOnceWhileTheOutputOpens();
    void theFirstSoundIsHeardSoonAfterThePlay();
    void theMixerListsTheGameByNameWithItsIconAsAGame();

private:
    /// Each server is started when a test first needs it and runs until the end.
    std::map<QString, std::unique_ptr<TSoundServer>> m_servers;
    TSoundServer *m_server = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    std::unique_ptr<SdlSoundService> m_service;
};

void TstSoundServer::initTestCase_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("pulse") << u"pulse"_s;
    QTest::newRow("pipewire") << u"pipewire"_s;
}

void TstSoundServer::init()
{
    QFETCH_GLOBAL(QString, server);
    std::unique_ptr<TSoundServer> &running = m_servers[server];
    if (!running) {
        if (server == u"pulse"_s)
            running = std::make_unique<TPulseServer>();
        else
            running = std::make_unique<TPipeWireServer>();
    }
    m_server = running.get();
    if (!m_server->Problem().isEmpty())
        QSKIP(qPrintable(m_server->Problem()));
    m_server->ServeThisProcess();
    m_home = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_service = std::make_unique<SdlSoundService>(
        std::chrono::seconds(10), SdlSoundIdentity { "Vovedad +", "org.example.vovedad", "Ljud" });
}

void TstSoundServer::cleanup()
{
    m_service.reset();
    QDir::setCurrent(m_home);
    m_dir.reset();
}

void TstSoundServer::cleanupTestCase()
{
    m_server = nullptr;
    m_servers.clear();
}

void TstSoundServer::aSoundCutShortByTheEndFadesOutWithoutAStep()
{
    const ToneShape shape = Tone(1500);
    WriteFile(u"tack.wav"_s, Wave(shape));
    const auto player = m_service->Open("tack.wav");
    const auto recording = m_server->Record();
    player->Play();
    QTest::qWait(400);
    QVERIFY(player->IsPlaying());
    m_service->Rest();
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->IsOpen(), 3000);
    const std::vector<int> heard = Left(recording->Stop());

    const auto first = std::find_if(heard.begin(), heard.end(), [](int s) { return s != 0; });
    const auto last = std::find_if(heard.rbegin(), heard.rend(), [](int s) { return s != 0; });
    QVERIFY2(first != heard.end(), "nothing was heard");
    const std::size_t begin = std::size_t(first - heard.begin());
    const std::size_t end = heard.size() - std::size_t(last - heard.rbegin());
    // Ended early, as the game does when "Avsluta" comes in the middle of a sound.
    QVERIFY2(end - begin < std::size_t(ToneFrames(shape)) * 3 / 4,
        qPrintable(QString::number(end - begin)));
    const int own = LargestStep(ToneSamples(shape), 0, std::size_t(ToneFrames(shape)));
    // The last 10 ms, and the step from the last sample to silence. A loaded machine may be
    // late to mix, and the server then plays a moment of silence inside the sound; the steps
    // into and out of such a gap are not the end's (gaps under load are the benchmark's), so
    // the last 10 ms are counted from after the last millisecond of silence. A sound cut
    // without its fade still ends on a step from its last sample to silence.
    std::size_t from = end - kRate / 100;
    for (std::size_t i = end, zeros = 0; i > from; --i) {
        zeros = heard[i - 1] == 0 ? zeros + 1 : 0;
        if (zeros >= kRate / 1000) {
            from = i + zeros;
            break;
        }
    }
    const int atTheEnd = LargestStep(heard, from, end + 1);
    QVERIFY2(atTheEnd <= own,
        qPrintable(u"a step of %1 at the end; the file's largest is %2"_s.arg(atTheEnd).arg(own)));
}

void TstSoundServer::theFirstSoundAfterARestIsHeardFromItsFirstSample_data()
{
    QTest::addColumn<bool>("bySilence");
    // The output closed, as when the game ends; or resting after a silence, as after a child's
    // pause between two answers (PipeWire's stream is then resumed, not made anew).
    QTest::newRow("rested") << false;
    QTest::newRow("silence") << true;
}

void TstSoundServer::theFirstSoundAfterARestIsHeardFromItsFirstSample()
{
    QFETCH(bool, bySilence);
    if (bySilence)
        m_service = std::make_unique<SdlSoundService>(std::chrono::milliseconds(500),
            SdlSoundIdentity { "Vovedad +", "org.example.vovedad", "Ljud" });
    const ToneShape shape = Tone(300);
    WriteFile(u"rätt.wav"_s, Wave(shape));
    const auto player = m_service->Open("rätt.wav");
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->IsOpen(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 3000);
    if (!bySilence)
        m_service->Rest();
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->IsOpen(), 5000);

    const auto recording = m_server->Record();
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->IsOpen(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 3000);
    const std::vector<int> heard = Left(recording->Stop());

    const std::vector<int> file = ToneSamples(shape);
    const auto fileStart = std::find_if(file.begin(), file.end(), [](int s) { return s != 0; });
    const auto heardStart = std::find_if(heard.begin(), heard.end(), [](int s) { return s != 0; });
    QVERIFY2(heardStart != heard.end(), "nothing was heard");
    // A trimmed stream starts later in the file. Its first 25 ms are compared, up to a gap
    // where a loaded machine was late to mix (the stream then goes on where it was, so a gap
    // loses nothing of the start; gaps under load are measured by the benchmark).
    QCOMPARE(*heardStart, *fileStart);
    const std::size_t frames = std::min<std::size_t>(file.end() - fileStart, kRate / 40);
    QVERIFY(std::size_t(heard.end() - heardStart) >= frames);
    for (std::size_t i = 0; i < frames && heardStart[std::ptrdiff_t(i)] != 0; ++i) {
        if (heardStart[std::ptrdiff_t(i)] != fileStart[std::ptrdiff_t(i)])
            QFAIL(qPrintable(u"sample %1 of the file was heard as %2, not %3"_s
                                 .arg(i + std::size_t(fileStart - file.begin()))
                                 .arg(heardStart[std::ptrdiff_t(i)])
                                 .arg(fileStart[std::ptrdiff_t(i)])));
    }
}

void TstSoundServer::playReturnsAtOnceWhileTheOutputOpens()
{
    WriteFile(u"fel.wav"_s, Wave(Tone(100)));
    const auto player = m_service->Open("fel.wav");
    for (int round = 0; round < 5; ++round) {
        m_service->Rest();
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->IsOpen(), 3000);
        QElapsedTimer clock;
        const ThreadWork before = ThreadWorkSoFar();
        clock.start();
        player->Play();
        const qint64 played = clock.nsecsElapsed();
        const ThreadWork after = ThreadWorkSoFar();
        QVERIFY(player->IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(m_service->IsOpen(), 3000);
        const qint64 opened = clock.nsecsElapsed();
        // Longer on the clock only when a busy machine gave the processor to others meanwhile:
        // a play that waited would have given it up itself, one that spun would have used it.
        const qint64 worked = after.cpuNs - before.cpuNs;
        const long waited = after.waits - before.waits;
        QVERIFY2(played <= 3'000'000 || (waited == 0 && worked <= 3'000'000),
            qPrintable(u"play took %1 ms (%2 ms of processor time, %3 waits); the output opened "
                       u"after %4 ms"_s.arg(played / 1e6)
                           .arg(worked / 1e6)
                           .arg(waited)
                           .arg(opened / 1e6)));
        QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 3000);
    }
}

// The game's first sound, with the output still closed: heard while the child still sees the
// answer it belongs to. The bound leaves room for the recorder's own latency and a busy machine.
void TstSoundServer::theFirstSoundIsHeardSoonAfterThePlay()
{
    WriteFile(u"rätt.wav"_s, Wave(Tone(300)));
    const auto player = m_service->Open("rätt.wav");
    const auto recording = m_server->Record();
    const std::size_t before = recording->SoFar().size();
    QElapsedTimer clock;
    clock.start();
    player->Play();
    qint64 heardAfter = -1;
    while (heardAfter < 0 && clock.elapsed() < 10000) {
        const std::vector<qint16> heard = recording->SoFar();
        if (std::any_of(heard.begin() + std::ptrdiff_t(std::min(before, heard.size())), heard.end(),
                [](qint16 s) { return s != 0; }))
            heardAfter = clock.elapsed();
        else
            QTest::qWait(5);
    }
    QVERIFY2(heardAfter >= 0, "nothing was heard");
    qInfo("heard %lld ms after the play", heardAfter);
    QVERIFY2(heardAfter < 2000, qPrintable(u"heard %1 ms after the play"_s.arg(heardAfter)));
}

void TstSoundServer::theMixerListsTheGameByNameWithItsIconAsAGame()
{
    QFETCH_GLOBAL(QString, server);
    WriteFile(u"vinner.wav"_s, Wave(Tone(1500)));
    const auto player = m_service->Open("vinner.wav");
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->IsOpen(), 3000);
    QList<QVariantMap> streams;
    QTRY_VERIFY_WITH_TIMEOUT(!(streams = m_server->PlaybackStreams()).isEmpty(), 5000);
    QCOMPARE(streams.size(), 1);
    const QVariantMap &stream = streams.front();
    const auto property
        = [&](const char *name) { return stream.value(QString::fromLatin1(name)).toString(); };
    QCOMPARE(property("application.name"), u"Vovedad +"_s);
    QCOMPARE(property("media.name"), u"Ljud"_s);
    // PipeWire's documentation names its roles capitalised ("Game"); a native output may too.
    const QString role = property("media.role");
    QCOMPARE(server == u"pipewire"_s ? role.toLower() : role, u"game"_s);
    // PipeWire's own name for the key; its PulseAudio service shows it as PulseAudio's.
    QCOMPARE(property(server == u"pipewire"_s ? "application.icon-name" : "application.icon_name"),
        u"org.example.vovedad"_s);
}

QTEST_GUILESS_MAIN(TstSoundServer)
#include "tst_soundserver.moc"
