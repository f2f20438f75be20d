// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Reporter.h"

#include <QStringList>

/// Keeps the texts of the error boxes and start-up reports instead of showing them.
class RecordingReporter : public IReporter
{
public:
    void ErrorBox(const QString &text) override { errors << text; }
    void StartupReport(const QString &text) override { startup << text; }
    QStringList errors;
    QStringList startup;
};
