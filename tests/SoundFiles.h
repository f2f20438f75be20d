// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sound files written byte by byte for the sound tests: a soft tone in any PCM layout, as a
// RIFF wave or as AIFF.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <cmath>
#include <cstring>

struct ToneShape
{
    int rate = 22050;
    int channels = 1;
    int bits = 16; ///< 8 (unsigned), 16 or 24 (signed) integer samples, or 32 for float
    int milliseconds = 600;
    double frequency = 440.0;
};

/// The tone's samples, each in [-1, 1], frame after frame.
inline double ToneSample(const ToneShape &shape, int frame)
{
    return 0.25 * std::sin(2 * M_PI * shape.frequency * frame / shape.rate);
}

inline int ToneFrames(const ToneShape &shape)
{
    return int(qint64(shape.rate) * shape.milliseconds / 1000);
}

/// A RIFF wave: PCM for integer samples, IEEE float for 32 bits.
inline QByteArray Wave(const ToneShape &shape)
{
    const int frames = ToneFrames(shape);
    const int bytesPerSample = shape.bits / 8;
    const quint32 dataSize = quint32(frames * shape.channels * bytesPerSample);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataSize + (dataSize & 1));
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(shape.bits == 32 ? 3 : 1) << quint16(shape.channels)
        << quint32(shape.rate) << quint32(shape.rate * shape.channels * bytesPerSample)
        << quint16(shape.channels * bytesPerSample) << quint16(shape.bits);
    out.writeRawData("data", 4);
    out << dataSize;
    for (int i = 0; i < frames; ++i) {
        const double v = ToneSample(shape, i);
        for (int c = 0; c < shape.channels; ++c) {
            if (shape.bits == 8) {
                out << quint8(128 + std::lround(127 * v));
            } else if (shape.bits == 16) {
                out << qint16(std::lround(32767 * v));
            } else if (shape.bits == 24) {
                const qint32 s = qint32(std::lround(8388607 * v));
                out << quint8(s & 0xFF) << quint8((s >> 8) & 0xFF) << quint8((s >> 16) & 0xFF);
            } else {
                float f = float(v);
                quint32 bitsOfF;
                std::memcpy(&bitsOfF, &f, sizeof f);
                out << bitsOfF;
            }
        }
    }
    if (dataSize & 1)
        out << quint8(0);
    return bytes;
}

/// An AIFF file of signed 16-bit big-endian samples.
inline QByteArray Aiff(const ToneShape &shape)
{
    const int frames = ToneFrames(shape);
    const quint32 dataSize = quint32(frames * shape.channels * 2);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData("FORM", 4);
    out << quint32(4 + 26 + 16 + dataSize);
    out.writeRawData("AIFFCOMM", 8);
    out << quint32(18) << quint16(shape.channels) << quint32(frames) << quint16(16);
    // The rate as an 80-bit extended float: sign and exponent, then a 64-bit mantissa.
    int exponent = 0;
    while ((quint64(1) << (exponent + 1)) <= quint64(shape.rate))
        ++exponent;
    out << quint16(16383 + exponent) << (quint64(shape.rate) << (63 - exponent));
    out.writeRawData("SSND", 4);
    out << quint32(8 + dataSize) << quint32(0) << quint32(0);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < shape.channels; ++c)
            out << qint16(std::lround(32767 * ToneSample(shape, i)));
    return bytes;
}
