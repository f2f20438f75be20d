// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testing/SoundServer.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A PulseAudio server of the test's own, with its null sink in the game's format. It lives in
/// a folder of its own and is stopped by its pid; programs started while it runs (and SDL in
/// this process) reach it through PULSE_SERVER.
class TPulseServer : public TSoundServer
{
public:
    TPulseServer();
    ~TPulseServer() override;
    TPulseServer(const TPulseServer &) = delete;
    TPulseServer &operator=(const TPulseServer &) = delete;

    QString Socket() const;
    /// Runs a PulseAudio tool (pactl, parec) against this server; its standard output.
    QByteArray Tool(const QString &program, const QStringList &arguments) const;

    void ServeThisProcess() const override;
    /// parec at a short latency, as a PulseAudio client can ask without driving the server.
    std::unique_ptr<TMonitorRecording> Record() const override;
    /// The sink inputs, as pactl lists them.
    QList<QVariantMap> PlaybackStreams() const override;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};
