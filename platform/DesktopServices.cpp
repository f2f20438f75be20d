// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopServices.h"

#include "app/Reporter.h"
#include "app/Screen.h"
#include "app/Services.h"
#include "exercise/Exercise.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "sound/SdlSound.h"

TServices DesktopServices()
{
    return { .msOfDayUtc = SystemMsOfDayUtc,
        .today = [] { return QDate::currentDate(); },
        .screen = DesktopScreen(),
        .sound = std::make_shared<SdlSoundService>(),
        .reporter = std::make_shared<TMessageBoxReporter>(),
        .results = TResultsStore(ResultsFileName, std::make_shared<TDiskFileSteps>()) };
}
