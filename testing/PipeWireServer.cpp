// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/PipeWireServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace {

// Both the readiness check and the recorder look for this name, so the sink in the server's
// configuration must bear it.
const QString kSink = QStringLiteral("test-null");

// Starts from this process's environment, so PATH and the like still work. PIPEWIRE_REMOTE must
// go, as it could direct a client to another server than the one in runtimeDir.
QProcessEnvironment ClientEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtimeDir);
    environment.remove(QStringLiteral("PIPEWIRE_REMOTE"));
    return environment;
}

void Stop(QProcess &process)
{
    // A process that is not running has pid 0, and kill with pid 0 would signal the whole process
    // group, the test included.
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    // SIGTERM lets the program end by itself; after 5 seconds it is killed. One program can thus
    // hold up the destructor for about 10 seconds at worst.
    if (!process.waitForFinished(5000)) {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

} // namespace

// Starts the bus, then pipewire, then wireplumber, each only once the one before is ready, because
// wireplumber needs both others. Any failure leaves its reason in m_problem and returns early; the
// destructor then stops whatever was started.
TPipeWireServer::TPipeWireServer()
{
    for (const char *program :
        { "dbus-daemon", "pipewire", "wireplumber", "pw-record", "pw-dump", "pw-metadata" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            m_problem = QStringLiteral("PipeWire is not installed (pipewire, pipewire-bin, "
                                       "wireplumber, dbus-daemon): no ")
                + QString::fromLatin1(program);
            return;
        }
    }
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no folder for the server");
        return;
    }
    // Start gives every program this same path as its session bus address, so the two must agree.
    // With --nofork the daemon stays the child that QProcess knows, so its pid is the one to stop.
    const QString bus = m_dir.filePath(QStringLiteral("bus"));
    if (!Start(m_bus, QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--address=unix:path=") + bus,
                QStringLiteral("--nofork"), QStringLiteral("--nopidfile") },
            QStringLiteral("bus.log"))
        || !WaitFor([&] { return QFile::exists(bus); }, m_bus, QStringLiteral("bus.log")))
        return;
    // The default socket name, which clients look for in PIPEWIRE_RUNTIME_DIR when no remote is
    // named.
    const QString socket = m_dir.filePath(QStringLiteral("pipewire-0"));
    if (!Start(m_server, QStringLiteral("pipewire"),
            { QStringLiteral("-c"), QStringLiteral(VOVEDAD_TEST_PIPEWIRE_CONF) },
            QStringLiteral("server.log"))
        || !WaitFor([&] { return QFile::exists(socket); }, m_server, QStringLiteral("server.log")))
        return;
    // Streams are linked once wireplumber has taken the null sink for the default output.
    if (!Start(m_manager, QStringLiteral("wireplumber"), {}, QStringLiteral("wireplumber.log"))
        || !WaitFor(
            [&] {
                // Asks for the default sink chosen in the metadata. A tool that fails returns
                // nothing, which does not contain the sink's name, so the wait simply tries again.
                return Tool(QStringLiteral("pw-metadata"),
                    { QStringLiteral("-n"), QStringLiteral("default"), QStringLiteral("0"),
                        QStringLiteral("default.audio.sink") })
                    .contains(kSink.toUtf8());
            },
            m_manager, QStringLiteral("wireplumber.log")))
        return;
}

TPipeWireServer::~TPipeWireServer()
{
    // The reverse of the starting order, so that no program loses a server it still uses.
    Stop(m_manager);
    Stop(m_server);
    Stop(m_bus);
}

// Starts one of the server's programs with its home, configuration and runtime folder the
// test's, never the user's, its output into log.
bool TPipeWireServer::Start(
    QProcess &process, const QString &program, const QStringList &arguments, const QString &log)
{
    QProcessEnvironment environment = ClientEnvironment(m_dir.path());
    for (const char *name : { "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        environment.insert(QString::fromLatin1(name), m_dir.path());
    // Without this, a PULSE_SERVER set by the user would be inherited and could lead to the user's
    // own sound server.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus")));
    process.setProcessEnvironment(environment);
    // Error output goes into the log as well, where WaitFor picks it up for its message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(m_dir.filePath(log));
    process.start(program, arguments);
    // True only means that the program was launched; whether it can serve clients is for WaitFor
    // to find out.
    if (process.waitForStarted(5000))
        return true;
    m_problem = program + QStringLiteral(" did not start: ") + process.errorString();
    return false;
}

// Generous: on a machine busy with the whole suite wireplumber may take seconds.
bool TPipeWireServer::WaitFor(
    const std::function<bool()> &ready, const QProcess &process, const QString &log)
{
    // Gives up after 20 seconds or when the process is no longer reported as running. The time is
    // checked between calls of ready, so a slow one can overrun it.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (ready())
            return true;
        QThread::msleep(20);
    }
    QFile file(m_dir.filePath(log));
    file.open(QIODevice::ReadOnly);
    // The whole log goes into the message, since the folder is removed along with this object.
    m_problem = process.program() + QStringLiteral(" did not get ready: ")
        + QString::fromLocal8Bit(file.readAll());
    return false;
}

QByteArray TPipeWireServer::Tool(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(ClientEnvironment(m_dir.path()));
    tool.start(program, arguments);
    // Failing to start, taking over 10 seconds and a non-zero exit code all give an empty result,
    // so callers cannot tell them apart.
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

// Changes the environment of the whole process and does not restore it. Call it before SDL opens
// its audio, as SDL picks its driver at that point.
void TPipeWireServer::ServeThisProcess() const
{
    qputenv("SDL_AUDIODRIVER", "pipewire");
    qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    qunsetenv("PIPEWIRE_REMOTE");
    // No PulseAudio server is reached by accident.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.filePath(QStringLiteral("none"))));
}

std::unique_ptr<TMonitorRecording> TPipeWireServer::Record() const
{
    // The stream.capture.sink property makes pw-record take what is played into the sink instead
    // of a microphone-like source, and "-" sends the samples to standard output. Two channels of
    // 16 bits at 22050 Hz make 22050 * 4 = 88200 bytes a second.
    return std::make_unique<TMonitorRecording>(QStringLiteral("pw-record"),
        QStringList { QStringLiteral("--target=") + kSink, QStringLiteral("-P"),
            QStringLiteral("{ stream.capture.sink = true }"), QStringLiteral("--rate=22050"),
            QStringLiteral("--channels=2"), QStringLiteral("--format=s16"), QStringLiteral("-") },
        ClientEnvironment(m_dir.path()), m_dir.filePath(QStringLiteral("monitor.raw")));
}

QList<QVariantMap> TPipeWireServer::PlaybackStreams() const
{
    QList<QVariantMap> streams;
    // pw-dump lists every object of the server as one array. If the tool fails, parsing nothing
    // gives an empty array, so an empty result may also mean that no answer came.
    const QJsonArray objects = QJsonDocument::fromJson(Tool(QStringLiteral("pw-dump"), {})).array();
    for (const QJsonValue &object : objects) {
        if (object[QStringLiteral("type")].toString() != QStringLiteral("PipeWire:Interface:Node"))
            continue;
        const QJsonObject properties
            = object[QStringLiteral("info")][QStringLiteral("props")].toObject();
        // The sink is a node too; the media class keeps it out and leaves only streams that play.
        // A node without properties has an empty class and is skipped as well.
        if (properties[QStringLiteral("media.class")].toString()
            == QStringLiteral("Stream/Output/Audio"))
            streams.append(properties.toVariantMap());
    }
    return streams;
}
