// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The view's texts that more than one place shows.

/// "1 rad kunde inte läsas", "3 rader kunde inte läsas".
QString SkippedLinesText(qsizetype lines);
/// "85 %", or "–" for a game without answers.
QString ShareText(qint64 right, qint64 wrong);
/// A child's name as the view shows it: "(utan namn)" for a game played without one.
QString NameText(const QString &name);
/// A count as Swedish writes it: 1 000 000.
QString NumberText(qint64 n);
