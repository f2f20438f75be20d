// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

/// A recording of a null sink's monitor, sample for sample, by a recorder that writes raw
/// 16-bit stereo at 22,050 Hz to its standard output, into a file, until Stop.
class TMonitorRecording
{
public:
    TMonitorRecording(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment, const QString &file);
    ~TMonitorRecording();
    TMonitorRecording(const TMonitorRecording &) = delete;
    TMonitorRecording &operator=(const TMonitorRecording &) = delete;
    /// The samples recorded, left and right interleaved.
    std::vector<qint16> Stop();
    /// The samples in the file so far, while the recorder still runs.
    std::vector<qint16> SoFar() const;

private:
    void WaitForMore(qint64 bytes, int milliseconds);
    QProcess m_recorder;
    QString m_file;
};

/// A user's sound server of the test's own, as a desktop runs one, with a null sink in the
/// game's output format (22,050 Hz, stereo, 16-bit) whose monitor can be recorded.
class TSoundServer
{
public:
    virtual ~TSoundServer() = default;
    /// Empty when the server runs; otherwise why it does not.
    QString Problem() const { return m_problem; }
    /// Sends the sound output of this process (SDL's) to this server and to no other.
    virtual void ServeThisProcess() const = 0;
    /// Records the null sink's monitor from now on.
    virtual std::unique_ptr<TMonitorRecording> Record() const = 0;
    /// The properties of each stream that plays to the server, as a volume mixer reads them.
    virtual QList<QVariantMap> PlaybackStreams() const = 0;

protected:
    QString m_problem;
};
