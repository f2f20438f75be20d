// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Reporter.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

/// Keeps the texts of the error boxes and start-up reports instead of showing them. With
/// whileOpen set, an error box stays open as a modal one does, running the event loop until
/// CloseBoxes, and whileOpen runs once the box is up.
class RecordingReporter : public IReporter
{
public:
    void ErrorBox(const QString &text) override
    {
        errors << text;
        if (!whileOpen)
            return;
        QEventLoop loop;
        m_open = &loop;
        QTimer::singleShot(0, whileOpen);
        loop.exec();
        m_open = nullptr;
    }
    void StartupReport(const QString &text) override { startup << text; }
    void CloseBoxes() override
    {
        ++closed;
        if (m_open)
            m_open->quit();
    }
    QStringList errors;
    QStringList startup;
    int closed = 0; ///< how often the open boxes were to be closed
    std::function<void()> whileOpen;

private:
    QEventLoop *m_open = nullptr;
};
