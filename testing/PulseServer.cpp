// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/PulseServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace {

// The rest of the environment is kept; only the server's address is replaced, so a tool never
// talks to the user's server.
QProcessEnvironment ClientEnvironment(const QString &socket)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    return environment;
}

} // namespace

// Starts the server and polls until it answers. Success returns from inside the loop with
// m_problem untouched; every other way out sets it.
TPulseServer::TPulseServer()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // parec and pactl are checked up front, so that a missing tool is reported here and not later
    // as an empty recording or stream list.
    if (pulseaudio.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        m_problem = QStringLiteral("PulseAudio is not installed (pulseaudio, pulseaudio-utils)");
        return;
    }
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no folder for the server");
        return;
    }
    // Its home, configuration and runtime folder are the test's, never the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        environment.insert(QString::fromLatin1(name), m_dir.path());
    // Left in place, it could point the new server's own client code at the user's server.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // Nothing creates this socket, so the server finds no session bus and cannot reach the user's.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
    // With -n the default script is skipped, so just the two modules given by -L are loaded.
    // --daemonize=no keeps the server the child whose pid is known, and --exit-idle-time=-1 keeps
    // it running while no client is connected. Anonymous access lets clients in without a cookie
    // from the user's home.
    m_server.start(pulseaudio,
        { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
            QStringLiteral("module-null-sink sink_name=null rate=22050 channels=2 format=s16le"),
            QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + Socket() });
    if (!m_server.waitForStarted(5000)) {
        m_problem = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_server.state() != QProcess::Running)
            break;
        // The socket file can exist before the server answers, so pactl must also get a reply.
        // Testing the file first avoids starting a tool that is bound to fail.
        if (QFile::exists(Socket()) && !Tool(QStringLiteral("pactl"), { "info" }).isEmpty())
            return;
        QThread::msleep(20);
    }
    // Reached when the time ran out or the server ended; its log, error output included, becomes
    // the message.
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    m_problem
        = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(log.readAll());
}

TPulseServer::~TPulseServer()
{
    // Without this a server that never started would have pid 0, and kill would signal the test's
    // own process group.
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGTERM);
    if (!m_server.waitForFinished(5000)) {
        ::kill(pid_t(m_server.processId()), SIGKILL);
        m_server.waitForFinished(5000);
    }
}

// The server's module, the tools and SDL in this process all take the path from here, so they
// cannot disagree.
QString TPulseServer::Socket() const
{
    return m_dir.filePath(QStringLiteral("native"));
}

QByteArray TPulseServer::Tool(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(ClientEnvironment(Socket()));
    tool.start(program, arguments);
    // A timeout and an error exit both give an empty result, which the constructor reads as "not
    // ready yet".
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

// The variables stay set for the whole process. Call this before SDL opens its audio, as the
// driver is chosen then.
void TPulseServer::ServeThisProcess() const
{
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(Socket()));
    // No PipeWire server is reached by accident.
    qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("none"))));
}

std::unique_ptr<TMonitorRecording> TPulseServer::Record() const
{
    // Records the monitor of the sink named "null", that is, whatever is played into it. At 22050
    // Hz, two channels and 16 bits, 5 ms are about 110 frames or 441 bytes, so samples arrive in
    // small pieces.
    return std::make_unique<TMonitorRecording>(QStringLiteral("parec"),
        QStringList { QStringLiteral("--device=null.monitor"), QStringLiteral("--raw"),
            QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
            QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=5") },
        ClientEnvironment(Socket()), m_dir.filePath(QStringLiteral("monitor.raw")));
}

QList<QVariantMap> TPulseServer::PlaybackStreams() const
{
    QList<QVariantMap> streams;
    const QJsonArray inputs
        = QJsonDocument::fromJson(Tool(QStringLiteral("pactl"),
                                      { QStringLiteral("--format=json"), QStringLiteral("list"),
                                          QStringLiteral("sink-inputs") }))
              .array();
    // Keeps just the properties of each input; its index, volume and other fields are dropped. A
    // failed pactl gives an empty list, the same as no stream playing.
    for (const QJsonValue &input : inputs)
        streams.append(input[QStringLiteral("properties")].toObject().toVariantMap());
    return streams;
}
