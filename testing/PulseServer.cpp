// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/PulseServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstring>

namespace {

QProcessEnvironment ClientEnvironment(const QString &socket)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    return environment;
}

} // namespace

TPulseServer::TPulseServer()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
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
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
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
        if (QFile::exists(Socket()) && !Tool(QStringLiteral("pactl"), { "info" }).isEmpty())
            return;
        QThread::msleep(20);
    }
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    m_problem
        = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(log.readAll());
}

TPulseServer::~TPulseServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGTERM);
    if (!m_server.waitForFinished(5000)) {
        ::kill(pid_t(m_server.processId()), SIGKILL);
        m_server.waitForFinished(5000);
    }
}

QString TPulseServer::Socket() const
{
    return m_dir.filePath(QStringLiteral("native"));
}

QByteArray TPulseServer::Tool(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(ClientEnvironment(Socket()));
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

TPulseServer::Recording::Recording(const TPulseServer &server)
    : m_file(server.m_dir.filePath(QStringLiteral("monitor.raw")))
{
    QFile::remove(m_file);
    // Into a file, so that no pipe fills while the test is busy elsewhere.
    m_parec.setStandardOutputFile(m_file);
    m_parec.setProcessEnvironment(ClientEnvironment(server.Socket()));
    m_parec.start(QStringLiteral("parec"),
        { QStringLiteral("--device=null.monitor"), QStringLiteral("--raw"),
            QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
            QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=5") });
    m_parec.waitForStarted(5000);
    // An idle null sink may take a while to hand its monitor the first samples.
    WaitForMore(1);
}

// Waits until the recording has grown by bytes, as it does in real time once it runs.
void TPulseServer::Recording::WaitForMore(qint64 bytes)
{
    const qint64 start = QFileInfo(m_file).size();
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && QFileInfo(m_file).size() < start + bytes)
        QThread::msleep(10);
}

TPulseServer::Recording::~Recording()
{
    if (m_parec.state() != QProcess::NotRunning) {
        m_parec.kill();
        m_parec.waitForFinished(5000);
    }
}

std::vector<qint16> TPulseServer::Recording::Stop()
{
    // Everything up to now is in the file once 100 ms more have followed it.
    WaitForMore(22050 * 4 / 10);
    ::kill(pid_t(m_parec.processId()), SIGINT);
    m_parec.waitForFinished(5000);
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(std::size_t(bytes.size()) / sizeof(qint16));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(qint16));
    return samples;
}
