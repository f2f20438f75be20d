// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Source.h"

#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "results/ResultsStore.h"
#include "results/Strings.h"

#include <QDir>
#include <QFileInfo>

QString DefaultResultsPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    // The file the game started by the launcher in its game folder writes.
    return ResultsFileIn(data + QStringLiteral("/vovedad"));
}

TViewError::TViewError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString TViewError::Message() const
{
    return QString::fromStdString(what());
}

QByteArray ReadResultsFile(const QString &path)
{
    try {
        // The game's own load: whatever it locks or checks, the view does alike.
        const TResultsStore store(path, std::make_shared<TDiskFileSteps>());
        return store.Load().Text();
    } catch (const EFOpenError &) {
        const QFileInfo info(path);
        if (!info.exists())
            throw TViewError(QStringLiteral("Filen %1 finns inte.").arg(path));
        if (!info.isFile())
            throw TViewError(QStringLiteral("%1 är ingen vanlig fil.").arg(path));
        throw TViewError(QStringLiteral("Filen %1 kan inte läsas.").arg(path));
    }
}
