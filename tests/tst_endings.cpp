// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Endings.h"
#include "app/Operations.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "testing/ForwardingFileSteps.h"
#include "tests/GameResultsFile.h"
#include "tests/SignalHandlers.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A whole desktop session (xsm or xfce4-session, openbox and the game) starts its clients
// some times slower under the sanitizers on a loaded machine: the waits for its windows grow
// with it, so the session's endings are tried on the sanitized game too.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSessionWaitMs = 60000;
#else
constexpr int kSessionWaitMs = 20000;
#endif

// Every way a game can end writes its record once: signals, the session manager's order to
// quit, and the display going away. First in this process through the real windows, then with
// the real program as a child process.

namespace {

const QByteArray Old = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";

TEdit *edit(const char *name)
{
    return Find<TEdit>(Form1, name);
}

/// The date the child game's record is compared at.
const QDate Today(2001, 9, 3);

QByteArray Record(
    const QString &name, int right, int wrong, const DateLocale &locale, const QDate &date = Today)
{
    QByteArray bytes;
    for (const QByteArray &line : SummaryRecord(date, name, CountsLine(right, wrong), locale))
        bytes += line + "\r\n";
    return bytes;
}

/// The results of the game run as a child process, which dates its record by the system's
/// clock: the first line after old, once it reads as a date in the C locale's picture, is
/// replaced by Today in that picture, so a test run over midnight compares as any other.
QByteArray DatedToday(QByteArray results, const QByteArray &old)
{
    if (!results.startsWith(old))
        return results;
    const qsizetype end = results.indexOf("\r\n", old.size());
    if (end < 0)
        return results;
    const QByteArray today = SummaryRecord(Today, {}, {}, DateLocale::FromLcTime("C")).value(0);
    QString picture = QRegularExpression::escape(QString::fromLatin1(today));
    picture.replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("[0-9]+"));
    const QRegularExpression date(QStringLiteral("^%1$").arg(picture));
    const QByteArray line = results.mid(old.size(), end - old.size());
    if (!date.match(QString::fromLatin1(line)).hasMatch())
        return results;
    return results.replace(old.size(), line.size(), today);
}

/// Runs the event loop until the game ends it (0) or limitMs pass (7). A save may take
/// seconds on a disk that other tests keep busy.
int RunUntilTheGameEnds(int limitMs = 20000)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    timer.start(limitMs);
    return QApplication::exec();
}

/// The endings as the game has them.
std::unique_ptr<TEndings> GameEndings()
{
    return std::make_unique<TEndings>(
        [](TEnding how) { return Form1->EndGame(how); }, [] { return Form1->Asking(); });
}

/// Steps that send the game a signal in the middle of its save, then go on.
class TSignallingSteps final : public TForwardingFileSteps
{
public:
    TSignallingSteps(IFileSteps &real, int signo)
        : TForwardingFileSteps(real)
        , m_signo(signo)
    { }
    bool Write(const QByteArray &bytes) override
    {
        ::raise(m_signo);
        ++writes;
        return Real().Write(bytes);
    }

    int writes = 0;

private:
    int m_signo;
};

/// Whether the process pid, not a child of this one, has ended (or waits to be reaped).
bool Ended(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("State:"))
            return line.contains("zombie");
    return true;
}

bool WaitForEnd(qint64 pid, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!Ended(pid) && clock.elapsed() < ms)
        QThread::msleep(20);
    return Ended(pid);
}

/// A game folder of its own: the seven sounds and a results file, in the folder or where the
/// build's absolute name puts it.
class GameFolder
{
public:
    GameFolder()
    {
        QVERIFY(dir.isValid());
        QVERIFY(state.isValid());
        fill();
    }
    /// The seven sounds and the old results, in a folder that may have been taken away.
    void fill()
    {
        QVERIFY(QDir().mkpath(dir.path()));
        QVERIFY(QDir().mkpath(resultsFolder()));
        const QDir sounds(QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds"));
        for (const QString &name : sounds.entryList({ "*.wav" }, QDir::Files))
            QVERIFY(QFile::exists(dir.filePath(name))
                || QFile::copy(sounds.filePath(name), dir.filePath(name)));
        QFile results(resultsFile());
        QVERIFY(results.open(QIODevice::WriteOnly));
        results.write(Old);
        results.close();
        if (player != 0)
            handTo(player);
    }
    /// A folder in the results file's place, which no save can replace: every save fails.
    void blockResults()
    {
        QVERIFY(QFile::remove(resultsFile()));
        QVERIFY(QDir().mkdir(resultsFile()));
    }
    /// Undoes blockResults, the old results back in place.
    void unblockResults()
    {
        QVERIFY(QDir().rmdir(resultsFile()));
        fill();
    }
    /// Makes the game folder and the state folder the player's, who is to run the game.
    void handTo(uid_t uid)
    {
        player = uid;
        for (const QString &folder : { dir.path(), state.path() }) {
            QVERIFY(::chown(QFile::encodeName(folder).constData(), uid, uid) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            const QDir d(folder);
            for (const QString &name : d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
                QVERIFY(::chown(QFile::encodeName(d.filePath(name)).constData(), uid, uid) == 0);
        }
        if (TGameResultsFile::Shared()) {
            const QByteArray folder = QFile::encodeName(resultsFolder());
            QVERIFY(::chown(folder.constData(), uid, uid) == 0);
            QVERIFY(::chmod(folder.constData(), 0755) == 0);
            QVERIFY(::chown(QFile::encodeName(resultsFile()).constData(), uid, uid) == 0);
        }
    }
    /// The records parked in the state folder.
    QStringList parked() const
    {
        return QDir(state.filePath("vovedad")).entryList({ "*.record" }, QDir::Files);
    }
    /// The results file of a game started in the folder, and the folder it lies in.
    QString resultsFile() const { return place.path(); }
    QString resultsFolder() const { return place.folder(); }
    QByteArray results() const
    {
        QFile file(resultsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// Starts the game in the folder, with the C locale's date, and unless told otherwise
    /// waits until it handles signals, which it does once it runs.
    void start(QProcess &game, const QString &platform, const QByteArray &display = {},
        const QProcessEnvironment &extra = {}, bool wait = true)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", platform);
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("LC_ALL", "C");
        env.insert("XDG_STATE_HOME", state.path());
        env.remove("SESSION_MANAGER");
        if (!display.isEmpty())
            env.insert("DISPLAY", QString::fromLatin1(display));
        env.insert(extra);
        game.setProcessEnvironment(env);
        game.setWorkingDirectory(dir.path());
        game.setProcessChannelMode(
            captureErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        if (player != 0 && ::geteuid() == 0)
            game.start("setpriv",
                { QStringLiteral("--reuid=%1").arg(player),
                    QStringLiteral("--regid=%1").arg(player), "--clear-groups", "--",
                    QStringLiteral(VOVEDAD_BINARY) });
        else
            game.start(QStringLiteral(VOVEDAD_BINARY), QStringList());
        QVERIFY(game.waitForStarted());
        if (!wait)
            return;
        QElapsedTimer clock;
        clock.start();
        while (!Catches(game.processId(), SIGTERM) && clock.elapsed() < 10000)
            QThread::msleep(10);
        if (!Catches(game.processId(), SIGTERM)) {
            QFile wchan(QStringLiteral("/proc/%1/wchan").arg(game.processId()));
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(game.processId()));
            wchan.open(QIODevice::ReadOnly);
            cmd.open(QIODevice::ReadOnly);
            QFAIL(qPrintable(
                QStringLiteral("the game never took its signals: %1 in %2, said %3")
                    .arg(QString::fromLatin1(cmd.readAll()), QString::fromLatin1(wchan.readAll()),
                        QString::fromLocal8Bit(game.readAllStandardError()))));
        }
    }
    QTemporaryDir dir;
    QTemporaryDir state; ///< the player's state folder (XDG_STATE_HOME)
    TGameResultsFile place { dir.path() };
    uid_t player = 0; ///< whom the game runs as, when the test runs as root; 0: as the test
    bool captureErrors = false; ///< keep the game's standard error for the test to read
};

/// Which program of an Xfce session and its bus is missing, with the package that has it; empty
/// when none is.
QString MissingForXfceSession()
{
    const std::pair<const char *, const char *> programs[]
        = { { "xfce4-session", "xfce4-session" }, { "xfce4-session-logout", "xfce4-session" },
              { "dbus-daemon", "dbus-daemon" }, { "dbus-send", "dbus-bin" } };
    for (const auto &[program, package] : programs)
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("no %1 (package %2)").arg(program, package);
    return {};
}

#define SKIP_WITHOUT_XFCE_SESSION()                                                                \
    do {                                                                                           \
        if (const QString missing = MissingForXfceSession(); !missing.isEmpty())                   \
            QSKIP(qPrintable(missing));                                                            \
    } while (false)

/// An ordinary user for a game whose folder is to refuse it: nobody when the test runs as root,
/// where permissions do not bite, and the test's own user otherwise.
uid_t Unprivileged()
{
    return ::geteuid() == 0 ? uid_t(65534) : ::geteuid();
}

/// A virtual X display for the length of a test.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        m_xvfb.start(
            "Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24" });
        if (m_xvfb.waitForStarted() && m_xvfb.waitForReadyRead(10000))
            name = ":" + m_xvfb.readAllStandardOutput().trimmed();
    }
    ~VirtualDisplay() { end(); }
    void end()
    {
        m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
    }
    /// Waits until the game's main window is on the display.
    bool waitForMainWindow() const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QProcess xwininfo;
            xwininfo.setStandardOutputFile(QProcess::nullDevice());
            xwininfo.setStandardErrorFile(QProcess::nullDevice());
            xwininfo.start("xwininfo", { "-display", name, "-name", "VOVEDAD +" });
            if (xwininfo.waitForFinished() && xwininfo.exitCode() == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    QByteArray name; ///< empty when Xvfb could not start

private:
    QProcess m_xvfb;
};

/// Runs an X client on display to its end; returns its standard output, trimmed.
QByteArray RunOn(const QByteArray &display, const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        process.kill();
    return process.readAllStandardOutput().trimmed();
}

/// The game's error box on display, or empty while none is shown: a window named as the
/// program (not as its main window, which xdotool's search does not tell apart by case), larger
/// than the toolkit's hidden leader window of that name.
QByteArray ErrorBoxOn(const QByteArray &display)
{
    const QByteArray ids
        = RunOn(display, "xdotool", { "search", "--onlyvisible", "--name", "^Vovedad \\+$" });
    for (const QByteArray &id : ids.split('\n')) {
        if (RunOn(display, "xdotool", { "getwindowname", id }) != "Vovedad +")
            continue;
        const QByteArray geometry
            = RunOn(display, "xdotool", { "getwindowgeometry", "--shell", id });
        for (const QByteArray &line : geometry.split('\n'))
            if (line.startsWith("WIDTH=") && line.mid(6).toInt() > 10)
                return id;
    }
    return {};
}

/// The error box's OK button: 51 x 23 pixels from the box's lower right corner. The box is as
/// wide as its message, which names the results file.
QPoint OkButtonOf(const QByteArray &display, const QByteArray &box)
{
    QSize size(227, 84);
    for (const QByteArray &line :
        RunOn(display, "xdotool", { "getwindowgeometry", "--shell", box }).split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return { size.width() - 51, size.height() - 23 };
}

/// A desktop session on a display of its own, whose session manager starts openbox and the game
/// from scripts that note their pids in the session's home, driven with the mouse and keyboard as
/// a user drives it.
class DesktopSession
{
public:
    explicit DesktopSession(GameFolder &folder)
    {
        QVERIFY(m_home.isValid());
        writeScript("openbox.sh", "exec openbox");
        writeScript("game.sh",
            QStringLiteral("cd '%1' || exit 1\n"
                           "export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LC_ALL=C "
                           "XDG_STATE_HOME='%2'\n"
                           "exec '%3'")
                .arg(folder.dir.path(), folder.state.path(), QStringLiteral(VOVEDAD_BINARY)));
    }
    virtual ~DesktopSession()
    {
        for (const char *name : { "openbox.sh.pid", "game.sh.pid" })
            if (const qint64 pid = pidOf(name); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
    }
    Q_DISABLE_COPY(DesktopSession)

    /// The pid a script of the session wrote, or 0 before it ran.
    qint64 pidOf(const char *name) const
    {
        QFile file(m_home.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }
    /// The id of the first window named name (a regular expression), waiting for it.
    QByteArray window(const QString &name) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kSessionWaitMs) {
            const QByteArray ids = RunOn(display.name, "xdotool", { "search", "--name", name });
            if (!ids.isEmpty())
                return ids.split('\n').first();
            QThread::msleep(50);
        }
        return {};
    }
    /// Waits for the game's main window and for the game to take its signals, which it does
    /// once it runs; sets its window and pid.
    void waitForGame(QByteArray &game, qint64 &pid) const
    {
        game = window("^VOVEDAD \\+$");
        QVERIFY2(!game.isEmpty(),
            qPrintable(QStringLiteral("no game window; game %1, %2")
                           .arg(pidOf("game.sh.pid"))
                           .arg(Ended(pidOf("game.sh.pid")) ? "ended" : "running")));
        QElapsedTimer clock;
        clock.start();
        while (!Catches(pidOf("game.sh.pid"), SIGTERM) && clock.elapsed() < 10000)
            QThread::msleep(20);
        pid = pidOf("game.sh.pid");
        QVERIFY(Catches(pid, SIGTERM));
    }
    /// xdotool with its arguments on the session's display.
    void xdotool(const QStringList &arguments) const { RunOn(display.name, "xdotool", arguments); }
    /// Brings the window to the front with the keyboard's focus, as a click on it would.
    void activate(const QByteArray &window) const
    {
        // Not --sync: a window of xsm's toolkit never reports itself active to the window manager.
        xdotool({ "windowactivate", window });
        QThread::msleep(150);
    }
    /// Clicks at x, y of the window.
    void click(const QByteArray &window, int x, int y) const
    {
        activate(window);
        xdotool({ "mousemove", "--window", window, QString::number(x), QString::number(y), "click",
            "1" });
    }
    /// A child plays: types a name, answers two problems wrong.
    void play(const QByteArray &game) const
    {
        activate(game);
        click(game, 500, 97);
        xdotool({ "type", "--delay", "20", "lisa" });
        for (int answer = 0; answer < 2; ++answer) {
            click(game, 842, 569);
            xdotool({ "type", "--delay", "20", "99" });
            click(game, 954, 573);
        }
    }
    /// Clicks OK in the game's error box until the box is gone; false when no box came, or it
    /// stayed. A click that comes before the box can take it is lost, so it is repeated.
    bool answerErrorBox() const
    {
        bool clicked = false;
        QElapsedTimer clock, sinceClick;
        clock.start();
        sinceClick.start();
        while (clock.elapsed() < kSessionWaitMs) {
            const QByteArray box = ErrorBoxOn(display.name);
            if (box.isEmpty() && clicked)
                return true;
            if (!box.isEmpty() && (!clicked || sinceClick.elapsed() > 1000)) {
                const QPoint ok = OkButtonOf(display.name, box);
                click(box, ok.x(), ok.y());
                clicked = true;
                sinceClick.restart();
            }
            QThread::msleep(50);
        }
        return false;
    }

    VirtualDisplay display;

protected:
    /// The environment of the session manager: the session's home and display, and no session
    /// of the test's own desktop.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("DISPLAY", QString::fromLatin1(display.name));
        env.remove("SESSION_MANAGER");
        env.remove("ICEAUTHORITY");
        return env;
    }
    QString script(const char *name) const { return m_home.filePath(QString::fromLatin1(name)); }
    void writeFile(const QString &name, const QByteArray &content)
    {
        QVERIFY(QFileInfo(m_home.filePath(name)).dir().mkpath("."));
        QFile file(m_home.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    QTemporaryDir m_home;

private:
    void writeScript(const char *name, const QString &body)
    {
        writeFile(QString::fromLatin1(name),
            QFile::encodeName(
                QStringLiteral("#!/bin/sh\necho $$ > '%1.pid'\n%2\n").arg(script(name), body)));
        QFile file(script(name));
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }
};

/// xsm, the X session manager, with openbox and the game as the session's clients.
class XsmSession : public DesktopSession
{
public:
    explicit XsmSession(GameFolder &folder)
        : DesktopSession(folder)
    {
        writeFile(".xsmstartup",
            QFile::encodeName(script("openbox.sh") + "\n" + script("game.sh") + "\n"));
        m_xsm.setProcessEnvironment(environment());
        m_xsm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_xsm.start("xsm", {});
        QVERIFY(m_xsm.waitForStarted());
    }
    ~XsmSession() override
    {
        m_xsm.kill();
        m_xsm.waitForFinished(5000);
    }

    /// "Checkpoint", or "Shutdown" then "With Checkpoint", with the dialog's own choices (save
    /// type Both, interaction Any), under the session name vovedad.
    void save(bool shutdown) const
    {
        const QByteArray main = window("^xsm: ");
        QVERIFY(!main.isEmpty());
        activate(main);
        if (!shutdown) {
            click(main, 45, 47);
        } else {
            // A menu button: pressed on Shutdown, released on its first entry.
            xdotool({ "mousemove", "--window", main, "142", "47", "mousedown", "1" });
            QThread::msleep(300);
            xdotool({ "mousemove", "--window", main, "164", "77", "mouseup", "1" });
        }
        const QByteArray dialog = window(shutdown ? "^Shutdown$" : "^Checkpoint$");
        QVERIFY(!dialog.isEmpty());
        activate(dialog);
        if (!shutdown)
            xdotool({ "type", "--delay", "20", "vovedad" });
        xdotool({ "key", "Return" });
    }

private:
    QProcess m_xsm;
};

/// Xfce's session manager, xfce4-session, on a session bus of the test's own, as a login starts
/// it: its failsafe session, which it starts when it has saved none, is openbox and the game.
/// None of the desktop's own programs nor the system's autostart entries are started, so the
/// session is quick and quiet; it is driven over the bus as xfce4-session-logout and the
/// settings' "Save session" drive it.
class XfceSession : public DesktopSession
{
public:
    explicit XfceSession(GameFolder &folder)
        : DesktopSession(folder)
    {
        QByteArray clients;
        int count = 0;
        for (const char *name : { "openbox.sh", "game.sh" }) {
            const QByteArray client = "Client" + QByteArray::number(count++);
            clients += "<property name='" + client
                + "_Command' type='array'><value type='string' value='"
                + QFile::encodeName(script(name)) + "'/></property>\n<property name='" + client
                + "_Priority' type='int' value='" + QByteArray::number(10 * count) + "'/>\n";
        }
        auto boolean = [](const char *name, bool value) {
            return QByteArray("<property name='") + name + "' type='bool' value='"
                + (value ? "true" : "false") + "'/>\n";
        };
        writeFile("config/xfce4/xfconf/xfce-perchannel-xml/xfce4-session.xml",
            "<?xml version='1.0' encoding='UTF-8'?>\n<channel name='xfce4-session' version='1.0'>\n"
            "<property name='general' type='empty'>\n"
            "<property name='FailsafeSessionName' type='string' value='Failsafe'/>\n"
                + boolean("SaveOnExit", false) + boolean("StartAssistiveTechnologies", false)
                + "</property>\n<property name='startup' type='empty'>\n"
                  "<property name='ssh-agent' type='empty'>"
                + boolean("enabled", false)
                + "</property>\n<property name='gpg-agent' type='empty'>"
                + boolean("enabled", false)
                + "</property>\n</property>\n<property name='compat' type='empty'>\n"
                + boolean("LaunchGNOME", false) + boolean("LaunchKDE", false)
                + "</property>\n<property name='sessions' type='empty'>\n"
                  "<property name='Failsafe' type='empty'>\n"
                + boolean("IsFailsafe", true) + "<property name='Count' type='int' value='"
                + QByteArray::number(count) + "'/>\n" + clients
                + "</property>\n</property>\n</channel>\n");
        // The system's autostart entries, which xfce4-session reads from /etc/xdg whatever
        // XDG_CONFIG_DIRS says, are hidden by entries of the same name in the user's folder.
        for (const QString &entry :
            QDir("/etc/xdg/autostart").entryList({ "*.desktop" }, QDir::Files))
            writeFile("config/autostart/" + entry, "[Desktop Entry]\nHidden=true\n");
        QVERIFY(QDir(m_home.path()).mkpath("runtime"));
        QVERIFY(QFile::setPermissions(
            m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        m_environment = environment();
        m_environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        m_environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        m_environment.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        m_environment.insert("ICEAUTHORITY", m_home.filePath(".ICEauthority"));
        // No accessibility bus for the desktop's own tools, which would outlive the session.
        m_environment.insert("NO_AT_BRIDGE", "1");
        // The bus starts xfconfd, where xfce4-session reads its settings, in its own environment.
        m_bus.setProcessEnvironment(m_environment);
        m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_bus.start("dbus-daemon", { "--session", "--nofork", "--print-address=1" });
        QVERIFY(m_bus.waitForStarted());
        QVERIFY(m_bus.waitForReadyRead(10000));
        m_environment.insert(
            "DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(m_bus.readLine().trimmed()));
        m_session.setProcessEnvironment(m_environment);
        m_session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_session.start("xfce4-session", {});
        QVERIFY(m_session.waitForStarted());
    }
    ~XfceSession() override
    {
        m_session.kill();
        m_session.waitForFinished(5000);
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

    /// The sessions xfce4-session has saved, waiting for the first.
    QByteArray savedSession() const
    {
        const QDir sessions(m_home.filePath("cache/sessions"));
        QElapsedTimer clock;
        clock.start();
        while (sessions.isEmpty(QDir::Files) && clock.elapsed() < 10000)
            QThread::msleep(50);
        QByteArray all;
        for (const QString &name : sessions.entryList(QDir::Files)) {
            QFile file(sessions.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }
    /// Runs program in the session to its end; whether it ended with 0.
    bool run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(20000))
            process.kill();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    /// Calls a method of the session manager's interface on its bus; whether it answered
    /// without an error.
    bool call(const QString &method, const QStringList &arguments) const
    {
        return run("dbus-send",
            QStringList { "--session", "--dest=org.xfce.SessionManager", "--type=method_call",
                "--print-reply", "/org/xfce/SessionManager", "org.xfce.Session.Manager." + method }
                + arguments);
    }

private:
    QProcessEnvironment m_environment;
    QProcess m_bus;
    QProcess m_session;
};

/// A session manager of the X session protocol, as a desktop runs one, for one client: it lets
/// the client register, asks it to save itself and to die, and keeps what it answers.
class FakeSessionManager
{
public:
    FakeSessionManager()
    {
        // A client that has already ended leaves its connection to write to, which is no
        // reason to end the test.
        std::signal(SIGPIPE, SIG_IGN);
        IceSetIOErrorHandler([](IceConn) {});
        char error[256] = "";
        static const bool initialized = SmsInitialize("vovedad-test", "1.0",
            &FakeSessionManager::newClient, nullptr, acceptAnyHost, sizeof error, error);
        QVERIFY2(initialized, error);
        QVERIFY2(IceListenForConnections(&m_count, &m_listening, sizeof error, error), error);
        for (int i = 0; i < m_count; ++i)
            IceSetHostBasedAuthProc(m_listening[i], acceptAnyHost);
        char *ids = IceComposeNetworkIdList(m_count, m_listening);
        networkIds = ids;
        std::free(ids);
        s_current = this;
    }
    ~FakeSessionManager()
    {
        if (m_sms)
            SmsCleanUp(m_sms);
        if (m_ice) {
            IceSetShutdownNegotiation(m_ice, False);
            IceCloseConnection(m_ice);
        }
        IceFreeListenObjs(m_count, m_listening);
        s_current = nullptr;
    }

    /// Answers the client until done() holds or ms pass; returns done().
    bool serve(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            std::vector<pollfd> fds;
            for (int i = 0; i < m_count; ++i)
                fds.push_back({ IceGetListenConnectionNumber(m_listening[i]), POLLIN, 0 });
            if (m_ice)
                fds.push_back({ IceConnectionNumber(m_ice), POLLIN, 0 });
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (int i = 0; i < m_count; ++i) {
                if (!(fds[i].revents & POLLIN) || m_ice)
                    continue;
                IceAcceptStatus status;
                m_ice = IceAcceptConnection(m_listening[i], &status);
                while (m_ice && IceConnectionStatus(m_ice) == IceConnectPending)
                    IceProcessMessages(m_ice, nullptr, nullptr);
            }
            if (m_ice && fds.size() > std::size_t(m_count) && fds.back().revents) {
                const IceProcessMessagesStatus status = IceProcessMessages(m_ice, nullptr, nullptr);
                if (status != IceProcessMessagesSuccess) {
                    gone = true;
                    SmsCleanUp(std::exchange(m_sms, nullptr));
                    IceSetShutdownNegotiation(m_ice, False);
                    IceCloseConnection(std::exchange(m_ice, nullptr));
                }
            }
        }
        return done();
    }
    /// Asks the client to save itself, as at a logout (shutdown) or a checkpoint.
    void saveYourself(int saveType, bool shutdown, int interactStyle = SmInteractStyleNone)
    {
        saved = false;
        SmsSaveYourself(m_sms, saveType, shutdown, interactStyle, False);
    }
    void die() { SmsDie(m_sms); }

    QByteArray networkIds;
    bool registered = false;
    bool saved = false; ///< the client said it is done saving
    bool savedWell = false; ///< and that it succeeded
    bool gone = false; ///< the client closed its connection
    bool cancelled = false; ///< the client asked, after interacting, to cancel the shutdown
    int restartHint = -1;

private:
    static Bool acceptAnyHost(char *) { return True; }

    static Status newClient(
        SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        FakeSessionManager *self = s_current;
        self->m_sms = sms;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
            | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask
            | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        *callbacks = {};
        callbacks->register_client.callback = [](SmsConn sms, SmPointer, char *previous) -> Status {
            char *id = SmsGenerateClientID(sms);
            SmsRegisterClientReply(sms, id);
            std::free(id);
            std::free(previous);
            s_current->registered = true;
            // A new client first saves its state, as session managers ask.
            SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
            return 1;
        };
        callbacks->interact_request.callback
            = [](SmsConn sms, SmPointer, int) { SmsInteract(sms); };
        callbacks->interact_done.callback
            = [](SmsConn, SmPointer, Bool cancel) { s_current->cancelled = cancel; };
        callbacks->save_yourself_request.callback
            = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
        callbacks->save_yourself_phase2_request.callback
            = [](SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); };
        callbacks->save_yourself_done.callback = [](SmsConn, SmPointer, Bool success) {
            s_current->saved = true;
            s_current->savedWell = success;
        };
        callbacks->close_connection.callback = [](SmsConn, SmPointer, int count, char **reasons) {
            s_current->gone = true;
            SmFreeReasons(count, reasons);
        };
        callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **props) {
            for (int i = 0; i < count; ++i) {
                if (std::strcmp(props[i]->name, SmRestartStyleHint) == 0 && props[i]->num_vals > 0)
                    s_current->restartHint = *static_cast<unsigned char *>(props[i]->vals[0].value);
                SmFreeProperty(props[i]);
            }
            std::free(props);
        };
        callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
            for (int i = 0; i < count; ++i)
                std::free(names[i]);
            std::free(names);
        };
        callbacks->get_properties.callback
            = [](SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); };
        return 1;
    }

    static inline FakeSessionManager *s_current = nullptr;
    int m_count = 0;
    IceListenObj *m_listening = nullptr;
    IceConn m_ice = nullptr;
    SmsConn m_sms = nullptr;
};

} // namespace

class TstEndings : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsThePlayedGameWithItsRecord_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalEndsThePlayedGameWithItsRecord()
    {
        QFETCH(int, signo);
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        QTest::keyClicks(edit("mittnamn"), "lisa");
        for (const bool right : { true, false, true, true })
            AnswerThroughTheHandlers(right);
        const auto endings = GameEndings();
        QTimer::singleShot(0, [signo] { ::raise(signo); });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        QCOMPARE(
            fixture.readResults(), Old + Record("LISA", 3, 1, DateLocale::System(), fixture.today));
        QVERIFY(fixture.reporter->errors.isEmpty());
    }

    void secondSignalDuringTheSaveWritesNoSecondRecord_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM, then SIGTERM") << SIGTERM << SIGTERM;
        QTest::newRow("SIGHUP, then SIGINT") << SIGHUP << SIGINT;
    }
    void secondSignalDuringTheSaveWritesNoSecondRecord()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        UiFixture fixture;
        fixture.writeResults(Old);
        TDiskFileSteps disk;
        auto signalling = std::make_shared<TSignallingSteps>(disk, second);
        fixture.create(0, signalling);
        Show(Form1);
        const auto endings = GameEndings();
        QTimer::singleShot(0, [first] { ::raise(first); });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        // Whatever the loop still delivers after the save is answered by the ended game.
        QCoreApplication::processEvents();
        QCOMPARE(signalling->writes, 1);
        QCOMPARE(
            fixture.readResults(), Old + Record("", 0, 0, DateLocale::System(), fixture.today));
    }

    void failedSaveOnASignalParksTheRecordForTheNextSave()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        QTest::keyClicks(edit("mittnamn"), "lisa");
        AnswerThroughTheHandlers(true);
        {
            const auto endings = GameEndings();
            fixture.fileSteps->FailAt({ FileStep::Rename });
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            QCOMPARE(RunUntilTheGameEnds(2000), 0);
        }
        QVERIFY(fixture.reporter->errors.isEmpty());
        QCOMPARE(fixture.readResults(), Old);
        const QString resultsPath = fixture.dir.filePath(fixture.resultsPath());
        QCOMPARE(fixture.parked->For(fixture.dir.filePath(fixture.resultsPath())).size(), 1);

        // The next games in the folder: the parked record first, then their own, each once.
        fixture.fileSteps->FailAt({});
        const QByteArray lisa = Record("LISA", 1, 0, DateLocale::System(), fixture.today);
        QByteArray expected = Old + lisa;
        for (const char *name : { "olle", "kim" }) {
            DestroyForms();
            fixture.create();
            Show(Form1);
            QTest::keyClicks(edit("mittnamn"), name);
            QVERIFY(Form1->EndGame(TEnding::Asked));
            expected += Record(
                QString::fromLatin1(name).toUpper(), 0, 0, DateLocale::System(), fixture.today);
            QCOMPARE(fixture.readResults(), expected);
            QVERIFY(fixture.parked->For(fixture.dir.filePath(fixture.resultsPath())).isEmpty());
        }
    }

    void signalWhileTheBoxIsOpenClosesItAndEndsTheGame()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        const auto endings = GameEndings();
        fixture.fileSteps->FailAt({ FileStep::Lock }, EACCES);
        fixture.reporter->whileOpen = [] { ::raise(SIGTERM); };
        QTimer::singleShot(0, [] { Form1->Avsluta2Click(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunUntilTheGameEnds(5000), 0);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fixture.reporter->errors, QStringList { "Cannot open file Res.zub." });
        QCOMPARE(fixture.reporter->closed, 1);
        QCOMPARE(fixture.readResults(), Old);
        QCOMPARE(fixture.parked->For(fixture.dir.filePath(fixture.resultsPath())).size(), 1);
    }

    void closeBoxFailureKeepsTheGameOpenAndParksNothing()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        const auto endings = GameEndings();
        fixture.fileSteps->FailAt({ FileStep::Rename });
        QVERIFY(!Form1->EndGame(TEnding::Asked));
        QCOMPARE(fixture.reporter->errors, QStringList { "Stream write error." });
        QVERIFY(Form1->isVisible());
        QVERIFY(fixture.parked->For(fixture.dir.filePath(fixture.resultsPath())).isEmpty());
        QVERIFY(!QDir(fixture.state.filePath("vovedad")).exists());
    }

    void sessionManagersOrderToQuitEndsTheGameOnce()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        Show(Form2);
        const auto endings = GameEndings();
        QTimer::singleShot(0, [] {
            // What the session manager's "die" becomes in the toolkit, sent twice.
            for (int i = 0; i < 2; ++i) {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            }
        });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        QCOMPARE(
            fixture.readResults(), Old + Record("", 0, 0, DateLocale::System(), fixture.today));
    }

    void signalIgnoredAtStartStaysIgnored()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        struct sigaction ignore
        {
        }, was {};
        ignore.sa_handler = SIG_IGN;
        QCOMPARE(::sigaction(SIGHUP, &ignore, &was), 0);
        {
            const auto endings = GameEndings();
            QTimer::singleShot(0, [] { ::raise(SIGHUP); });
            QCOMPARE(RunUntilTheGameEnds(500), 7);
            QCOMPARE(fixture.readResults(), Old);
        }
        struct sigaction after
        {
        };
        QCOMPARE(::sigaction(SIGHUP, &was, &after), 0);
        QVERIFY(after.sa_handler == SIG_IGN);
    }

    void signalToTheRunningGameLeavesOneRecord_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("SIGTERM") << QList<int> { SIGTERM };
        QTest::newRow("SIGHUP") << QList<int> { SIGHUP };
        QTest::newRow("SIGINT") << QList<int> { SIGINT };
        QTest::newRow("SIGTERM and SIGINT at once") << QList<int> { SIGTERM, SIGINT };
    }
    void signalToTheRunningGameLeavesOneRecord()
    {
        QFETCH(QList<int>, sent);
        GameFolder folder;
        QProcess game;
        folder.start(game, "offscreen");
        for (const int signo : sent)
            QCOMPARE(::kill(pid_t(game.processId()), signo), 0);
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);
        QCOMPARE(
            DatedToday(folder.results(), Old), Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
        // Nothing left beside the sounds and the file.
        QStringList entries;
        for (const QString &in : { folder.dir.path(), folder.resultsFolder() })
            for (const QString &name : QDir(in).entryList(QDir::Hidden | QDir::Files))
                entries << QDir(in).filePath(name);
        entries.removeDuplicates();
        QCOMPARE(entries.size(), 8);
    }

    void signalEndsAGameThatCannotSaveAndTheNextSaveTakesItsRecord_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("step"); ///< what standard error names
        QTest::addColumn<int>("withinMs"); ///< how soon the game ends
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "lock file" << 2000;
        QTest::newRow("444 file") << "444 file"
                                  << "create a new file for" << 2000;
        QTest::newRow("folder in the file's place") << "folder"
                                                    << "open" << 2000;
        QTest::newRow("deleted folder") << "deleted folder"
                                        << "lock file" << 2000;
        // A save of another computer holding the lock is waited for, five seconds, as at any
        // end; then the record is parked.
        QTest::newRow("another computer's save holds the lock") << "held lock"
                                                                << "lock file" << 5000 + 2000;
    }
    void signalEndsAGameThatCannotSaveAndTheNextSaveTakesItsRecord()
    {
        QFETCH(QString, setup);
        QFETCH(QString, step);
        QFETCH(int, withinMs);
        GameFolder folder;
        folder.handTo(Unprivileged());
        folder.captureErrors = true;
        const QByteArray dir = QFile::encodeName(folder.resultsFolder());
        const QByteArray file = QFile::encodeName(folder.resultsFile());
        QProcess game;
        folder.start(game, "offscreen");
        if (setup == "read-only folder") {
            QCOMPARE(::chmod(dir.constData(), 0555), 0);
        } else if (setup == "444 file") {
            QCOMPARE(::chmod(file.constData(), 0444), 0);
        } else if (setup == "folder") {
            QCOMPARE(::unlink(file.constData()), 0);
            QCOMPARE(::mkdir(file.constData(), 0755), 0);
        } else if (setup == "held lock") {
            // Young, and of a computer whose games this one cannot see: only its age could tell
            // it is stale.
            QFile lock(TDiskFileSteps::LockFileOf(folder.resultsFile()));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("Vovedad + save lock\nhost another-computer\nboot 0\npidns 0\npid 1\n"
                       "start 1\ntoken 5eed\n");
        } else if (!TGameResultsFile::Shared()) {
            QVERIFY(QDir(folder.dir.path()).removeRecursively());
        } else {
            // Only the file's own folder, and only when nothing else is in it.
            folder.place.clear();
            QCOMPARE(::rmdir(dir.constData()), 0);
        }

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(game.processId()), SIGTERM), 0);
        QVERIFY(game.waitForFinished(withinMs + 10000));
        QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromLocal8Bit(game.readAllStandardError());
        QVERIFY2(errors.contains(step + " ") && errors.contains("waits in"), qPrintable(errors));
        QCOMPARE(folder.parked().size(), 1);

        if (setup == "deleted folder" && !TGameResultsFile::Shared()) {
            // Its folder gone, the record waits, and every game says so at its start. (Where
            // the build names one absolute file, every game would start without its file.)
            GameFolder other;
            other.captureErrors = true;
            QProcess elsewhere;
            QProcessEnvironment env;
            env.insert("XDG_STATE_HOME", folder.state.path());
            other.start(elsewhere, "offscreen", {}, env);
            QCOMPARE(::kill(pid_t(elsewhere.processId()), SIGTERM), 0);
            QVERIFY(elsewhere.waitForFinished(10000));
            QVERIFY2(QString::fromLocal8Bit(elsewhere.readAllStandardError())
                         .contains(folder.resultsFolder() + "\n"),
                "no word of the stranded record");
            QCOMPARE(folder.parked().size(), 1);
        }

        // The folder mended: the next game writes the parked record, then its own, and the one
        // after it adds only its own.
        if (setup == "read-only folder") {
            QCOMPARE(::chmod(dir.constData(), 0755), 0);
        } else if (setup == "444 file") {
            QCOMPARE(::chmod(file.constData(), 0644), 0);
        } else if (setup == "folder") {
            QCOMPARE(::rmdir(file.constData()), 0);
            folder.fill();
        } else if (setup == "held lock") {
            QVERIFY(QFile::remove(TDiskFileSteps::LockFileOf(folder.resultsFile())));
        } else {
            folder.fill();
        }
        const QByteArray record
            = Record("", 0, 0, DateLocale::FromLcTime("C"), QDate::currentDate());
        QByteArray expected = Old;
        for (int next = 0; next < 2; ++next) {
            QProcess again;
            folder.start(again, "offscreen");
            QCOMPARE(::kill(pid_t(again.processId()), SIGTERM), 0);
            QVERIFY(again.waitForFinished(10000));
            expected += next == 0 ? record + record : record;
            QCOMPARE(folder.results(), expected);
            QVERIFY(folder.parked().isEmpty());
        }
    }

    void displayGoingAwayLeavesTheRecord()
    {
        VirtualDisplay display;
        if (display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        GameFolder folder;
        QProcess game;
        folder.start(game, "xcb", display.name);
        QVERIFY(display.waitForMainWindow());
        display.end();
        // The toolkit ends the program itself, with exit(); the record is written on the way.
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(
            DatedToday(folder.results(), Old), Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
    }

    void xsmCheckpointLeavesTheGameAndItsShutdownWritesOneRecord()
    {
        if (QStandardPaths::findExecutable("xsm").isEmpty())
            QSKIP("no xsm (package x11-session-utils)");
        GameFolder folder;
        XsmSession session(folder);
        if (session.display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        QByteArray game;
        qint64 pid = 0;
        session.waitForGame(game, pid);
        if (QTest::currentTestFailed())
            return;

        session.play(game);

        session.save(false);
        QThread::msleep(1500);
        QVERIFY2(!Ended(pid), "the checkpoint ended the game");
        QCOMPARE(folder.results(), Old);

        session.save(true);
        QVERIFY2(WaitForEnd(pid, 10000), "the shutdown left the game running");
        QCOMPARE(DatedToday(folder.results(), Old),
            Old + Record("LISA", 0, 2, DateLocale::FromLcTime("C")));
    }

    void xfceCheckpointLeavesTheGameAndItsLogoutWritesOneRecord_data()
    {
        QTest::addColumn<bool>("byTheTool"); ///< xfce4-session-logout, or the bus's Logout
        QTest::newRow("xfce4-session-logout --logout --fast") << true;
        QTest::newRow("Logout over the bus, saving the session") << false;
    }
    void xfceCheckpointLeavesTheGameAndItsLogoutWritesOneRecord()
    {
        QFETCH(bool, byTheTool);
        SKIP_WITHOUT_XFCE_SESSION();
        GameFolder folder;
        XfceSession session(folder);
        if (session.display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        QByteArray game;
        qint64 pid = 0;
        session.waitForGame(game, pid);
        if (QTest::currentTestFailed())
            return;

        session.play(game);
        // "Save session" of the session settings.
        QVERIFY(session.call("Checkpoint", { "string:" }));
        QThread::msleep(1500);
        QVERIFY2(!Ended(pid), "the checkpoint ended the game");
        QCOMPARE(folder.results(), Old);
        // The saved session, which the next login starts, holds openbox but not the game.
        const QByteArray saved = session.savedSession();
        QVERIFY2(saved.contains("openbox"), saved.constData());
        QVERIFY2(!saved.contains(VOVEDAD_BINARY), saved.constData());

        if (byTheTool)
            QVERIFY(session.run("xfce4-session-logout", { "--logout", "--fast" }));
        else
            QVERIFY(session.call("Logout", { "boolean:false", "boolean:true" }));
        QVERIFY2(WaitForEnd(pid, 10000), "the logout left the game running");
        QCOMPARE(DatedToday(folder.results(), Old),
            Old + Record("LISA", 0, 2, DateLocale::FromLcTime("C")));
        QVERIFY(folder.parked().isEmpty());
    }

    void xfceLogoutWhoseSaveFailsShowsTheBoxAndIsCancelled()
    {
        SKIP_WITHOUT_XFCE_SESSION();
        GameFolder folder;
        XfceSession session(folder);
        if (session.display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        QByteArray game;
        qint64 pid = 0;
        session.waitForGame(game, pid);
        if (QTest::currentTestFailed())
            return;

        // A folder in the file's place; xfce4-session lets the game ask the player, so the box
        // says what failed, the player closes it, and the logout is called off.
        folder.blockResults();
        QVERIFY(session.call("Logout", { "boolean:false", "boolean:true" }));
        QVERIFY2(session.answerErrorBox(), "no error box, or it stayed");
        QThread::msleep(1500);
        QVERIFY2(!Ended(pid), "the failed logout ended the game");
        QVERIFY(folder.parked().isEmpty());

        // Mended, the next logout ends the game with its one record; the session manager takes
        // one only once it is done with the one called off.
        folder.unblockResults();
        QElapsedTimer clock;
        clock.start();
        while (
            !session.call("Logout", { "boolean:false", "boolean:true" }) && clock.elapsed() < 10000)
            QThread::msleep(200);
        QVERIFY2(WaitForEnd(pid, 10000), "the logout left the game running");
        QCOMPARE(
            DatedToday(folder.results(), Old), Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
        QVERIFY(folder.parked().isEmpty());
    }

    void signalWhileTheErrorBoxIsOpenEndsTheGameAndParksItsRecord()
    {
        if (QStandardPaths::findExecutable("xsm").isEmpty())
            QSKIP("no xsm (package x11-session-utils)");
        GameFolder folder;
        XsmSession session(folder);
        if (session.display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        QByteArray game;
        qint64 pid = 0;
        session.waitForGame(game, pid);
        if (QTest::currentTestFailed())
            return;

        // A folder in the file's place, which no one can replace, then the close box's keys.
        folder.blockResults();
        QElapsedTimer clock;
        clock.start();
        QByteArray box;
        // On a loaded machine a key sent before the window manager has focused the game is lost:
        // sent again while no box has come.
        for (qint64 sent = -2000; box.isEmpty() && clock.elapsed() < 10000;) {
            if (clock.elapsed() - sent >= 2000) {
                session.activate(game);
                session.xdotool({ "key", "alt+F4" });
                sent = clock.elapsed();
            }
            box = ErrorBoxOn(session.display.name);
        }
        QVERIFY2(!box.isEmpty(), "no error box");
        QVERIFY(!Ended(pid));

        clock.restart();
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY2(WaitForEnd(pid, 10000), "the box held the game");
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(folder.parked().size(), 1);
        QVERIFY(QFileInfo(folder.resultsFile()).isDir());
    }

    void logoutWhoseSaveFailsParksOrAsksAndCancels_data()
    {
        QTest::addColumn<bool>("mayInteract");
        QTest::newRow("no interaction") << false;
        QTest::newRow("errors may be shown") << true;
    }
    void logoutWhoseSaveFailsParksOrAsksAndCancels()
    {
        QFETCH(bool, mayInteract);
        VirtualDisplay display;
        if (display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        FakeSessionManager manager;
        GameFolder folder;
        QProcessEnvironment env;
        env.insert("SESSION_MANAGER", QString::fromLatin1(manager.networkIds));
        env.insert("ICEAUTHORITY", folder.dir.filePath("no-iceauthority"));
        QProcess game;
        folder.start(game, "xcb", display.name, env, false);
        QVERIFY(manager.serve([&] { return manager.registered && manager.saved; }));
        QVERIFY(manager.serve([&] { return Catches(game.processId(), SIGTERM); }));
        QVERIFY(display.waitForMainWindow());
        folder.blockResults();

        manager.saveYourself(
            SmSaveBoth, true, mayInteract ? SmInteractStyleErrors : SmInteractStyleNone);
        if (!mayInteract) {
            QVERIFY(manager.serve([&] { return manager.saved; }));
            QVERIFY(manager.savedWell);
            QVERIFY(game.waitForFinished(10000));
            QCOMPARE(folder.parked().size(), 1);
            return;
        }
        // The box says what failed; the player closes it, and the logout is called off.
        bool clicked = false;
        QElapsedTimer sinceClick;
        sinceClick.start();
        QVERIFY(manager.serve([&] {
            // Until the box is gone: a click that came before the box could take it is lost.
            const QByteArray box = ErrorBoxOn(display.name);
            if (!box.isEmpty() && sinceClick.elapsed() > 300) {
                // The player clicks its OK button.
                const QPoint ok = OkButtonOf(display.name, box);
                RunOn(display.name, "xdotool",
                    { "mousemove", "--window", box, QString::number(ok.x()),
                        QString::number(ok.y()), "click", "1" });
                clicked = true;
                sinceClick.restart();
            }
            return manager.saved;
        }));
        QVERIFY(clicked);
        QVERIFY(!manager.savedWell);
        QVERIFY(manager.cancelled);
        QCOMPARE(game.state(), QProcess::Running);
        QVERIFY(folder.parked().isEmpty());
        QVERIFY(QFileInfo(folder.resultsFile()).isDir());
        QCOMPARE(::kill(pid_t(game.processId()), SIGTERM), 0);
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(folder.parked().size(), 1);
    }

    void logoutEndsTheGameThroughTheSessionManager_data()
    {
        QTest::addColumn<bool>("commitFirst");
        QTest::newRow("save, then die") << true;
        QTest::newRow("die alone") << false;
    }
    void logoutEndsTheGameThroughTheSessionManager()
    {
        QFETCH(bool, commitFirst);
        VirtualDisplay display;
        if (display.name.isEmpty())
            QSKIP("no Xvfb (package xvfb)");
        FakeSessionManager manager;
        GameFolder folder;
        QProcessEnvironment env;
        env.insert("SESSION_MANAGER", QString::fromLatin1(manager.networkIds));
        env.insert("ICEAUTHORITY", folder.dir.filePath("no-iceauthority"));
        QProcess game;
        folder.start(game, "xcb", display.name, env, false);
        QVERIFY(manager.serve([&] { return manager.registered && manager.saved; }));
        QVERIFY(manager.serve([&] { return Catches(game.processId(), SIGTERM); }));
        QVERIFY(display.waitForMainWindow());
        // The checkpoint a new client makes is no ending.
        QCOMPARE(game.state(), QProcess::Running);
        QCOMPARE(folder.results(), Old);

        if (commitFirst) {
            manager.saveYourself(SmSaveBoth, true);
            QVERIFY(manager.serve([&] { return manager.saved; }));
            QVERIFY(manager.savedWell);
            QCOMPARE(manager.restartHint, int(SmRestartNever));
            QCOMPARE(DatedToday(folder.results(), Old),
                Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
        }
        manager.die();
        QVERIFY(manager.serve([&] { return manager.gone; }));
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);
        QCOMPARE(
            DatedToday(folder.results(), Old), Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
    }
};

QTEST_MAIN(TstEndings)
#include "tst_endings.moc"
