// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSound.h"
#include "sound/SoundPlayer.h"
#include "tests/SoundFiles.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A mono 16-bit 22050 Hz wave of a soft tone. Sounds that are only looked at while playing are
// made long, so that a slow machine cannot end them early.
QByteArray Wave(int milliseconds, double frequency = 440.0)
{
    // The remaining properties keep the ToneShape defaults. The inner call picks the overload that
    // takes a ToneShape, not this one again.
    ToneShape shape;
    shape.milliseconds = milliseconds;
    shape.frequency = frequency;
    return Wave(shape);
}

// A fixture that cannot be read comes back empty; the test that uses it checks for that before
// anything else.
QByteArray Fixture(const QString &name)
{
    QFile file(QStringLiteral(SOUND_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixed seed gives the same bytes on every run, so a failing row can be repeated.
QByteArray RandomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// Takes the wave by value, so the caller's copy stays intact, and overwrites as many bytes as the
// value has, so the length does not change. The offsets used here fit the plain 44-byte wave
// header.
QByteArray WithHeader(QByteArray wave, int offset, QByteArrayView value)
{
    wave.replace(offset, value.size(), value.toByteArray());
    return wave;
}

// Low byte first, as wave headers store numbers: 22050 is 0x5622 and becomes 22 56.
QByteArray Le16(quint16 v)
{
    QByteArray bytes;
    bytes.append(char(v & 0xFF)).append(char(v >> 8));
    return bytes;
}

// The low half goes first, so 0x7FFFFFF0 becomes F0 FF FF 7F.
QByteArray Le32(quint32 v)
{
    return Le16(quint16(v & 0xFFFF)) + Le16(quint16(v >> 16));
}

// Names are relative and land in the temporary folder set by init(). A failed check here marks the
// test as failed but returns from this helper only, not from the calling test.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives access to StartCount() and PlayError(). Casting to a reference makes a player of another
// type throw instead of yielding a null pointer; the player itself must not be null.
SdlSoundPlayer &Sdl(const std::unique_ptr<ISoundPlayer> &player)
{
    return dynamic_cast<SdlSoundPlayer &>(*player);
}

// Collects what is written to standard error while it lives.
class StderrCapture
{
public:
    // Works on the descriptor, not on a stream: a copy of the real standard error is put aside and
    // descriptor 2 is pointed at a temporary file, so output written by libraries in this process
    // is caught too.
    StderrCapture()
        : m_file(std::tmpfile())
        , m_saved(dup(STDERR_FILENO))
    {
        // Text still buffered belongs to the real standard error and must leave before the switch.
        std::fflush(stderr);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    // Without Stop() standard error would go on pointing at the temporary file after the capture
    // is gone.
    ~StderrCapture()
    {
        Stop();
        std::fclose(m_file);
    }
    // Ends the capture as well as reading it, so whatever is written afterwards goes to the real
    // standard error again.
    QString Text()
    {
        Stop();
        // The duplicated descriptor shares its position with m_file, which therefore stands after
        // the last byte written.
        std::rewind(m_file);
        QByteArray text;
        char buffer[512];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, m_file))
            text.append(buffer, qsizetype(n));
        return QString::fromUtf8(text);
    }

private:
    // Called from both Text() and the destructor; the -1 left in m_saved makes the second call do
    // nothing.
    void Stop()
    {
        if (m_saved < 0)
            return;
        // Flushing before switching back sends the last buffered text to the file and not to the
        // terminal.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    std::FILE *m_file;
    // The copy of the original standard error, or -1 once it has been put back.
    int m_saved;
};

/// How many of this process's threads are SDL's audio threads, mixing or waiting to.
int AudioThreads()
{
    int count = 0;
    // Linux lists each thread of the process as a folder here, with the thread's name in its comm
    // file.
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid) + u"/comm"_s);
        // A thread that ends between the listing and this open is simply not counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("SDLAudio"))
            ++count;
    }
    return count;
}

} // namespace

// Runs the sound service on real files written to a fresh temporary folder for each test, with
// SDL's dummy driver so that nothing is heard. Tests open a file through the service, start the
// player they get back, and judge it by IsPlaying(), the number of starts and the last error.
// Playing goes on in the background, so states that come about over time are polled with a timeout
// instead of being checked once.
class TstSdlSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aFileThatCannotBeOpenedThrowsNamingItAndWhy_data();
    void aFileThatCannotBeOpenedThrowsNamingItAndWhy();
    void everyKindOfFileEitherPlaysOrIsRefusedByName_data();
    void everyKindOfFileEitherPlaysOrIsRefusedByName();
    void aNamedPipeIsRefusedWithoutWaitingForAWriter();
    void aFileLargerThanAnySoundNeedsIsRefusedBeforeItIsRead_data();
    void aFileLargerThanAnySoundNeedsIsRefusedBeforeItIsRead();
    void anOpenedSoundWaitsForPlay();
    void aSecondPlayWhilePlayingDoesNotRestart();
    void playAfterTheEndPlaysAgainFromTheStart();
    void twoDifferentSoundsPlayAtOnce();
    void manySoundsEachKeepAChannelOfTheirOwn();
    void aPlayerOutlivesItsService();
    void withoutAWorkingDeviceItPlaysSilentlyAndSaysSoOnce();
    void afterASilenceTheDeviceClosesAndTheNextSoundOpensIt();
    void aSoundStillPlayingKeepsTheDeviceOpen();
    void restingClosesTheDeviceWithoutWaitingForTheSilence();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The working directory to return to before the temporary folder is deleted.
    QString m_home;
    // The service used by a test; some tests replace it with one that has a shorter silence before
    // closing.
    std::unique_ptr<SdlSoundService> m_service;
};

void TstSdlSound::initTestCase()
{
    // Run by hand as under CTest: silent, and the fallback below is the only one.
    qputenv("SDL_AUDIODRIVER", "dummy");
}

// Making the temporary folder current lets tests pass bare names such as smack.wav, which are also
// what the error messages are expected to quote.
void TstSdlSound::init()
{
    m_home = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_service = std::make_unique<SdlSoundService>();
}

void TstSdlSound::cleanup()
{
    // The service goes first, and the process steps out of the folder before QTemporaryDir deletes
    // it.
    m_service.reset();
    QDir::setCurrent(m_home);
    m_dir.reset();
}

void TstSdlSound::aFileThatCannotBeOpenedThrowsNamingItAndWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("message");

    // A null array means that no file is written at all. The next row's QByteArray("") is empty
    // but not null, so there a file of zero bytes is created.
    QTest::newRow("missing") << u"rätt.wav"_s << QByteArray() << false
                             << u"Cannot open sound file rätt.wav: file not found"_s;
    QTest::newRow("empty") << u"fel.wav"_s << QByteArray("") << false
                           << u"Cannot open sound file fel.wav: the file is empty"_s;
    // The expected text stops at the bracket because the test compares only the start of the
    // message; the reason inside the brackets is left open.
    QTest::newRow("garbage") << u"smack.wav"_s << QByteArray("no sound in here, just words")
                             << false
                             << u"Cannot open sound file smack.wav: not a playable wave file ("_s;
    // A tone of 0 milliseconds yields a proper header followed by no samples.
    QTest::newRow("header without samples")
        << u"tack.wav"_s << Wave(0) << false
        << u"Cannot open sound file tack.wav: the file holds no sound"_s;
    QTest::newRow("folder") << u"g1.wav"_s << QByteArray() << true
                            << u"Cannot open sound file g1.wav: it is a folder, not a file"_s;
}

void TstSdlSound::aFileThatCannotBeOpenedThrowsNamingItAndWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, isFolder);
    QFETCH(QString, message);
    if (isFolder)
        QVERIFY(QDir().mkdir(name));
    else if (!content.isNull())
        WriteFile(name, content);

    try {
        m_service->Open(name.toStdString());
        QFAIL("Open did not throw");
    } catch (const ESoundOpenError &error) {
        const QString what = QString::fromStdString(error.what());
        QVERIFY2(what.startsWith(message), qPrintable(what));
    }
}

void TstSdlSound::everyKindOfFileEitherPlaysOrIsRefusedByName_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("plays");

    const auto tone = [](int rate, int channels, int bits) {
        ToneShape shape;
        shape.rate = rate;
        shape.channels = channels;
        shape.bits = bits;
        return Wave(shape);
    };
    const QByteArray plain = tone(22050, 1, 16);
    QTest::newRow("22 kHz mono 16-bit") << plain << true;
    QTest::newRow("8-bit") << tone(22050, 1, 8) << true;
    QTest::newRow("24-bit") << tone(22050, 1, 24) << true;
    QTest::newRow("32-bit float") << tone(22050, 1, 32) << true;
    QTest::newRow("stereo") << tone(22050, 2, 16) << true;
    QTest::newRow("44.1 kHz") << tone(44100, 1, 16) << true;
    QTest::newRow("48 kHz") << tone(48000, 1, 16) << true;
    QTest::newRow("8-bit stereo 48 kHz") << tone(48000, 2, 8) << true;
    QTest::newRow("AIFF") << Aiff(ToneShape()) << true;
    QTest::newRow("FLAC") << Fixture("tone.flac") << true;
    QTest::newRow("Ogg Vorbis") << Fixture("tone.ogg") << true;
    QTest::newRow("Sun audio") << Fixture("tone.au") << false;
    // The header still promises all the samples while half of the file is gone; what is left has
    // to play.
    QTest::newRow("samples cut short") << plain.left(plain.size() / 2) << true;
    // Thirty bytes end inside the format chunk, which runs up to byte 36.
    QTest::newRow("header cut short") << plain.left(30) << false;
    // Joins the 12 bytes of RIFF and WAVE tags straight to the data chunk at 36, dropping the
    // 24-byte format chunk.
    QTest::newRow("no format chunk") << plain.left(12) + plain.mid(36) << false;
    // In this header the encoding sits at byte 20, the channel count at 22, the rate at 24 and the
    // data size at 40.
    QTest::newRow("no channels") << WithHeader(plain, 22, Le16(0)) << false;
    QTest::newRow("rate 0") << WithHeader(plain, 24, Le32(0)) << false;
    QTest::newRow("unknown encoding") << WithHeader(plain, 20, Le16(0x7777)) << false;
    // The size field claims nearly 2 GB, yet the file plays with the samples it really has.
    QTest::newRow("data longer than the file") << WithHeader(plain, 40, Le32(0x7FFFFFF0)) << true;
    QTest::newRow("text") << QByteArray("Hej! Det h\xE4r \xE4r ingen ljudfil.\r\n") << false;
    QTest::newRow("a few bytes of text") << QByteArray("inget ljud\n") << false;
    QTest::newRow("one random byte") << RandomBytes(1, 1) << false;
    QTest::newRow("random bytes") << RandomBytes(4096, 2) << false;
    QTest::newRow("random bytes after RIFF") << "RIFF" + RandomBytes(4096, 3) << false;
    // After an intact header the noise is just samples, so this one has to open, unlike the random
    // rows above.
    QTest::newRow("random bytes after a wave header")
        << plain.left(44) + RandomBytes(16384, 4) << true;
}

void TstSdlSound::everyKindOfFileEitherPlaysOrIsRefusedByName()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, plays);
    // An unreadable fixture would otherwise be written as an empty file, and its refusal would let
    // a row that expects refusal pass for the wrong reason.
    QVERIFY(!content.isEmpty());
    WriteFile(u"smack.wav"_s, content);
    std::unique_ptr<ISoundPlayer> player;
    QString refusal;
    try {
        player = m_service->Open("smack.wav");
    } catch (const ESoundOpenError &error) {
        refusal = QString::fromStdString(error.what());
    }
    // A refusal must arrive as an ESoundOpenError naming the file; another kind of exception is
    // not caught here and fails the test.
    if (!plays) {
        QVERIFY2(!player, "the file was opened");
        QVERIFY2(refusal.startsWith(u"Cannot open sound file smack.wav: "), qPrintable(refusal));
        return;
    }
    QVERIFY2(player, qPrintable(refusal));
    player->Play();
    QVERIFY(player->IsPlaying());
    QVERIFY(Sdl(player).PlayError().empty());
    QCOMPARE(Sdl(player).StartCount(), 1);
}

void TstSdlSound::aFileLargerThanAnySoundNeedsIsRefusedBeforeItIsRead_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("plays");
    // The rows follow the constant, but the message expected in the test spells out 8 MB, so the
    // two have to be kept in step.
    const auto limit = qint64(SdlSoundService::MaxFileBytes);
    QTest::newRow("at the limit") << limit << true;
    QTest::newRow("one byte more") << limit + 1 << false;
    QTest::newRow("500 MB") << qint64(500) * 1024 * 1024 << false;
}

void TstSdlSound::aFileLargerThanAnySoundNeedsIsRefusedBeforeItIsRead()
{
    // The RIFF size at byte 4 leaves out the first 8 bytes of the file and the data size at 40
    // leaves out the 44-byte header: for a file of 1000 bytes they are 992 and 956.
    QFETCH(qint64, size);
    QFETCH(bool, plays);
    // A real wave whose samples run on in silence to the size, the rest of the file left
    // sparse so that it costs no disk.
    const QByteArray header = WithHeader(
        WithHeader(Wave(100), 4, Le32(quint32(size - 8))), 40, Le32(quint32(size - 44)));
    WriteFile(u"vinner.wav"_s, header);
    QVERIFY(QFile::resize(u"vinner.wav"_s, size));
    try {
        const std::unique_ptr<ISoundPlayer> player = m_service->Open("vinner.wav");
        QVERIFY2(plays, "the file was opened");
    } catch (const ESoundOpenError &error) {
        QVERIFY2(!plays, error.what());
        QCOMPARE(QString::fromStdString(error.what()),
            u"Cannot open sound file vinner.wav: the file is larger than 8 MB, more than any "
            "sound of the game needs"_s);
    }
}

void TstSdlSound::aNamedPipeIsRefusedWithoutWaitingForAWriter()
{
    QCOMPARE(mkfifo("tack.wav", 0600), 0);
    // Opening a pipe for reading blocks until someone opens it for writing, so the attempt runs on
    // another thread. A future from std::async also waits in its destructor, so a stuck attempt
    // must be released before the test returns.
    auto opening = std::async(std::launch::async, [this] {
        try {
            m_service->Open("tack.wav");
        } catch (const ESoundOpenError &error) {
            return QString::fromStdString(error.what());
        }
        // Reached when Open() did not throw; the empty text then fails the comparison at the end.
        return QString();
    });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the waiting read see an empty pipe, so the test can end and say why.
        const int writer = open("tack.wav", O_WRONLY);
        close(writer);
        opening.wait();
        QFAIL("opening a named pipe waited for a writer");
    }
    QCOMPARE(opening.get(), u"Cannot open sound file tack.wav: it is not a plain file"_s);
}

void TstSdlSound::anOpenedSoundWaitsForPlay()
{
    WriteFile(u"rätt.wav"_s, Wave(150));
    const auto player = m_service->Open("rätt.wav");
    QCOMPARE(player->FileName(), std::string("rätt.wav"));
    QVERIFY(!player->IsPlaying());
    // A sound that is not playing could also have ended already; a start count of 0 shows that it
    // never began.
    QCOMPARE(Sdl(player).StartCount(), 0);
}

void TstSdlSound::aSecondPlayWhilePlayingDoesNotRestart()
{
    WriteFile("fel.wav", Wave(1500));
    const auto player = m_service->Open("fel.wav");
    player->Play();
    QVERIFY(player->IsPlaying());
    // 50 ms into a 1500 ms tone the second Play() surely meets a sound in progress, and the start
    // count staying at 1 shows it was ignored.
    QTest::qWait(50);
    player->Play();
    QVERIFY(player->IsPlaying());
    QCOMPARE(Sdl(player).StartCount(), 1);
    QVERIFY(Sdl(player).PlayError().empty());
}

void TstSdlSound::playAfterTheEndPlaysAgainFromTheStart()
{
    WriteFile("fel.wav", Wave(200));
    const auto player = m_service->Open("fel.wav");
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 5000);

    // Started before Play(), so the measured time cannot come out shorter than the playing. The
    // bound of 120 ms is set well below the tone's 200 ms to leave a margin.
    QElapsedTimer clock;
    clock.start();
    player->Play();
    QCOMPARE(Sdl(player).StartCount(), 2);
    QVERIFY(player->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 5000);
    // Resumed at the end it would stop at once; from the start it lasts about its length.
    QVERIFY2(clock.elapsed() >= 120, qPrintable(QString::number(clock.elapsed())));
}

void TstSdlSound::twoDifferentSoundsPlayAtOnce()
{
    WriteFile("vinner.wav", Wave(1500, 523.0));
    WriteFile("g1.wav", Wave(1500, 659.0));
    const auto vinner = m_service->Open("vinner.wav");
    const auto g1 = m_service->Open("g1.wav");
    vinner->Play();
    g1->Play();
    // Both are asked after both have started, so a second sound that cut off the first would show.
    QVERIFY(vinner->IsPlaying());
    QVERIFY(g1->IsPlaying());
}

void TstSdlSound::manySoundsEachKeepAChannelOfTheirOwn()
{
    WriteFile("smack.wav", Wave(1500));
    std::vector<std::unique_ptr<ISoundPlayer>> players;
    // All the players share one file but must not share a channel: if a later one took over an
    // earlier one's, the loop of checks below would find the earlier one stopped.
    for (int i = 0; i < 24; ++i)
        players.push_back(m_service->Open("smack.wav"));
    for (auto &player : players)
        player->Play();
    for (auto &player : players)
        QVERIFY(player->IsPlaying());
    // Closing one player stops only its own sound; a player opened after it starts silent.
    players.erase(players.begin() + 3);
    players.push_back(m_service->Open("smack.wav"));
    QVERIFY(players.front()->IsPlaying());
    QVERIFY(!players.back()->IsPlaying());
}

void TstSdlSound::aPlayerOutlivesItsService()
{
    WriteFile("tack.wav", Wave(1500));
    auto player = m_service->Open("tack.wav");
    // The player has to keep alive whatever it needs from the service, since it is first played
    // after the service is gone.
    m_service.reset();
    player->Play();
    QVERIFY(player->IsPlaying());
    player.reset();

    // The device closed with the last player and opens again for a new service.
    m_service = std::make_unique<SdlSoundService>();
    player = m_service->Open("tack.wav");
    player->Play();
    QVERIFY(player->IsPlaying());
}

void TstSdlSound::withoutAWorkingDeviceItPlaysSilentlyAndSaysSoOnce()
{
    WriteFile("namvg.wav", Wave(1500));
    // Environment variables last beyond a test, so the dummy driver is remembered and put back for
    // the tests that follow.
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    QString said;
    {
        StderrCapture capture;
        // Two rounds with a service each but a single line expected: the message is given once for
        // the process, not once per service.
        for (int round = 0; round < 2; ++round) {
            SdlSoundService service;
            const auto player = service.Open("namvg.wav");
            player->Play();
            // Without a device the player still reports that it is playing.
            QVERIFY(player->IsPlaying());
            // The output opens in the background; the line is said once it has.
            QTRY_VERIFY_WITH_TIMEOUT(service.IsOpen(), 2000);
        }
        // Read while the capture is alive, because its destructor closes the file.
        said = capture.Text();
    }
    qputenv("SDL_AUDIODRIVER", driver);
    // Compares the whole text, so anything else written to standard error during the two rounds
    // fails the test too.
    QCOMPARE(said, u"vovedad: no sound device found, playing silently\n"_s);
}

// The test methods defined below still run: moc takes the slots from the class declaration, which
// is complete by this point.
QTEST_GUILESS_MAIN(TstSdlSound)
#include "tst_sound.moc"

void TstSdlSound::afterASilenceTheDeviceClosesAndTheNextSoundOpensIt()
{
    // Replaces the service from init() by one that closes the device after 300 ms of silence.
    m_service = std::make_unique<SdlSoundService>(std::chrono::milliseconds(300));
    WriteFile("smack.wav", Wave(100));
    const auto player = m_service->Open("smack.wav");
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->IsOpen(), 2000);
    // The thread names itself once it runs.
    QTRY_COMPARE_WITH_TIMEOUT(AudioThreads(), 1, 1000);

    // The tone takes 100 ms and the silence 300, so the device should close after roughly 400 ms,
    // far inside the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->IsOpen(), 5000);
    // Nothing is left to wake for the silence.
    QTRY_COMPARE_WITH_TIMEOUT(AudioThreads(), 0, 1000);
    QVERIFY(!player->IsPlaying());

    player->Play();
    QVERIFY(player->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(m_service->IsOpen(), 2000);
    // The player made before the device closed is used again as it is, and its second start is
    // counted.
    QCOMPARE(Sdl(player).StartCount(), 2);
    QVERIFY(Sdl(player).PlayError().empty());
    QTRY_COMPARE_WITH_TIMEOUT(AudioThreads(), 1, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 5000);
}

void TstSdlSound::aSoundStillPlayingKeepsTheDeviceOpen()
{
    m_service = std::make_unique<SdlSoundService>(std::chrono::milliseconds(200));
    WriteFile("vinner.wav", Wave(1500));
    WriteFile("g1.wav", Wave(1500));
    const auto vinner = m_service->Open("vinner.wav");
    const auto g1 = m_service->Open("g1.wav");
    vinner->Play();
    // Three times the 200 ms silence, yet well inside the 1500 ms tone: the silence must not be
    // counted from Play() while a sound is still going.
    QTest::qWait(600);
    QVERIFY(m_service->IsOpen());
    QVERIFY(vinner->IsPlaying());
    // Another sound joins the one playing, as on a device that never closed.
    g1->Play();
    QVERIFY(g1->IsPlaying());
    QVERIFY(vinner->IsPlaying());
    // A count of 1 rules out that the sound was stopped and started again along the way.
    QCOMPARE(Sdl(vinner).StartCount(), 1);
}

void TstSdlSound::restingClosesTheDeviceWithoutWaitingForTheSilence()
{
    WriteFile("tack.wav", Wave(1500));
    const auto player = m_service->Open("tack.wav");
    player->Play();
    // Comes right after Play(), when the tone has barely begun.
    m_service->Rest();
    // Closing stops the sound, long before the silence would have closed the device.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->IsOpen(), 2000);
    QVERIFY(!player->IsPlaying());
    // Rest() does not use up the player or the service: the next Play() works and counts as a
    // second start.
    player->Play();
    QVERIFY(player->IsPlaying());
    QCOMPARE(Sdl(player).StartCount(), 2);
}
