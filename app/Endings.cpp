// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Endings.h"

#include "app/SessionClient.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Signals[] = { SIGHUP, SIGTERM, SIGINT };

int SignalPipe[2] = { -1, -1 };
std::atomic<TEndings *> Current { nullptr };
std::thread::id MainThread;

extern "C" void OnSignal(int signo)
{
    // Nothing but a write is safe here; the event loop does the rest.
    const int saved = errno;
    const char byte = char(signo);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TEndings::TEndings(std::function<bool(TEnding)> end, std::function<bool()> asking,
    const QByteArray &sessionManager)
    : m_end(std::move(end))
    , m_asking(std::move(asking))
{
    MainThread = std::this_thread::get_id();
    // Registered before the signals are taken, so that a game that takes them is known to the
    // session manager.
    if (!sessionManager.isEmpty()) {
        TSessionClient::Handlers handlers;
        handlers.end
            = [this](bool withBox) { return this->end(withBox ? TEnding::Asked : TEnding::Quiet); };
        handlers.endAnyway = [this] { this->end(TEnding::Forced); };
        handlers.busy = [this] { return m_busy || (m_asking && m_asking()); };
        m_session = std::make_unique<TSessionClient>(sessionManager, std::move(handlers));
    }
    if (SignalPipe[0] < 0 && ::pipe2(SignalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        SignalPipe[0] = SignalPipe[1] = -1;
    if (SignalPipe[0] >= 0) {
        char stale[64]; // from signals an earlier ending took
        while (::read(SignalPipe[0], stale, sizeof stale) > 0) { }
        m_notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TEndings::readSignals);
        struct sigaction action
        {
        };
        action.sa_handler = OnSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signo : Signals)
            sigaddset(&action.sa_mask, signo);
        for (int i = 0; i < 3; ++i) {
            if (::sigaction(Signals[i], nullptr, &m_previous[i]) != 0
                || m_previous[i].sa_handler == SIG_IGN)
                continue;
            m_installed[i] = ::sigaction(Signals[i], &action, nullptr) == 0;
        }
    }

    QCoreApplication::instance()->installEventFilter(this);

    static const bool registered = std::atexit(atExit) == 0;
    Q_UNUSED(registered);
    Current = this;
}

TEndings::~TEndings()
{
    Current = nullptr;
    for (int i = 0; i < 3; ++i)
        if (m_installed[i])
            ::sigaction(Signals[i], &m_previous[i], nullptr);
}

bool TEndings::HasSessionManager() const
{
    return m_session && m_session->Connected();
}

bool TEndings::end(TEnding how)
{
    // An ending that cannot wait goes ahead even while another is being answered (its box
    // open); anything else adds nothing then.
    if (m_busy && how != TEnding::Forced)
        return false;
    const bool was = std::exchange(m_busy, true);
    const bool ending = m_end(how);
    m_busy = was;
    return ending;
}

void TEndings::readSignals()
{
    char bytes[64];
    bool any = false;
    while (::read(SignalPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        end(TEnding::Forced);
}

bool TEndings::eventFilter(QObject *watched, QEvent *event)
{
    // An order to quit from outside: the game ends as by a signal rather than by closing its
    // windows one by one.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        end(TEnding::Forced);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TEndings::atExit()
{
    // Reached by exit() while the game runs: the toolkit ends the program so when the display
    // connection breaks. The windows still stand, but nothing can be shown any more.
    TEndings *endings = Current.exchange(nullptr);
    if (endings && std::this_thread::get_id() == MainThread)
        endings->m_end(TEnding::Forced);
}
