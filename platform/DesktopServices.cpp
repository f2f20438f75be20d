// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopServices.h"

#include "app/Reporter.h"
#include "app/Screen.h"
#include "app/Services.h"
#include "exercise/Exercise.h"
#include "results/FileSteps.h"
#include "results/Parked.h"
#include "results/ResultsFile.h"
#include "sound/SdlSound.h"

#include <QGuiApplication>

#include <chrono>

// Gathers the services the game runs on into one value. The application name and the desktop file
// name are read during this call, so main sets both before calling it; set later, they would not
// reach the sound service's identity.
TServices DesktopServices()
{
    // The date is a function, not a value: each call asks again, so a game left open past midnight
    // gets the new day.
    return { .msOfDayUtc = SystemMsOfDayUtc,
        .today = [] { return QDate::currentDate(); },
        .screen = DesktopScreen(),
        .sound = std::make_shared<SdlSoundService>(std::chrono::seconds(10),
            // The volume mixer lists the game as the desktop knows it, with its menu entry's icon.
            SdlSoundIdentity { .appName = QCoreApplication::applicationName().toStdString(),
                .iconName = QGuiApplication::desktopFileName().toStdString(),
                .streamName = "Ljud" }),
        .reporter = std::make_shared<TMessageBoxReporter>(),
        .results = TResultsStore(ResultsFileName, std::make_shared<TDiskFileSteps>(),
            std::make_shared<TParkedRecords>(TParkedRecords::DefaultDir())) };
}
