// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// The game as a client of the desktop's session manager (the X session protocol, through
// libSM). The toolkit's own client cannot tell a checkpoint from a logout (both ask it to commit
// its data), and a checkpoint must not end the game; this one reads the request's shutdown flag.
//
// A checkpoint is answered at once and writes nothing. At a logout the game ends as a
// shutdown(): a save that fails may, when the session manager lets the client interact, show its
// box, and a failure then cancels the logout; without interaction the record is parked. The
// session manager's order to die ends the game as die() does.
class TSessionClient : public QObject
{
    Q_OBJECT
public:
    struct Handlers
    {
        /// Tries to end the game: quietly (no box), or with the box shown on failure; returns
        /// whether the game is ending.
        std::function<bool(bool withBox)> end;
        /// Ends the game whatever happens, parking a record that cannot be written.
        std::function<void()> endAnyway;
        /// Whether the game is busy with another ending (its error box open).
        std::function<bool()> busy;
    };

    /// Connects to the session manager at networkIds (the SESSION_MANAGER address); without
    /// one, or when it cannot be reached, the client stays unconnected and says so on standard
    /// error.
    TSessionClient(const QByteArray &networkIds, Handlers handlers);
    ~TSessionClient() override;
    Q_DISABLE_COPY(TSessionClient)

    bool Connected() const;

private:
    struct Connection;
    void readMessages();
    void saveYourself(int saveType, bool shutdown, int interactStyle);
    void interact();
    void saveDone(bool success);
    void setProperties();

    Handlers m_handlers;
    std::unique_ptr<Connection> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    bool m_awaitingInteraction = false;
};
