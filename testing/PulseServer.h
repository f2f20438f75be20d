// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

/// A PulseAudio server of the test's own, as a user's desktop runs one, with a null sink in
/// the game's output format (22,050 Hz, stereo, 16-bit) whose monitor can be recorded sample
/// for sample. It lives in a folder of its own and is stopped by its pid; programs started
/// while it runs (and SDL in this process) reach it through PULSE_SERVER.
class TPulseServer
{
public:
    TPulseServer();
    ~TPulseServer();
    TPulseServer(const TPulseServer &) = delete;
    TPulseServer &operator=(const TPulseServer &) = delete;

    /// Empty when the server runs; otherwise why it does not.
    QString Problem() const { return m_problem; }
    QString Socket() const;
    /// Runs a PulseAudio tool (pactl, parec) against this server; its standard output.
    QByteArray Tool(const QString &program, const QStringList &arguments) const;

    /// Records the null sink's monitor until Stop.
    class Recording
    {
    public:
        explicit Recording(const TPulseServer &server);
        ~Recording();
        /// The samples recorded, left and right interleaved.
        std::vector<qint16> Stop();

    private:
        void WaitForMore(qint64 bytes);
        QProcess m_parec;
        QString m_file;
    };

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_problem;
};
