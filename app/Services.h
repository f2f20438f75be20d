// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class IFileSteps;
class IReporter;
class IScreen;
class ISoundService;

/// Everything outside the program a window reaches, handed to it when it is built: the game
/// passes the desktop's, tests their doubles.
struct TServices
{
    std::function<int()> msOfDayUtc; ///< the exercise's clock
    std::shared_ptr<IScreen> screen;
    std::shared_ptr<ISoundService> sound;
    std::shared_ptr<IReporter> reporter;
    std::shared_ptr<IFileSteps> fileSteps; ///< the steps the exit summary is saved through
};
