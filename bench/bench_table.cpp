// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the game and its two baselines side by side on an X server and prints one table of
// medians, each beside its baseline. Started by bench/run.sh, which builds everything and
// provides the X server; see the README for what each row measures.

#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// The main window's client area below its menu bar, and its two buttons' centres there: at
// 1366 × 768 the window keeps its design size.
constexpr int GameClientHeight = 554;

using Ns = std::int64_t;

Ns Now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Ns(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double Ms(Ns ns)
{
    return double(ns) / 1e6;
}

[[noreturn]] void Fail(const std::string &what)
{
    std::fprintf(stderr, "bench_table: %s\n", what.c_str());
    std::exit(1);
}

std::optional<double> Median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Options
{
    std::string game, bare, sound, hook, sounds, work;
    std::string pulse; ///< a PulseAudio server's socket: the sound through it is measured too
    std::string pipewire; ///< or a PipeWire server's runtime folder, through SDL's own driver
    std::string pipewirePulse; ///< and that server's PulseAudio service, SDL's first choice
    std::string viewer; ///< the results view, measured when given
    bool viewerOnly = false; ///< only the results view's rows (and the baselines they need)
    bool startOnly = false; ///< only the start-up, close and memory rows
    bool loadOnly = false; ///< only the rows under load
    int runs = 21;
    int serverRuns = 5;
    int summaryRuns = 201; ///< cheap, and a shared disk needs many
    int idleSeconds = 30;
    int settleSeconds = 12; ///< silence before the idle window opens
};

Options Parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--game")
            o.game = value;
        else if (key == "--bare")
            o.bare = value;
        else if (key == "--sound")
            o.sound = value;
        else if (key == "--hook")
            o.hook = value;
        else if (key == "--sounds")
            o.sounds = value;
        else if (key == "--work")
            o.work = value;
        else if (key == "--pulse")
            o.pulse = value;
        else if (key == "--pipewire")
            o.pipewire = value;
        else if (key == "--pipewire-pulse")
            o.pipewirePulse = value;
        else if (key == "--summary-runs")
            o.summaryRuns = std::max(1, std::atoi(value.c_str()));
        else if (key == "--server-runs")
            o.serverRuns = std::max(1, std::atoi(value.c_str()));
        else if (key == "--viewer")
            o.viewer = value;
        else if (key == "--only") {
            o.viewerOnly = value == "viewer";
            o.startOnly = value == "start";
            o.loadOnly = value == "load";
            if (!o.viewerOnly && !o.startOnly && !o.loadOnly)
                Fail("--only viewer, --only start or --only load");
        } else if (key == "--runs")
            o.runs = std::max(1, std::atoi(value.c_str()));
        else if (key == "--idle-seconds")
            o.idleSeconds = std::max(1, std::atoi(value.c_str()));
        else if (key == "--settle-seconds")
            o.settleSeconds = std::max(0, std::atoi(value.c_str()));
        else
            Fail("unknown option " + key);
    }
    if (o.game.empty() || o.bare.empty() || o.sound.empty() || o.hook.empty() || o.sounds.empty()
        || o.work.empty())
        Fail("usage: bench_table --game G --bare A --sound B --hook H --sounds DIR --work DIR "
             "[--runs N] [--idle-seconds S] [--pulse SOCKET | --pipewire DIR [--pipewire-pulse "
             "SOCKET]] [--viewer V [--only viewer]] [--only start | --only load]");
    if (o.viewerOnly && o.viewer.empty())
        Fail("--only viewer needs --viewer");
    if (!o.pulse.empty() && !o.pipewire.empty())
        Fail("one sound server at a time: --pulse or --pipewire");
    return o;
}

// --- results files ------------------------------------------------------------------------

QByteArray ResultsOf(int records)
{
    const DateLocale english = DateLocale::English();
    const QStringList names = { "LISA", "OLLE", "ÅSA", "BJÖRN", "", "MAJA-STINA" };
    QByteArray text;
    for (int i = 0; i < records; ++i) {
        const QDate date = QDate(2001, 3, 9).addDays(i % 5000);
        text += TStrings::JoinLines(
            SummaryRecord(date, names.at(i % names.size()), CountsLine(i % 40, i % 7), english));
    }
    return text;
}

/// Writes and syncs: a file left dirty would be written out by the next sync of any other
/// file on the disk, and charged to whatever is measured then.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush() || fsync(file.handle()) != 0)
        Fail("cannot write " + path.toStdString());
}

/// A folder with the seven sounds and, unless records is negative, a results file.
struct Folder
{
    QString path;
    QByteArray results; ///< what Res.zub holds before each run
    void Reset() const
    {
        if (!results.isNull())
            WriteFile(path + "/" + ResultsFileName, results);
    }
};

Folder MakeFolder(const Options &o, const QString &name, const QByteArray *results)
{
    Folder folder { QString::fromStdString(o.work) + "/" + name, {} };
    QDir().mkpath(folder.path);
    const QDir sounds(QString::fromStdString(o.sounds));
    for (const QString &wav : sounds.entryList({ "*.wav" }, QDir::Files)) {
        QFile::remove(folder.path + "/" + wav);
        if (!QFile::copy(sounds.filePath(wav), folder.path + "/" + wav))
            Fail("cannot copy the sounds");
    }
    if (results) {
        folder.results = *results;
        if (folder.results.isNull())
            folder.results = QByteArray("");
    }
    folder.Reset();
    return folder;
}

// --- the X server ---------------------------------------------------------------------------

class X
{
public:
    X()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            Fail("cannot reach the X server in DISPLAY");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = Atom("WM_PROTOCOLS");
        m_delete = Atom("WM_DELETE_WINDOW");
        xcb_flush(m_c);
    }
    ~X() { xcb_disconnect(m_c); }

    int Fd() const { return xcb_get_file_descriptor(m_c); }

    struct Event
    {
        enum Kind
        {
            Map,
            Gone
        } kind;
        xcb_window_t window;
    };

    /// Maps and unmaps of top-level windows since the last call.
    std::vector<Event> Events()
    {
        std::vector<Event> events;
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            switch (e->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
                events.push_back(
                    { Event::Map, reinterpret_cast<xcb_map_notify_event_t *>(e)->window });
                break;
            case XCB_UNMAP_NOTIFY:
                events.push_back(
                    { Event::Gone, reinterpret_cast<xcb_unmap_notify_event_t *>(e)->window });
                break;
            case XCB_DESTROY_NOTIFY:
                events.push_back(
                    { Event::Gone, reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window });
                break;
            default:
                break;
            }
            std::free(e);
        }
        if (xcb_connection_has_error(m_c))
            Fail("lost the X server");
        return events;
    }

    /// What the close box sends.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t e {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = m_protocols;
        e.data.data32[0] = m_delete;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
    }

    /// A left click at (x, y) of the window, delivered to its owner alone.
    void Click(xcb_window_t window, int x, int y)
    {
        for (const uint8_t type : { XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE }) {
            xcb_button_press_event_t e {};
            e.response_type = type;
            e.detail = 1;
            e.time = m_time += 1000; // never read as a double click
            e.root = m_root;
            e.event = window;
            e.child = XCB_NONE;
            e.event_x = int16_t(x);
            e.event_y = int16_t(y);
            e.root_x = int16_t(x);
            e.root_y = int16_t(y);
            e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            e.same_screen = 1;
            xcb_send_event(m_c, 0, window,
                type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS
                                         : XCB_EVENT_MASK_BUTTON_RELEASE,
                reinterpret_cast<const char *>(&e));
        }
        xcb_flush(m_c);
    }

    int Height(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g
            = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const int h = g ? g->height : 0;
        std::free(g);
        return h;
    }

private:
    xcb_atom_t Atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!r)
            Fail("no atom");
        const xcb_atom_t atom = r->atom;
        std::free(r);
        return atom;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_atom_t m_protocols, m_delete;
    uint32_t m_time = 1;
};

// --- one program under the hook ------------------------------------------------------------

struct Program
{
    std::string path;
    std::vector<std::string> args;
    /// SDL's audio driver; empty: SDL's own choice, as on a machine set up by no one.
    std::string audioDriver = "dummy";
    std::vector<std::string> env; ///< more variables, such as the sound server's address
};

class Child
{
public:
    Child(const Options &o, const Program &program, const Folder &folder)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            Fail("no pipe");
        m_report = fds[0];
        fcntl(m_report, F_SETFL, O_NONBLOCK);
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("LD_PRELOAD=", 0) && s.rfind("BENCH_REPORT_FD=", 0)
                && s.rfind("SDL_AUDIODRIVER=", 0) && s.rfind("QT_QPA_PLATFORM=", 0)
                && s.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) && s.rfind("PULSE_", 0)
                && s.rfind("PIPEWIRE_", 0))
                env.push_back(s);
        }
        // Without a session bus D-Bus would start dbus-launch, as no desktop makes it do.
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
        env.push_back("LD_PRELOAD=" + o.hook);
        env.push_back("BENCH_REPORT_FD=3");
        if (!program.audioDriver.empty())
            env.push_back("SDL_AUDIODRIVER=" + program.audioDriver);
        // No sound server unless the program is given one.
        if (std::none_of(program.env.begin(), program.env.end(),
                [](const std::string &e) { return e.rfind("PULSE_SERVER=", 0) == 0; }))
            env.push_back("PULSE_SERVER=unix:/nonexistent");
        for (const std::string &e : program.env)
            env.push_back(e);
        env.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char *> envp, argv;
        for (std::string &s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string path = program.path;
        std::vector<std::string> args = program.args;
        argv.push_back(path.data());
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const QByteArray dir = QFile::encodeName(folder.path);

        start = Now();
        m_pid = fork();
        if (m_pid < 0)
            Fail("cannot fork");
        if (m_pid == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            dup2(fds[1], 3);
            if (chdir(dir.constData()) != 0)
                _exit(126);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        m_pidfd = int(syscall(SYS_pidfd_open, m_pid, 0));
        if (m_pidfd < 0)
            Fail("no pidfd");
    }
    ~Child()
    {
        if (!ended)
            Kill();
        close(m_report);
        close(m_pidfd);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t Pid() const { return m_pid; }

    void Kill()
    {
        if (ended)
            return;
        ::kill(m_pid, SIGKILL);
        Reap();
    }

    /// Reads what the hook has reported so far.
    void Read()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = read(m_report, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, std::size_t(n));
        std::size_t eol;
        while ((eol = m_pending.find('\n')) != std::string::npos) {
            const std::string line = m_pending.substr(0, eol);
            m_pending.erase(0, eol + 1);
            long long a = 0, b = 0;
            if (std::sscanf(line.c_str(), "frame %lld", &a) == 1 && !frame)
                frame = a;
            else if (std::sscanf(line.c_str(), "play %lld %lld", &a, &b) == 2)
                plays.push_back({ a, b });
            else if (std::sscanf(line.c_str(), "late %lld %lld", &a, &b) == 2)
                late.push_back({ a, b });
            else if (std::sscanf(line.c_str(), "close %lld", &a) == 1)
                audioClose.push_back(a);
            else if (std::sscanf(line.c_str(), "peak %lld", &a) == 1)
                peakKb = a;
            else if (std::sscanf(line.c_str(), "handler %lld %lld", &a, &b) == 2)
                handlers.push_back({ a, b });
            else if (std::sscanf(line.c_str(), "rounds %lld %lld", &a, &b) == 2) {
                rounds += a;
                lateRounds += b;
            }
        }
    }
    void CheckEnd()
    {
        pollfd p { m_pidfd, POLLIN, 0 };
        if (!ended && poll(&p, 1, 0) == 1) {
            end = Now();
            Reap();
        }
    }

    int ReportFd() const { return m_report; }
    int PidFd() const { return m_pidfd; }

    Ns start = 0;
    Ns frame = 0;
    Ns end = 0;
    bool ended = false;
    long maxRssKb = 0; ///< the kernel's, which counts the parent's size before exec too
    long long peakKb = 0; ///< the program's own, as it read it at exit
    std::vector<std::pair<Ns, Ns>> handlers; ///< when a mouse event came, and its handling
    std::vector<std::pair<Ns, Ns>> plays; ///< when, and the latency
    std::vector<Ns> audioClose;
    long long rounds = 0, lateRounds = 0;
    std::vector<std::pair<Ns, Ns>> late; ///< since the device opened, and the gap
    xcb_window_t window = 0;
    Ns gone = 0;

private:
    void Reap()
    {
        int status = 0;
        rusage usage {};
        if (wait4(m_pid, &status, 0, &usage) == m_pid)
            maxRssKb = usage.ru_maxrss;
        ended = true;
        Read(); // what the hook wrote before the end
    }

    pid_t m_pid = -1;
    int m_report = -1;
    int m_pidfd = -1;
    std::string m_pending;
};

/// Runs args to their end in dir with standard output into out; the wall time in ms.
double TimedRun(const std::vector<std::string> &args, const std::string &out)
{
    std::vector<std::string> copy = args;
    std::vector<char *> argv;
    for (std::string &a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const Ns start = Now();
    const pid_t pid = fork();
    if (pid < 0)
        Fail("cannot fork");
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devnull = open("/dev/null", O_RDWR);
        if (fd < 0 || devnull < 0)
            _exit(126);
        dup2(devnull, 0);
        dup2(fd, 1);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const Ns end = Now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(args[0] + " failed");
    return Ms(end - start);
}

/// Waits for X events, reports and ends of the children until done() or the deadline.
void Pump(
    X &x, const std::vector<Child *> &children, const std::function<bool()> &done, Ns deadline)
{
    std::vector<xcb_window_t> unclaimed;
    while (!done() && Now() < deadline) {
        std::vector<pollfd> fds { { x.Fd(), POLLIN, 0 } };
        for (Child *c : children) {
            fds.push_back({ c->ReportFd(), POLLIN, 0 });
            if (!c->ended)
                fds.push_back({ c->PidFd(), POLLIN, 0 });
        }
        const Ns left = deadline - Now();
        poll(fds.data(), fds.size(), int(std::clamp<Ns>(left / 1000000, 1, 50)));
        for (const X::Event &e : x.Events()) {
            if (e.kind == X::Event::Map) {
                // The newest child without a window owns it: children are started one by one.
                for (auto it = children.rbegin(); it != children.rend(); ++it) {
                    if (!(*it)->window && !(*it)->ended) {
                        (*it)->window = e.window;
                        break;
                    }
                }
            } else {
                for (Child *c : children)
                    if (c->window == e.window && !c->gone)
                        c->gone = Now();
            }
        }
        for (Child *c : children) {
            c->Read();
            c->CheckEnd();
        }
    }
}

// --- per-thread use from /proc ---------------------------------------------------------------

struct ThreadUse
{
    std::string name;
    Ns cpu = 0;
    long long switches = 0;
};

std::map<int, ThreadUse> ThreadsOf(pid_t pid)
{
    std::map<int, ThreadUse> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = tasks.filePath(tid) + "/";
        ThreadUse use;
        QFile comm(base + "comm");
        if (comm.open(QIODevice::ReadOnly))
            use.name = comm.readAll().trimmed().toStdString();
        QFile sched(base + "schedstat");
        if (sched.open(QIODevice::ReadOnly))
            use.cpu = sched.readAll().split(' ').value(0).toLongLong();
        QFile status(base + "status");
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches")
                    || line.startsWith("nonvoluntary_ctxt_switches"))
                    use.switches += line.split(':').value(1).trimmed().toLongLong();
            }
        }
        threads[tid.toInt()] = use;
    }
    return threads;
}

enum class Part
{
    Main,
    Audio,
    Other,
    All
};

/// CPU ms a second and wake-ups a second of one kind of thread between two readings.
std::pair<double, double> Use(const std::map<int, ThreadUse> &before,
    const std::map<int, ThreadUse> &after, pid_t pid, Part part, double seconds)
{
    Ns cpu = 0;
    long long switches = 0;
    for (const auto &[tid, use] : after) {
        const bool audio = use.name.rfind("SDLAudio", 0) == 0;
        const bool wanted = part == Part::All || (part == Part::Main && tid == pid)
            || (part == Part::Audio && audio) || (part == Part::Other && tid != pid && !audio);
        if (!wanted)
            continue;
        const auto old = before.find(tid);
        cpu += use.cpu - (old != before.end() ? old->second.cpu : 0);
        switches += use.switches - (old != before.end() ? old->second.switches : 0);
    }
    return { Ms(cpu) / seconds, double(switches) / seconds };
}

/// Threads that spin while it lives, at the priority of any program.
class BusyCores
{
public:
    explicit BusyCores(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (m_running.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        m_running = false;
        for (std::thread &t : m_threads)
            t.join();
    }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::atomic<bool> m_running { true };
    std::vector<std::thread> m_threads;
};

// --- the sound server's monitor --------------------------------------------------------------

/// Records the null sink's monitor of the sound server with parec (or pw-record) and notes when
/// each sound begins there: the first non-silent sample after at least 20 ms of silence, stamped
/// with CLOCK_MONOTONIC from the moment its block arrived, less the samples that followed it in
/// the block. What the recorder adds (2 ms asked for) is the same for every program. A gap is
/// 2 to 20 ms of digital silence inside a sound: no cue holds more than 1.1 ms of it.
class Monitor
{
public:
    explicit Monitor(const Options &o)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            Fail("no pipe");
        const std::string server = o.pipewire.empty() ? "PULSE_SERVER=unix:" + o.pulse
                                                      : "PIPEWIRE_RUNTIME_DIR=" + o.pipewire;
        const bool pipewire = !o.pipewire.empty();
        m_pid = fork();
        if (m_pid < 0)
            Fail("cannot fork");
        if (m_pid == 0) {
            dup2(fds[1], 1);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 2);
            putenv(const_cast<char *>(server.c_str()));
            // pw-record at its own latency: a graph runs at its shortest node's period, and at
            // 2 ms it drove every program measured at 500 rounds a second, as no desktop does.
            if (pipewire)
                execlp("pw-record", "pw-record", "--target=bench-null", "-P",
                    "{ stream.capture.sink = true }", "--rate=22050", "--channels=2",
                    "--format=s16", "-", static_cast<char *>(nullptr));
            else
                execlp("parec", "parec", "--device=null.monitor", "--raw", "--format=s16le",
                    "--rate=22050", "--channels=2", "--latency-msec=2",
                    static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_fd = fds[0];
        m_reader = std::thread([this] { ReadAll(); });
    }
    ~Monitor()
    {
        ::kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_reader.join();
        close(m_fd);
    }
    Monitor(const Monitor &) = delete;
    Monitor &operator=(const Monitor &) = delete;

    /// Waits until the first samples have come, at most 10 s.
    void WaitUntilRecording()
    {
        const Ns deadline = Now() + 10'000'000'000;
        while (Now() < deadline && !m_recording.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    /// The first sound to begin at or after since, waiting up to timeout for it.
    std::optional<Ns> OnsetAfter(Ns since, Ns timeout)
    {
        const Ns deadline = Now() + timeout;
        while (Now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                for (Ns onset : m_onsets)
                    if (onset >= since)
                        return onset;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

    /// Sounds begun, and gaps inside them, from since to until.
    std::pair<int, int> SoundsAndGaps(Ns since, Ns until)
    {
        std::lock_guard lock(m_mutex);
        const auto in = [&](const std::vector<Ns> &v) {
            return int(
                std::count_if(v.begin(), v.end(), [&](Ns t) { return t >= since && t < until; }));
        };
        return { in(m_onsets), in(m_gaps) };
    }

private:
    void ReadAll()
    {
        constexpr int rate = 22050;
        std::vector<std::int16_t> block(4096);
        std::size_t carry = 0; // bytes of a frame cut by the last read
        long long silent = rate;
        for (;;) {
            const ssize_t n = read(m_fd, reinterpret_cast<char *>(block.data()) + carry,
                block.size() * sizeof(std::int16_t) - carry);
            if (n <= 0)
                return;
            const Ns arrived = Now();
            m_recording = true;
            const std::size_t bytes = carry + std::size_t(n);
            const std::size_t frames = bytes / 4;
            for (std::size_t f = 0; f < frames; ++f) {
                if (block[2 * f] == 0 && block[2 * f + 1] == 0) {
                    ++silent;
                    continue;
                }
                if (silent >= rate / 50) {
                    std::lock_guard lock(m_mutex);
                    m_onsets.push_back(arrived - Ns(frames - f) * 1000000000 / rate);
                } else if (silent >= rate / 500) {
                    std::lock_guard lock(m_mutex);
                    m_gaps.push_back(arrived - Ns(frames - f) * 1000000000 / rate);
                }
                silent = 0;
            }
            carry = bytes % 4;
            std::memmove(block.data(), reinterpret_cast<char *>(block.data()) + frames * 4, carry);
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<Ns> m_onsets, m_gaps;
    std::atomic<bool> m_recording { false };
};

// --- the table ------------------------------------------------------------------------------

struct Row
{
    std::string measure;
    std::optional<double> game, base;
    std::string unit, baseName, aim;
    bool ratio = true; ///< print game / base
    std::string note;
    bool difference = false; ///< print game - base instead
};

std::string Figure(std::optional<double> v, const std::string &unit)
{
    if (!v)
        return "-";
    char s[64];
    if (*v >= 100)
        std::snprintf(s, sizeof s, "%.0f %s", *v, unit.c_str());
    else if (*v >= 10)
        std::snprintf(s, sizeof s, "%.1f %s", *v, unit.c_str());
    else
        std::snprintf(s, sizeof s, "%.2f %s", *v, unit.c_str());
    return s;
}

void Print(const std::vector<Row> &rows)
{
    std::printf("| measure | game | baseline | ratio | aim |\n|---|---|---|---|---|\n");
    for (const Row &r : rows) {
        std::string ratio = "-";
        if (r.ratio && r.game && r.base && *r.base > 0) {
            char s[32];
            if (r.difference)
                std::snprintf(s, sizeof s, "%+.1f %s", *r.game - *r.base, r.unit.c_str());
            else
                std::snprintf(s, sizeof s, "%.2f×", *r.game / *r.base);
            ratio = s;
        }
        std::string base = r.base ? Figure(r.base, r.unit) + " " + r.baseName : "";
        std::printf("| %s | %s | %s | %s | %s |\n", r.measure.c_str(),
            (Figure(r.game, r.unit) + (r.note.empty() ? "" : " " + r.note)).c_str(), base.c_str(),
            ratio.c_str(), r.aim.c_str());
    }
}

std::string Machine()
{
    std::string cpu = "?";
    QFile info("/proc/cpuinfo");
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("model name")) {
                cpu = line.split(':').value(1).trimmed().toStdString();
                break;
            }
    }
    long long memKb = 0;
    QFile mem("/proc/meminfo");
    if (mem.open(QIODevice::ReadOnly))
        memKb = mem.readLine().simplified().split(' ').value(1).toLongLong();
    char s[512];
    std::snprintf(s, sizeof s, "%s, %u cores, %.0f GB, %s %s", cpu.c_str(),
        std::thread::hardware_concurrency(), double(memKb) / 1024 / 1024,
        QSysInfo::prettyProductName().toUtf8().constData(),
        QSysInfo::kernelVersion().toUtf8().constData());
    return s;
}

// --- the exit summary on disk ---------------------------------------------------------------

void Sync(int fd)
{
    if (fsync(fd) != 0)
        Fail("cannot sync");
}

/// What any careful program pays to replace a file durably: copy, sync, rename, sync folder.
void DurableCopy(const QByteArray &from, const QByteArray &to)
{
    const int in = open(from.constData(), O_RDONLY | O_CLOEXEC);
    const QByteArray temp = to + ".new";
    const int out = open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        Fail("cannot copy");
    std::vector<char> buffer(1 << 20);
    ssize_t n;
    while ((n = read(in, buffer.data(), buffer.size())) > 0)
        if (write(out, buffer.data(), std::size_t(n)) != n)
            Fail("cannot copy");
    Sync(out);
    close(out);
    close(in);
    if (rename(temp.constData(), to.constData()) != 0)
        Fail("cannot rename");
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Sync(dir);
    close(dir);
}

/// The floor of any durable save: append one record and sync it.
void Append(const QByteArray &to, const QByteArray &record)
{
    const int out = open(to.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0 || write(out, record.constData(), std::size_t(record.size())) != record.size())
        Fail("cannot append");
    Sync(out);
    close(out);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = Parse(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    QDir().mkpath(QString::fromStdString(o.work));

    std::printf("Vovedad + benchmarks, %s\n",
        qPrintable(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm")));
    std::printf("Machine: %s\n", Machine().c_str());
    std::printf("Medians of %d interleaved runs; baselines: (a) a Qt window with the game's menu "
                "bar and a line of text, (b) the same with SDL2_mixer open and the seven sounds "
                "loaded.\n\n",
        o.runs);
    std::fflush(stdout);

    X x;
    const Program bare { o.bare, {}, "dummy", {} }, sound { o.sound, {}, "dummy", {} },
        game { o.game, {}, "dummy", {} };
    // A machine without a sound card or server, SDL choosing its driver itself.
    const Program soundNoCard { o.sound, {}, "", {} }, gameNoCard { o.game, {}, "", {} };
    const std::vector<int> sizes { 0, 10000, 100000, 1000000 };
    std::map<int, QByteArray> files;
    for (int n : sizes)
        files[n] = ResultsOf(n);
    // The results view at a handful of games and at a million; it opens the file it is given.
    const std::vector<int> viewerSizes { 10, 1000000 };
    files[10] = ResultsOf(10);
    std::map<int, Folder> viewerFolders;
    if (!o.viewer.empty())
        for (int n : viewerSizes)
            viewerFolders[n] = MakeFolder(o, QStringLiteral("viewer-%1").arg(n), &files[n]);
    const Program viewer { o.viewer, { ResultsFileName.toStdString() }, "dummy", {} };
    const Folder bareFolder = MakeFolder(o, "bare", nullptr);
    const Folder soundFolder = MakeFolder(o, "sound", nullptr);
    std::map<int, Folder> gameFolders;
    for (int n : sizes)
        gameFolders[n] = MakeFolder(o, QStringLiteral("game-%1").arg(n), &files[n]);

    // Start-up, exit and memory: one run of each in turn, again and again.
    struct Samples
    {
        std::vector<double> startMs, goneMs, endMs, rssMb, audioCloseMs;
    };
    std::map<std::string, Samples> samples;
    const auto once = [&](const std::string &key, const Program &program, const Folder &folder) {
        folder.Reset();
        Child child(o, program, folder);
        Pump(
            x, { &child }, [&] { return child.ended || (child.frame && child.window); },
            Now() + 60'000'000'000);
        if (child.ended || !child.frame || !child.window) {
            std::fprintf(stderr, "bench_table: %s did not show its window\n", key.c_str());
            return;
        }
        // Let the window settle before it is closed.
        Pump(
            x, { &child }, [] { return false; }, Now() + 300'000'000);
        const Ns close = Now();
        x.Close(child.window);
        Pump(
            x, { &child }, [&] { return child.ended; }, Now() + 60'000'000'000);
        if (!child.ended) {
            std::fprintf(stderr, "bench_table: %s did not end\n", key.c_str());
            return;
        }
        Samples &s = samples[key];
        s.startMs.push_back(Ms(child.frame - child.start));
        if (child.gone)
            s.goneMs.push_back(Ms(child.gone - close));
        s.endMs.push_back(Ms(child.end - close));
        s.rssMb.push_back(double(child.peakKb ? child.peakKb : child.maxRssKb) / 1024);
        for (Ns c : child.audioClose)
            s.audioCloseMs.push_back(Ms(c));
    };
    for (int round = 0; round <= (o.loadOnly ? -1 : o.runs); ++round) {
        // The first round warms the caches and is not counted.
        once("a", bare, bareFolder);
        once("b", sound, soundFolder);
        if (!o.viewerOnly) {
            for (int n : sizes)
                once("game" + std::to_string(n), game, gameFolders[n]);
            once("b no card", soundNoCard, soundFolder);
            once("game0 no card", gameNoCard, gameFolders[0]);
        }
        if (!o.viewer.empty() && !o.startOnly)
            for (int n : viewerSizes)
                once("viewer" + std::to_string(n), viewer, viewerFolders[n]);
        if (round == 0)
            samples.clear();
        std::fprintf(stderr, "\rstart-up and exit: %d of %d", round, o.runs);
    }
    if (!o.loadOnly)
        std::fprintf(stderr, "\n");
    const auto median
        = [&](const std::string &key, auto member) { return Median(samples[key].*member); };
    // The start-up, memory and close rows of the table.
    const auto startRows = [&] {
        std::vector<Row> rows;
        for (int n : sizes) {
            rows.push_back({ "start to first frame, "
                    + QLocale(QLocale::English).toString(n).toStdString() + " records",
                median("game" + std::to_string(n), &Samples::startMs),
                median("b", &Samples::startMs), "ms", "(b)", "≤ 1.2×", true, "" });
        }
        rows.push_back({ "start to first frame, 0 records, no sound card",
            median("game0 no card", &Samples::startMs), median("b no card", &Samples::startMs),
            "ms", "(b), no card", "≤ 1.2×", true, "" });
        rows.push_back({ "start to first frame, 0 records, no sound card beside the silent driver",
            median("game0 no card", &Samples::startMs), median("game0", &Samples::startMs), "ms",
            "game, silent driver", "≤ +15 ms", true, "", true });
        for (int n : { 0, 100000, 1000000 }) {
            const auto g = median("game" + std::to_string(n), &Samples::rssMb);
            const auto b = median("b", &Samples::rssMb);
            char aim[64];
            std::snprintf(
                aim, sizeof aim, "≤ (b) + %.0f MiB", 2 * double(files[n].size()) / 1048576);
            char note[64] = "";
            if (g && b && n > 0)
                std::snprintf(note, sizeof note, "((b) + %.2f× the file)",
                    (*g - *b) / (double(files[n].size()) / 1048576));
            rows.push_back({ "peak memory, " + QLocale(QLocale::English).toString(n).toStdString()
                    + " records",
                g, b, "MiB", "(b)", aim, true, note });
        }
        for (int n : { 0, 100000 }) {
            const std::string k = "game" + std::to_string(n);
            const std::string label = QLocale(QLocale::English).toString(n).toStdString();
            rows.push_back(
                { "close to window gone, " + label + " records", median(k, &Samples::goneMs),
                    median("a", &Samples::goneMs), "ms", "(a)", "≤ 1.5×", true, "" });
            rows.push_back(
                { "close to process end, " + label + " records", median(k, &Samples::endMs),
                    median("b", &Samples::endMs), "ms", "(b)", "≤ 1.5×", true, "" });
        }
        return rows;
    };
    if (o.startOnly) {
        Print(startRows());
        return 0;
    }

    // The results view's CSV of a million games beside iconv's plain conversion of the file.
    std::vector<double> csvMs, iconvMs;
    if (!o.viewer.empty() && !o.loadOnly) {
        const std::string million
            = (viewerFolders[1000000].path + "/" + ResultsFileName).toStdString();
        const std::string work = o.work + "/";
        for (int i = 0; i <= o.runs; ++i) {
            const double csv
                = TimedRun({ o.viewer, "--csv", work + "out.csv", million }, "/dev/null");
            const double iconv = TimedRun(
                { "iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", million }, work + "out.txt");
            if (i > 0) {
                csvMs.push_back(csv);
                iconvMs.push_back(iconv);
            }
        }
        QFile::remove(QString::fromStdString(work + "out.csv"));
        QFile::remove(QString::fromStdString(work + "out.txt"));
    }
    std::vector<Row> viewerRows;
    if (!o.viewer.empty()) {
        const auto few = median("viewer10", &Samples::startMs);
        const auto many = median("viewer1000000", &Samples::startMs);
        viewerRows.push_back({ "results view: start to first frame, 10 records", few,
            median("b", &Samples::startMs), "ms", "(b)", "", true, "" });
        char note[64] = "";
        if (few && many)
            std::snprintf(note, sizeof note, "(+%.0f ms)", *many - *few);
        viewerRows.push_back({ "results view: start to first frame, 1,000,000 records", many, few,
            "ms", "10 records", "≤ 10 records + 1000 ms", true, note });
        viewerRows.push_back({ "results view: peak memory, 1,000,000 records",
            median("viewer1000000", &Samples::rssMb), median("viewer10", &Samples::rssMb), "MB",
            "10 records", "", true, "" });
        viewerRows.push_back({ "results view: --csv, 1,000,000 records", Median(csvMs),
            Median(iconvMs), "ms", "iconv", "≤ 3×", true, "" });
    }
    if (o.viewerOnly) {
        Print(viewerRows);
        return 0;
    }

    // Idle and sound: games and sound baselines side by side, alternately started.
    const QByteArray empty("");
    std::map<std::string, std::vector<double>> idleFigures;
    if (!o.loadOnly) {
        std::vector<std::unique_ptr<Child>> idle;
        std::vector<Folder> idleFolders;
        for (int i = 0; i < 2 * o.runs; ++i) {
            const bool isGame = i % 2 == 0;
            idleFolders.push_back(
                MakeFolder(o, QStringLiteral("idle-%1").arg(i), isGame ? &empty : nullptr));
        }
        for (int i = 0; i < 2 * o.runs; ++i) {
            const bool isGame = i % 2 == 0;
            idle.push_back(std::make_unique<Child>(o, isGame ? game : sound, idleFolders[i]));
            Child *c = idle.back().get();
            std::vector<Child *> all;
            for (auto &p : idle)
                all.push_back(p.get());
            Pump(
                x, all, [&] { return c->ended || (c->frame && c->window); },
                Now() + 60'000'000'000);
        }
        std::vector<Child *> all;
        for (auto &p : idle)
            all.push_back(p.get());
        std::fprintf(
            stderr, "idle: %d s of silence, then %d s measured\n", o.settleSeconds, o.idleSeconds);
        Pump(
            x, all, [] { return false; }, Now() + Ns(o.settleSeconds) * 1'000'000'000);
        std::vector<std::map<int, ThreadUse>> before;
        for (Child *c : all)
            before.push_back(ThreadsOf(c->Pid()));
        const Ns idleStart = Now();
        Pump(
            x, all, [] { return false; }, Now() + Ns(o.idleSeconds) * 1'000'000'000);
        const double idleSeconds = Ms(Now() - idleStart) / 1000;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i]->ended)
                continue;
            const auto after = ThreadsOf(all[i]->Pid());
            const std::string who = i % 2 == 0 ? "game" : "b";
            for (const auto &[part, name] :
                std::vector<std::pair<Part, std::string>> { { Part::Audio, "audio" },
                    { Part::Main, "main" }, { Part::Other, "other" }, { Part::All, "all" } }) {
                const auto [cpu, wakes] = Use(before[i], after, all[i]->Pid(), part, idleSeconds);
                idleFigures[who + " " + name + " cpu"].push_back(cpu);
                idleFigures[who + " " + name + " wakes"].push_back(wakes);
            }
        }

        // Clicks: the first after the silence, then steady ones once each sound has ended. The
        // game's check button with an empty answer plays a sound, right or wrong; the new-problem
        // button then makes the check button usable again.
        const auto clickAll = [&](bool afterIdle) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                Child *c = all[i];
                if (c->ended || !c->window)
                    continue;
                const std::size_t before = c->plays.size();
                if (i % 2 == 0) {
                    const int top = x.Height(c->window) - GameClientHeight;
                    x.Click(c->window, 744, top + 432);
                    Pump(
                        x, all, [&] { return c->plays.size() > before; }, Now() + 500'000'000);
                    x.Click(c->window, 415, top + 500);
                } else {
                    x.Click(c->window, 400, 300);
                    Pump(
                        x, all, [&] { return c->plays.size() > before; }, Now() + 500'000'000);
                }
                if (c->plays.size() > before) {
                    const std::string who = i % 2 == 0 ? "game" : "b";
                    idleFigures[who + (afterIdle ? " first" : " steady")].push_back(
                        Ms(c->plays.back().second));
                }
            }
            Pump(
                x, all, [] { return false; }, Now() + 1'500'000'000);
        };
        clickAll(true);
        for (int k = 0; k < 5; ++k)
            clickAll(false);
        for (Child *c : all)
            c->Kill();
        idle.clear();
    }

    // The sound server's monitor, recorded from here on: an idle null sink hands its monitor
    // nothing for a second or two, and a recording keeps it running as a real sink runs.
    const bool served = !o.pulse.empty() || !o.pipewire.empty();
    const std::string serverName = o.pipewire.empty() ? "PulseAudio" : "PipeWire";
    std::unique_ptr<Monitor> monitor;
    if (served) {
        monitor = std::make_unique<Monitor>(o);
        monitor->WaitUntilRecording();
    }

    // Underruns: the same clicks while every core is kept busy, then twice over.
    std::fprintf(stderr, "sound under load\n");
    struct Loaded
    {
        std::string name;
        Program program;
        bool isGame;
        unsigned threadsPerCore;
        std::vector<double> latency;
        long long rounds = 0, late = 0;
        std::vector<std::pair<Ns, Ns>> lateRounds;
        int sounds = -1, gaps = 0; ///< at the monitor, through the sound server
        std::vector<double> heard {}; ///< click to the first sample at the monitor
    };
    const Program b512 { o.sound, { "512" }, "dummy", {} },
        b256 { o.sound, { "256" }, "dummy", {} }, b128 { o.sound, { "128" }, "dummy", {} };
    std::vector<Loaded> loadedRuns { { "game", game, true, 1, {}, 0, 0, {} },
        { "b, 256 frames", b256, false, 1, {}, 0, 0, {} }, { "game", game, true, 2, {}, 0, 0, {} },
        { "b, 512 frames", b512, false, 2, {}, 0, 0, {} },
        { "b, 256 frames", b256, false, 2, {}, 0, 0, {} },
        { "b, 128 frames", b128, false, 2, {}, 0, 0, {} } };
    // PipeWire through SDL's own driver, not through pipewire-pulse.
    const std::vector<std::string> server {
        o.pipewire.empty() ? "PULSE_SERVER=unix:" + o.pulse : "PIPEWIRE_RUNTIME_DIR=" + o.pipewire
    };
    const std::string driver = o.pipewire.empty() ? "pulseaudio" : "pipewire";
    const Program gamePulse { o.game, {}, driver, server },
        soundPulse { o.sound, {}, driver, server },
        b256Pulse { o.sound, { "256" }, driver, server },
        b512Pulse { o.sound, { "512" }, driver, server };
    // --only load: the server's rows alone.
    if (served && o.loadOnly)
        loadedRuns.clear();
    if (served) {
        loadedRuns.push_back({ "game, " + serverName, gamePulse, true, 2, {}, 0, 0, {} });
        loadedRuns.push_back({ "b, 256 frames, " + serverName, b256Pulse, false, 2, {}, 0, 0, {} });
        loadedRuns.push_back({ "b, 512 frames, " + serverName, b512Pulse, false, 2, {}, 0, 0, {} });
    }
    // SDL chooses its PulseAudio driver first, and a desktop's PipeWire serves it as PulseAudio.
    const std::string service = "PipeWire's PulseAudio service";
    const std::vector<std::string> pulseService { "PULSE_SERVER=unix:" + o.pipewirePulse };
    const Program gameService { o.game, {}, "pulseaudio", pulseService },
        b256Service { o.sound, { "256" }, "pulseaudio", pulseService };
    if (served && !o.pipewirePulse.empty()) {
        loadedRuns.push_back({ "game, " + service, gameService, true, 2, {}, 0, 0, {} });
        loadedRuns.push_back({ "b, 256 frames, " + service, b256Service, false, 2, {}, 0, 0, {} });
    }
    for (Loaded &run : loadedRuns) {
        const BusyCores busy(run.threadsPerCore * std::thread::hardware_concurrency());
        const Folder folder = MakeFolder(o, "loaded", run.isGame ? &empty : nullptr);
        Child c(o, run.program, folder);
        Pump(
            x, { &c }, [&] { return c.ended || (c.frame && c.window); }, Now() + 60'000'000'000);
        if (c.ended || !c.window)
            continue;
        const Ns clicksFrom = Now();
        for (int k = 0; k < o.runs && !c.ended; ++k) {
            const std::size_t before = c.plays.size();
            const Ns at = Now();
            if (run.isGame) {
                const int top = x.Height(c.window) - GameClientHeight;
                x.Click(c.window, 744, top + 432);
                Pump(
                    x, { &c }, [&] { return c.plays.size() > before; }, Now() + 500'000'000);
                x.Click(c.window, 415, top + 500);
            } else {
                x.Click(c.window, 400, 300);
                Pump(
                    x, { &c }, [&] { return c.plays.size() > before; }, Now() + 500'000'000);
            }
            Pump(
                x, { &c }, [] { return false; }, Now() + 800'000'000);
            if (c.plays.size() > before)
                run.latency.push_back(Ms(c.plays.back().second));
            if (monitor && run.program.audioDriver != "dummy")
                if (const auto onset = monitor->OnsetAfter(at, 1'000'000))
                    run.heard.push_back(Ms(*onset - at));
        }
        if (monitor && run.program.audioDriver != "dummy")
            std::tie(run.sounds, run.gaps) = monitor->SoundsAndGaps(clicksFrom, Now());
        x.Close(c.window);
        Pump(
            x, { &c }, [&] { return c.ended; }, Now() + 60'000'000'000);
        run.rounds = c.rounds;
        run.late = c.lateRounds;
        run.lateRounds = c.late;
    }

    const auto addLoadRows = [&](std::vector<Row> &rows) {
        for (const Loaded &run : loadedRuns) {
            char note[512];
            std::string when;
            // The first few late rounds only: a server that falls behind would fill the table.
            std::size_t shown = 0;
            for (const auto &[since, gap] : run.lateRounds) {
                if (++shown > 4) {
                    when += ", …";
                    break;
                }
                char one[64];
                std::snprintf(one, sizeof one, "%s%.1f ms at %.2f s", when.empty() ? "" : ", ",
                    Ms(gap), Ms(since) / 1000);
                when += one;
            }
            char gaps[128] = "";
            if (run.sounds >= 0)
                std::snprintf(gaps, sizeof gaps,
                    "%d gaps in %d sounds at the monitor, heard after %s; ", run.gaps, run.sounds,
                    Figure(Median(run.heard), "ms").c_str());
            std::snprintf(note, sizeof note, "(%s%lld late rounds of %lld%s%s)", gaps, run.late,
                run.rounds, when.empty() ? "" : ": ", when.c_str());
            rows.push_back({ std::string("click to first samples, ")
                    + (run.threadsPerCore == 1 ? "every core busy, " : "every core busy twice, ")
                    + run.name,
                Median(run.latency), std::nullopt, "ms", "", run.isGame ? "no underruns" : "",
                false, note });
        }
        // Heard under load: the game beside (b) at the same period.
        const auto heard = [&](const std::string &name) {
            for (const Loaded &run : loadedRuns)
                if (run.name == name)
                    return Median(run.heard);
            return std::optional<double> {};
        };
        if (served)
            rows.push_back(
                { serverName + ", every core busy twice: click to first samples at the monitor",
                    heard("game, " + serverName), heard("b, 256 frames, " + serverName), "ms",
                    "(b) 256 frames", "≤ 1.15×", true, "" });
        if (served && !o.pipewirePulse.empty())
            rows.push_back(
                { service + ", every core busy twice: click to first samples at the monitor",
                    heard("game, " + service), heard("b, 256 frames, " + service), "ms",
                    "(b) 256 frames", "≤ 1.15×", true, "" });
    };
    if (o.loadOnly) {
        std::vector<Row> rows;
        addLoadRows(rows);
        Print(rows);
        return 0;
    }

    // Through the sound server: click to the first sample at its monitor, the first sound
    // after the game's output has rested, and how long the click's handler took. The game and
    // (b) run side by side, one sound at a time, so the monitor tells whose sound began.
    std::map<std::string, std::vector<double>> servedMs;
    if (served) {
        std::fprintf(stderr, "through the sound server\n");
        const Folder gameFolder = MakeFolder(o, "served-game", &empty);
        const Folder soundFolder = MakeFolder(o, "served-b", nullptr);
        for (int r = 0; r < o.serverRuns; ++r) {
            Child g(o, gamePulse, gameFolder);
            Pump(
                x, { &g }, [&] { return g.ended || (g.frame && g.window); },
                Now() + 60'000'000'000);
            Child b(o, soundPulse, soundFolder);
            Pump(
                x, { &g, &b }, [&] { return b.ended || (b.frame && b.window); },
                Now() + 60'000'000'000);
            if (g.ended || b.ended || !g.window || !b.window)
                continue;
            // Let both windows settle, as before every click of the table.
            Pump(
                x, { &g, &b }, [] { return false; }, Now() + 1'000'000'000);
            // One click: the latency at the monitor and the handler's time, under key.
            const auto click = [&](Child &c, bool isGame, const std::string &key) {
                const Ns at = Now();
                if (isGame) {
                    const int top = x.Height(c.window) - GameClientHeight;
                    x.Click(c.window, 744, top + 432);
                } else {
                    x.Click(c.window, 400, 300);
                }
                const auto onset = monitor->OnsetAfter(at, 1'000'000'000);
                Pump(
                    x, { &g, &b }, [] { return false; }, Now() + 1'500'000'000);
                if (onset)
                    servedMs[key].push_back(Ms(*onset - at));
                // The press and the release: the longer is the one that plays.
                Ns longest = -1;
                for (const auto &[when, took] : c.handlers)
                    if (when >= at)
                        longest = std::max(longest, took);
                if (longest >= 0)
                    servedMs[key + " handler"].push_back(Ms(longest));
                if (isGame) {
                    const int top = x.Height(c.window) - GameClientHeight;
                    x.Click(c.window, 415, top + 500);
                    Pump(
                        x, { &g, &b }, [] { return false; }, Now() + 300'000'000);
                }
            };
            click(g, true, "game after start");
            click(b, false, "b steady");
            for (int k = 0; k < 3; ++k) {
                click(g, true, "game steady");
                click(b, false, "b steady");
            }
            // The game's output rests after 10 s of silence; (b) keeps its own open.
            Pump(
                x, { &g, &b }, [] { return false; }, Now() + Ns(o.settleSeconds) * 1'000'000'000);
            click(g, true, "game first");
            click(b, false, "b after the silence");
            g.Kill();
            b.Kill();
            std::fprintf(stderr, "\rthrough the sound server: %d of %d", r + 1, o.serverRuns);
        }
        std::fprintf(stderr, "\n");
    }

    // The exit summary against a durable copy and an append, on the same disk.
    std::fprintf(stderr, "exit summary\n");
    const QString summaryDir = QString::fromStdString(o.work) + "/summary";
    QDir().mkpath(summaryDir);
    QDir::setCurrent(summaryDir);
    const QByteArray &hundredThousand = files[100000];
    WriteFile("source.zub", hundredThousand);
    const QList<QByteArray> record = SummaryRecord(
        QDate(2001, 3, 9), QStringLiteral("LISA"), CountsLine(17, 3), DateLocale::English());
    const QByteArray recordBytes = TStrings::JoinLines(record);
    std::vector<double> summaryMs, copyMs, appendMs, pairedRatio;
    for (int i = 0; i <= o.summaryRuns; ++i) {
        WriteFile(ResultsFileName, hundredThousand);
        TDiskFileSteps disk;
        Ns t = Now();
        AppendSummary(ResultsFileName, record, disk);
        const Ns summary = Now() - t;
        if (QFileInfo(ResultsFileName).size() != hundredThousand.size() + recordBytes.size())
            Fail("the summary wrote the wrong length");
        t = Now();
        DurableCopy("source.zub", "copy.zub");
        const Ns copy = Now() - t;
        WriteFile("append.zub", hundredThousand);
        t = Now();
        Append("append.zub", recordBytes);
        const Ns append = Now() - t;
        if (i > 0) {
            summaryMs.push_back(Ms(summary));
            copyMs.push_back(Ms(copy));
            appendMs.push_back(Ms(append));
            pairedRatio.push_back(double(summary) / double(copy));
        }
    }

    // The table.
    std::vector<Row> rows = startRows();
    rows.push_back({ "click to first sound samples", Median(idleFigures["game steady"]),
        Median(idleFigures["b steady"]), "ms", "(b)", "≤ 8 ms", true, "" });
    rows.push_back({ "first sound after the silence", Median(idleFigures["game first"]),
        Median(idleFigures["b first"]), "ms", "(b)", "≤ 30 ms", true, "" });
    for (const auto &[name, label] :
        std::vector<std::pair<std::string, std::string>> { { "audio", "audio thread" },
            { "main", "main thread" }, { "other", "other threads" }, { "all", "whole process" } }) {
        rows.push_back(
            { "idle wake-ups a second, " + label, Median(idleFigures["game " + name + " wakes"]),
                Median(idleFigures["b " + name + " wakes"]), "/s", "(b)",
                name == "audio" ? "≤ 1/s" : "", true, "" });
        rows.push_back({ "idle CPU, " + label, Median(idleFigures["game " + name + " cpu"]),
            Median(idleFigures["b " + name + " cpu"]), "ms/s", "(b)", "", true, "" });
    }
    addLoadRows(rows);
    const auto copy = Median(copyMs);
    std::string spread;
    if (!pairedRatio.empty()) {
        std::vector<double> r = pairedRatio;
        std::sort(r.begin(), r.end());
        char s[96];
        std::snprintf(s, sizeof s,
            "(each beside the copy made after it: %.2f×, quartiles %.2f–%.2f×)", *Median(r),
            r[r.size() / 4], r[r.size() * 3 / 4]);
        spread = s;
    }
    rows.push_back({ "exit summary, 100,000 records", Median(summaryMs), copy, "ms", "durable copy",
        "≤ 1.2×", true, spread });
    if (served) {
        const auto range = [](const std::vector<double> &v) {
            return v.empty() ? std::string()
                             : "(" + Figure(*std::min_element(v.begin(), v.end()), "ms") + " to "
                    + Figure(*std::max_element(v.begin(), v.end()), "ms") + ")";
        };
        const auto worst = [](const std::vector<double> &v) {
            return v.empty()
                ? std::string()
                : "(at most " + Figure(*std::max_element(v.begin(), v.end()), "ms") + ")";
        };
        rows.push_back({ serverName + ": click to first samples at the monitor",
            Median(servedMs["game steady"]), Median(servedMs["b steady"]), "ms", "(b)", "≤ 1.15×",
            true, range(servedMs["game steady"]) });
        rows.push_back({ serverName + ": first sound after start, at the monitor",
            Median(servedMs["game after start"]), Median(servedMs["b steady"]), "ms", "(b)", "",
            true, range(servedMs["game after start"]) });
        rows.push_back({ serverName + ": first sound after the silence, at the monitor",
            Median(servedMs["game first"]), Median(servedMs["b after the silence"]), "ms", "(b)",
            "≤ 30 ms", true, range(servedMs["game first"]) });
        rows.push_back({ serverName + ": click handler", Median(servedMs["game steady handler"]),
            Median(servedMs["b steady handler"]), "ms", "(b)", "", true,
            worst(servedMs["game steady handler"]) });
        rows.push_back({ serverName + ": click handler, output resting",
            Median(servedMs["game first handler"]), Median(servedMs["b after the silence handler"]),
            "ms", "(b)", "≤ 3 ms", true, worst(servedMs["game first handler"]) });
    }
    rows.push_back({ "append and sync one record, 100,000 records", Median(appendMs), copy, "ms",
        "durable copy", "", true, "" });
    rows.insert(rows.end(), viewerRows.begin(), viewerRows.end());
    Print(rows);
    return 0;
}
