// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The view's texts that more than one place shows.

/// "1 rad kunde inte läsas", "3 rader kunde inte läsas".
QString SkippedLinesText(qsizetype lines);
/// "85 %", or "–" for a game without answers.
QString ShareText(qint64 right, qint64 wrong);
