// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsFile.h"

#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/Strings.h"

QString CountsLine(int right, int wrong)
{
    return RightLead + QString::number(right) + WrongLead + QString::number(wrong);
}

QList<QByteArray> SummaryRecord(
    const QDate &date, const QString &name, const QString &counts, const DateLocale &locale)
{
    return {
        ToCp1252(RecordDate(date, locale)),
        ToCp1252(NameLead + name),
        ToCp1252(counts),
        RecordEnd,
    };
}

void AppendSummary(const QString &path, const QList<QByteArray> &record, IFileSteps &steps)
{
    // Locked from the load to the rename, so a game ending at the same moment reads the file
    // with this record in it rather than writing over it.
    const QString target = FollowLinksOrThrow(path);
    const TSaveLock lock(steps, path, target);
    TStrings lines;
    lines.SetText(LoadTarget(path, target, steps, true));
    for (const QByteArray &line : record)
        lines.Add(line);
    SafeWriteLocked(path, target, lines.Text(), steps);
}
