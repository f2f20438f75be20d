// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <csignal>
#include <functional>

class QSessionManager;
class QSocketNotifier;

// The ways a game ends other than its close box and "Avsluta": the terminal closing (SIGHUP),
// kill (SIGTERM), Ctrl+C (SIGINT), logging out and the display going away. Each ends the game
// through one function, the one "Avsluta" uses, so the record is written once.
//
// A signal handler only writes a byte to a pipe; the event loop reads it and ends the game
// there. A logout comes as the session manager's request to commit data (or as its order to
// quit), both on the event loop. When the display connection breaks, the toolkit ends the
// process with exit() from the event loop: the game is then ended while the program ends, with
// no box left to show. A signal whose default the game was started with ignored (nohup) stays
// ignored.
class TEndings : public QObject
{
    Q_OBJECT
public:
    /// end(canShowBox) ends the game and says whether it is ending; with canShowBox false a
    /// failure may not show a box.
    explicit TEndings(std::function<bool(bool canShowBox)> end);
    ~TEndings() override;
    Q_DISABLE_COPY(TEndings)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool end(bool canShowBox);
    void readSignals();
    void commitData(QSessionManager &manager);
    static void atExit();

    std::function<bool(bool)> m_end;
    QSocketNotifier *m_notifier = nullptr;
    bool m_busy = false;
    struct sigaction m_previous[3] {};
    bool m_installed[3] {};
};
