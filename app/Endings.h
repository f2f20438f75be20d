// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;
class TSessionClient;

/// How a game is asked to end.
enum class TEnding
{
    Asked, ///< by the player (close box, "Avsluta"): a failed save shows its box, the game stays
    Quiet, ///< a failed save shows nothing and the game stays, for the caller to decide
    Forced, ///< the game ends whatever happens: a record that cannot be written is parked
};

// The ways a game ends other than its close box and "Avsluta": the terminal closing (SIGHUP),
// kill (SIGTERM), Ctrl+C (SIGINT), logging out and the display going away. None of them can
// wait for the player, so each ends the game even when its save fails (the record is then
// parked); a logout whose session manager lets the game interact may still show the box and
// cancel the logout instead.
//
// A signal handler only writes a byte to a pipe; the event loop reads it and ends the game
// there, even while the error box of a failed close is open: the box goes, and the game ends. When
// the display connection breaks, the toolkit ends the process with exit() from the event loop: the
// game is then ended while the program ends. A signal whose default the game was started with
// ignored (nohup) stays ignored.
class TEndings : public QObject
{
    Q_OBJECT
public:
    /// end(how) ends the game and says whether it is ending; asking says whether the player is
    /// being shown the box of a failed close; sessionManager is the session manager's address
    /// (SESSION_MANAGER), which main takes from the toolkit so that only this client answers it.
    explicit TEndings(std::function<bool(TEnding)> end, std::function<bool()> asking = {},
        const QByteArray &sessionManager = {});
    ~TEndings() override;
    Q_DISABLE_COPY(TEndings)

    bool HasSessionManager() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool end(TEnding how);
    void readSignals();
    static void atExit();

    std::function<bool(TEnding)> m_end;
    std::function<bool()> m_asking;
    std::unique_ptr<TSessionClient> m_session;
    QSocketNotifier *m_notifier = nullptr;
    bool m_busy = false;
    struct sigaction m_previous[3] {};
    bool m_installed[3] {};
};
