// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Endings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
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

TEndings::TEndings(std::function<bool(bool canShowBox)> end)
    : m_end(std::move(end))
{
    MainThread = std::this_thread::get_id();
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
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, &TEndings::commitData,
            Qt::DirectConnection);
        // Nothing of a game is restored at the next login: the session manager is not to
        // start it again.
        connect(
            gui, &QGuiApplication::saveStateRequest, this,
            [](QSessionManager &manager) { manager.setRestartHint(QSessionManager::RestartNever); },
            Qt::DirectConnection);
    }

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

bool TEndings::end(bool canShowBox)
{
    // A request while the last one is still being answered (its error box open) adds nothing.
    if (m_busy)
        return false;
    m_busy = true;
    const bool ending = m_end(canShowBox);
    m_busy = false;
    return ending;
}

void TEndings::readSignals()
{
    char bytes[64];
    bool any = false;
    while (::read(SignalPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        end(true);
}

bool TEndings::eventFilter(QObject *watched, QEvent *event)
{
    // The session manager's order to quit at logout, among others: the game ends as by
    // "Avsluta" rather than by closing its windows one by one.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        end(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TEndings::commitData(QSessionManager &manager)
{
    manager.setRestartHint(QSessionManager::RestartNever);
    // No box may interrupt a logout unless the session manager allows it; a record that could
    // not be written stops the logout rather than being lost.
    if (end(false))
        return;
    if (manager.allowsErrorInteraction() && end(true))
        return;
    manager.cancel();
}

void TEndings::atExit()
{
    // Reached by exit() while the game runs: the toolkit ends the program so when the display
    // connection breaks. The windows still stand, but nothing can be shown any more.
    TEndings *endings = Current.exchange(nullptr);
    if (endings && std::this_thread::get_id() == MainThread)
        endings->m_end(false);
}
