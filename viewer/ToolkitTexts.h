// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

/// Qt's own texts in Swedish for the view, whose every other text is Swedish: qt_sv.qm as the
/// game has them, and over it the file dialog's and the message boxes' texts that Debian's
/// qt_sv.qm (made for an older Qt) lacks, so that no "Look in:" or "Cancel" stands beside
/// "Filnamn:". False when qt_sv.qm is not in `folder`; the texts over it are installed anyway.
bool LoadViewerToolkitTexts(QCoreApplication &application,
    const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
