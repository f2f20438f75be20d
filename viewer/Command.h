// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <cstdio>
#include <optional>

// The command line of vovedad-resultat:
//   vovedad-resultat [FILE]            the window, on FILE or the game folder's results
//   vovedad-resultat --csv OUT [FILE]  the records as CSV into OUT, without a window

struct TCommand
{
    enum class Action
    {
        Window,
        Csv,
        Help,
        Version,
        Wrong
    };
    Action action = Action::Window;
    QString file; ///< the results file; empty for the game folder's
    QString out; ///< where --csv writes
    QString problem; ///< what is wrong with the command line
};

/// The arguments after the program's name.
TCommand ParseCommand(const QStringList &arguments);
QString UsageText();

/// Runs --csv: 0 when written, 1 when the file cannot be read or OUT written, with the reason
/// on err. Lines that belong to no record are told on err too, and the export goes on.
int RunCsv(const TCommand &command, std::FILE *err);
