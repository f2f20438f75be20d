// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Where the results come from: the player's game folder unless a file is named, read once
// through the results file's own load, which never writes the file.

/// The results file of the game folder the launcher lays out:
/// ${XDG_DATA_HOME:-~/.local/share}/vovedad/Res.zub (a relative XDG_DATA_HOME is ignored).
QString DefaultResultsPath();

/// A file that cannot be read or written; the message says why, in Swedish.
class TViewError : public std::runtime_error
{
public:
    explicit TViewError(const QString &message);
    QString Message() const;
};

/// The whole file, in one read, with its lines ended by CR LF. Throws TViewError.
QByteArray ReadResultsFile(const QString &path);
