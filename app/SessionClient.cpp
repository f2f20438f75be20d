// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

struct TSessionClient::Connection
{
    SmcConn smc = nullptr;
    IceConn ice = nullptr;
};

namespace {

// libICE's own handler ends the program when the session manager goes away; the game goes on
// without it instead, and its next read reports the loss.
void IgnoreIoError(IceConn) { }

TSessionClient *Client(SmPointer data)
{
    return static_cast<TSessionClient *>(data);
}

void SetProperty(SmcConn smc, const char *name, const char *type, QList<QByteArray> values)
{
    std::vector<SmPropValue> vals;
    for (QByteArray &value : values)
        vals.push_back({ int(value.size()), value.data() });
    SmProp prop { const_cast<char *>(name), const_cast<char *>(type), int(vals.size()),
        vals.data() };
    SmProp *props[] = { &prop };
    SmcSetProperties(smc, 1, props);
}

} // namespace

TSessionClient::TSessionClient(const QByteArray &networkIds, Handlers handlers)
    : m_handlers(std::move(handlers))
    , m_connection(std::make_unique<Connection>())
{
    if (networkIds.isEmpty())
        return;
    IceSetIOErrorHandler(IgnoreIoError);
    // A session manager that went away must not end the game through a write to its socket.
    struct sigaction pipe
    {
    };
    if (::sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);

    SmcCallbacks callbacks {};
    callbacks.save_yourself.callback
        = [](SmcConn, SmPointer data, int saveType, Bool shutdown, int style, Bool) {
              Client(data)->saveYourself(saveType, shutdown, style);
          };
    callbacks.save_yourself.client_data = this;
    callbacks.die.callback = [](SmcConn, SmPointer data) { Client(data)->m_handlers.endAnyway(); };
    callbacks.die.client_data = this;
    callbacks.save_complete.callback = [](SmcConn, SmPointer) {};
    callbacks.shutdown_cancelled.callback = [](SmcConn, SmPointer data) {
        TSessionClient *self = Client(data);
        // Cancelled by another client while this one waited to show its box: the game goes on.
        if (std::exchange(self->m_awaitingInteraction, false))
            self->saveDone(false);
    };
    callbacks.shutdown_cancelled.client_data = this;

    char error[256] = "";
    char *id = nullptr;
    QByteArray ids = networkIds;
    m_connection->smc = SmcOpenConnection(ids.data(), nullptr, SmProtoMajor, SmProtoMinor,
        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask
            | SmcShutdownCancelledProcMask,
        &callbacks, nullptr, &id, sizeof error, error);
    std::free(id);
    if (!m_connection->smc) {
        std::fprintf(
            stderr, "Vovedad +: no session manager at %s: %s\n", networkIds.constData(), error);
        return;
    }
    m_connection->ice = SmcGetIceConnection(m_connection->smc);
    setProperties();
    m_notifier
        = new QSocketNotifier(IceConnectionNumber(m_connection->ice), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TSessionClient::readMessages);
}

TSessionClient::~TSessionClient()
{
    if (m_connection->smc)
        SmcCloseConnection(m_connection->smc, 0, nullptr);
}

bool TSessionClient::Connected() const
{
    return m_connection->smc != nullptr;
}

void TSessionClient::readMessages()
{
    if (IceProcessMessages(m_connection->ice, nullptr, nullptr) == IceProcessMessagesSuccess)
        return;
    // The session manager is gone; the game stays.
    m_notifier->setEnabled(false);
    IceSetShutdownNegotiation(m_connection->ice, False);
    SmcCloseConnection(std::exchange(m_connection->smc, nullptr), 0, nullptr);
    m_connection->ice = nullptr;
}

void TSessionClient::setProperties()
{
    SmcConn smc = m_connection->smc;
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray user = QByteArray::number(::getuid());
    if (const passwd *entry = ::getpwuid(::getuid()))
        user = entry->pw_name;
    SetProperty(smc, SmProgram, SmARRAY8, { program });
    SetProperty(smc, SmUserID, SmARRAY8, { user });
    SetProperty(smc, SmRestartCommand, SmLISTofARRAY8, { program });
    SetProperty(smc, SmCloneCommand, SmLISTofARRAY8, { program });
    SetProperty(smc, SmProcessID, SmARRAY8, { QByteArray::number(::getpid()) });
    SetProperty(smc, SmCurrentDirectory, SmARRAY8, { QFile::encodeName(QDir::currentPath()) });
    // Nothing of a game is restored at the next login: it is not to be started again.
    SetProperty(smc, SmRestartStyleHint, SmCARD8, { QByteArray(1, char(SmRestartNever)) });
}

void TSessionClient::saveYourself(int saveType, bool shutdown, int interactStyle)
{
    Q_UNUSED(saveType);
    setProperties();
    // A checkpoint: the game plays on, and its record is written once, at its end.
    if (!shutdown) {
        saveDone(true);
        return;
    }
    if (m_handlers.busy()) {
        // The box of a failed close is open: the logout ends the game as a signal would.
        m_handlers.endAnyway();
        saveDone(true);
        return;
    }
    if (m_handlers.end(false)) {
        saveDone(true);
        return;
    }
    if (interactStyle != SmInteractStyleNone
        && SmcInteractRequest(
            m_connection->smc, SmDialogError,
            [](SmcConn, SmPointer data) { Client(data)->interact(); }, this)) {
        m_awaitingInteraction = true;
        return;
    }
    m_handlers.endAnyway();
    saveDone(true);
}

void TSessionClient::interact()
{
    if (!std::exchange(m_awaitingInteraction, false))
        return;
    // The box says what failed; a record that still cannot be written stops the logout rather
    // than being lost.
    const bool ending = m_handlers.end(true);
    SmcInteractDone(m_connection->smc, ending ? False : True);
    saveDone(ending);
}

void TSessionClient::saveDone(bool success)
{
    if (m_connection->smc)
        SmcSaveYourselfDone(m_connection->smc, success ? True : False);
}
