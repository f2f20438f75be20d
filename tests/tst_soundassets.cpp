// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSound.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The build supplies the source folder as a string literal, which joins with the rest of the path,
// so the sounds are read from the source tree.
const QString kSounds = QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds/");
const QStringList kNames = { u"rätt.wav"_s, u"fel.wav"_s, u"vinner.wav"_s, u"g1.wav"_s,
    u"namvg.wav"_s, u"smack.wav"_s, u"tack.wav"_s };

// The zero defaults double as the answer for a file that cannot be read or is not a wave file, and
// then fail the format checks.
struct WaveFormat
{
    quint16 encoding = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    QByteArray samples;
};

// Walks the RIFF chunks of a wave file for its format and sample data.
WaveFormat ReadWave(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    // RIFF numbers are little-endian, while QDataStream reads big-endian unless told otherwise.
    in.setByteOrder(QDataStream::LittleEndian);
    char tag[4];
    quint32 size = 0;
    in.readRawData(tag, 4);
    in >> size;
    char wave[4];
    in.readRawData(wave, 4);
    if (QByteArray(tag, 4) != "RIFF" || QByteArray(wave, 4) != "WAVE")
        return {};
    WaveFormat format;
    // Ends when fewer than four bytes are left for another tag.
    while (in.readRawData(tag, 4) == 4) {
        in >> size;
        // Chunks are padded to an even length: one of 5 bytes takes up 6, and skipping the pad
        // keeps the next tag aligned. Reading from the file also moves the stream on, as both
        // share its position.
        const QByteArray body = file.read(size + (size & 1));
        QDataStream chunk(body);
        chunk.setByteOrder(QDataStream::LittleEndian);
        if (QByteArray(tag, 4) == "fmt ") {
            quint32 byteRate;
            quint16 blockAlign;
            // The byte rate and block size are read just to get past them to the bit depth.
            chunk >> format.encoding >> format.channels >> format.rate >> byteRate >> blockAlign
                >> format.bits;
        } else if (QByteArray(tag, 4) == "data") {
            // Cuts the pad byte off again so that it is not taken for sound.
            format.samples = body.left(size);
        }
    }
    return format;
}

// Level relative to full scale: samples that all stand at 16384 give about -6 dB. The samples must
// be 16-bit and not empty, since a count of zero divides zero by zero.
double RmsDb(const QByteArray &samples)
{
    const auto *values = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype count = samples.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(values[i]) * values[i];
    return 20 * std::log10(std::sqrt(sum / double(count)) / 32768.0);
}

// In-place radix-2 transform; the length is a power of two.
void Fft(std::vector<std::complex<double>> &a)
{
    const size_t n = a.size();
    // Puts the values in bit-reversed order, which the in-place passes below rely on. With 8
    // values, index 1 (001) trades places with 4 (100); the test i < j keeps a pair from being
    // swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of length len, from pairs up to the whole.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> odd = w * a[i + k + len / 2];
                a[i + k + len / 2] = a[i + k] - odd;
                a[i + k] += odd;
            }
        }
    }
}

// How the energy of a sound divides at a frequency, from Hann-windowed frames of 1024 samples.
struct Spectrum
{
    double total = 0;
    double above = 0;
    double shareAbove() const { return above / total; }
};

Spectrum EnergyAbove(const WaveFormat &wave, double hz)
{
    constexpr size_t frame = 1024;
    const auto *values = reinterpret_cast<const qint16 *>(wave.samples.constData());
    const size_t count = size_t(wave.samples.size() / 2);
    Spectrum spectrum;
    std::vector<std::complex<double>> bins(frame);
    // A last frame that runs past the end is filled up with zeros.
    for (size_t start = 0; start < count; start += frame) {
        for (size_t i = 0; i < frame; ++i) {
            const double sample = start + i < count ? values[start + i] / 32768.0 : 0.0;
            // The Hann weight rises from 0 at the frame's start to 1 at sample 512 and falls
            // again, which limits the leaking of energy into distant frequencies.
            bins[i] = sample * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / frame));
        }
        Fft(bins);
        // Skips bin 0, the constant offset, and the upper half, which mirrors the lower for real
        // input.
        for (size_t k = 1; k < frame / 2; ++k) {
            const double power = std::norm(bins[k]);
            spectrum.total += power;
            // At 22050 Hz the bins are about 21.5 Hz apart, so for 500 Hz bin 24 (about 517 Hz) is
            // the first to count.
            if (double(k) * wave.rate / frame > hz)
                spectrum.above += power;
        }
    }
    return spectrum;
}

// Small laptop speakers play little below this.
constexpr double kSmallSpeakerHz = 500;

} // namespace

// Checks the game's own sound files: which ones there are, their format and length, and how loud
// they are. Samples are read straight from the files, not through the player; the service is used
// just to show that each one opens.
class TstSoundAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theFolderHoldsExactlyTheSevenSounds();
    void eachSoundOpensAndIsShortMono16Bit22050Hz_data();
    void eachSoundOpensAndIsShortMono16Bit22050Hz();
    void noSoundIsMuchLouderThanAnother();
    void eachSoundIsHeardOnASmallSpeaker_data();
    void eachSoundIsHeardOnASmallSpeaker();
    void soundsAreEquallyLoudOnASmallSpeaker();
};

void TstSoundAssets::initTestCase()
{
    qputenv("SDL_AUDIODRIVER", "dummy");
}

void TstSoundAssets::theFolderHoldsExactlyTheSevenSounds()
{
    // Sorting makes the order of kNames irrelevant; an extra file fails the comparison as much as
    // a missing one.
    QStringList expected = kNames;
    expected.sort();
    QCOMPARE(QDir(kSounds).entryList(QDir::Files, QDir::Name), expected);
}

void TstSoundAssets::eachSoundOpensAndIsShortMono16Bit22050Hz_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kNames)
        QTest::newRow(qPrintable(name)) << name;
}

void TstSoundAssets::eachSoundOpensAndIsShortMono16Bit22050Hz()
{
    QFETCH(QString, name);
    const QString path = kSounds + name;

    SdlSoundService service;
    // Throws for a file that cannot be played, which fails the row.
    const auto player = service.Open(path.toStdString());
    QVERIFY(!player->IsPlaying());

    const WaveFormat format = ReadWave(path);
    QCOMPARE(format.encoding, quint16(1));
    QCOMPARE(format.channels, quint16(1));
    QCOMPARE(format.bits, quint16(16));
    QCOMPARE(format.rate, quint32(22050));
    // Two bytes per sample in mono, so 44100 bytes last one second.
    const double seconds = format.samples.size() / 2 / 22050.0;
    QVERIFY2(seconds > 0.05 && seconds < 2.0, qPrintable(QString::number(seconds)));
}

void TstSoundAssets::noSoundIsMuchLouderThanAnother()
{
    // Starts at the top of the scale, with loudest far below it, so that the first sound's level
    // replaces both.
    double quietest = 0;
    double loudest = -200;
    for (const QString &name : kNames) {
        const double level = RmsDb(ReadWave(kSounds + name).samples);
        quietest = std::min(quietest, level);
        loudest = std::max(loudest, level);
    }
    QVERIFY2(
        loudest - quietest < 3.0, qPrintable(u"RMS from %1 to %2 dB"_s.arg(quietest).arg(loudest)));
}

void TstSoundAssets::eachSoundIsHeardOnASmallSpeaker_data()
{
    // Reuses the rows with one name per sound.
    eachSoundOpensAndIsShortMono16Bit22050Hz_data();
}

void TstSoundAssets::eachSoundIsHeardOnASmallSpeaker()
{
    QFETCH(QString, name);
    const double share = EnergyAbove(ReadWave(kSounds + name), kSmallSpeakerHz).shareAbove();
    QVERIFY2(share > 0.75, qPrintable(u"%1 % above 500 Hz"_s.arg(100 * share, 0, 'f', 1)));
}

void TstSoundAssets::soundsAreEquallyLoudOnASmallSpeaker()
{
    // The loudness of the part a small speaker plays: a deep cue cannot pass for loud.
    QStringList levels;
    double quietest = 0;
    double loudest = -200;
    for (const QString &name : kNames) {
        const WaveFormat wave = ReadWave(kSounds + name);
        // The share is turned into decibels and added: if 75 % of the energy lies above the limit,
        // the level drops by about 1.2 dB.
        const double level = RmsDb(wave.samples)
            + 10 * std::log10(EnergyAbove(wave, kSmallSpeakerHz).shareAbove());
        // Kept so that a failure lists the level of each sound, not just the spread.
        levels << u"%1 %2 dB"_s.arg(name).arg(level, 0, 'f', 1);
        quietest = std::min(quietest, level);
        loudest = std::max(loudest, level);
    }
    QVERIFY2(loudest - quietest < 2.0, qPrintable(levels.join(u", "_s)));
}

QTEST_GUILESS_MAIN(TstSoundAssets)
#include "tst_soundassets.moc"
