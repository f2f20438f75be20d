// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testing/SoundServer.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

/// A PipeWire server of the test's own, as a desktop runs one: the daemon with a null sink in
/// the game's format (pipewire.conf beside this file), wireplumber linking streams to it, and a
/// session bus of their own for both. All three live in a folder of their own and are stopped
/// by their pids; programs started while it runs (and SDL in this process) reach it through
/// PIPEWIRE_RUNTIME_DIR.
class TPipeWireServer : public TSoundServer
{
public:
    TPipeWireServer();
    ~TPipeWireServer() override;
    TPipeWireServer(const TPipeWireServer &) = delete;
    TPipeWireServer &operator=(const TPipeWireServer &) = delete;

    /// The server's runtime folder, where its socket is.
    QString RuntimeDir() const { return m_dir.path(); }
    /// Runs a PipeWire tool (pw-dump, pw-cli) against this server; its standard output.
    QByteArray Tool(const QString &program, const QStringList &arguments) const;

    void ServeThisProcess() const override;
    /// pw-record at its own latency: a graph runs at its shortest node's period, and a
    /// recorder asking for a few milliseconds would drive the game's stream at that pace too.
    std::unique_ptr<TMonitorRecording> Record() const override;
    /// The playback streams' nodes, as pw-dump lists them.
    QList<QVariantMap> PlaybackStreams() const override;

private:
    bool Start(QProcess &process, const QString &program, const QStringList &arguments,
        const QString &log);
    bool WaitFor(const std::function<bool()> &ready, const QProcess &process, const QString &log);
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_server;
    QProcess m_manager;
};
