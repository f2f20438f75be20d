// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QMessageBox;

// Where failures are told to the user; tests pass a recording reporter instead.
class IReporter
{
public:
    virtual ~IReporter() = default;
    /// An error that escaped a handler; the text already ends in a full stop.
    virtual void ErrorBox(const QString &text) = 0;
    /// An error during start-up that ends the program.
    virtual void StartupReport(const QString &text) = 0;
    /// Closes the error boxes that are open, as when the game must end at once.
    virtual void CloseBoxes() = 0;
};

/// The desktop's reporter: modal message boxes.
class TMessageBoxReporter : public IReporter
{
public:
    void ErrorBox(const QString &text) override;
    void StartupReport(const QString &text) override;
    void CloseBoxes() override;

private:
    QList<QPointer<QMessageBox>> m_open;
};

/// The error box's text: the error's message followed by a full stop.
QString ErrorBoxText(const std::exception &error);
/// "Exception <kind> in module <module> at <address>." and the message on its own line.
QString StartupReportText(const std::exception &error, const QString &module, const void *address);

/// Runs a handler; an error escaping it goes to reporter's error box. Returns false when it failed.
bool Guard(IReporter &reporter, const std::function<void()> &handler);
