// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SwedishToolkit.h"

#include <QCoreApplication>
#include <QTranslator>

// Loads a translation and installs it application-wide, keeping the translator only if both steps
// succeed.
bool LoadSwedishToolkitTexts(QCoreApplication &application, const QString &folder)
{
    // Installing takes no ownership, so the application as parent frees it.
    auto *translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qt_sv"), folder)
        && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}
