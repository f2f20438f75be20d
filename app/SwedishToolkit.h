// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

/// Installs Qt's own Swedish texts (qt_sv.qm: the edit fields' context menus, dialog buttons)
/// whatever the system's language, since every other text of the game is Swedish. False, and
/// the toolkit stays in English, when the translation is not in `folder`.
bool LoadSwedishToolkitTexts(QCoreApplication &application,
    const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
