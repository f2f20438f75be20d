// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/ResultsStore.h"

#include <QDate>

#include <functional>
#include <memory>

class IReporter;
class IScreen;
class ISoundService;

/// What a window reaches beyond the program's own state, handed to it when it is built: the
/// clock and the date, the screen, sound, message boxes and the results file. The game passes
/// the desktop's, tests their doubles.
struct TServices
{
    std::function<int()> msOfDayUtc; ///< the exercise's clock
    std::function<QDate()> today; ///< the date a record is written with
    std::shared_ptr<IScreen> screen;
    std::shared_ptr<ISoundService> sound;
    std::shared_ptr<IReporter> reporter;
    TResultsStore results; ///< every read and write of the results file
};
