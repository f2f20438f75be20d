// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsFile.h"

#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/Parked.h"
#include "results/Strings.h"

#include <QDir>

#include <cstdio>

QString ResultsFileIn(const QString &folder)
{
    return QDir(folder).filePath(ResultsFileName);
}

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

namespace {

void Append(const QString &path, const QList<QByteArray> &record, IFileSteps &steps,
    const TParkedRecords *parked, const QString &resultsPath)
{
    // Locked from the load to the rename, so a game ending at the same moment reads the file
    // with this record in it rather than writing over it.
    const QString target = FollowLinksOrThrow(path);
    const TSaveLock lock(steps, path, target);
    QByteArray old = LoadTarget(path, target, steps, true);
    // A save killed after putting parked records in place left them parked: their claim finds
    // them in the file, and they are not written again.
    QList<TParkedRecords::Entry> taken, written;
    if (parked) {
        for (TParkedRecords::Entry &entry : parked->For(resultsPath))
            (TParkedRecords::IsIn(entry, old) ? written : taken).push_back(std::move(entry));
        parked->Remove(written);
    }

    TStrings lines;
    // Only a save of parked records needs the old bytes again; any other moves them into the
    // new text, so that a long file is held once rather than twice.
    if (taken.isEmpty())
        lines.SetText(std::move(old));
    else
        lines.SetText(old);
    for (const TParkedRecords::Entry &entry : taken)
        for (const QByteArray &line : entry.lines)
            lines.Add(line);
    for (const QByteArray &line : record)
        lines.Add(line);
    if (!taken.isEmpty()) {
        try {
            parked->Claim(taken, lines.Text());
        } catch (const EParkError &error) {
            // Written unclaimed, a kill could write them twice: they wait for a later save.
            std::fprintf(stderr, "Vovedad +: the parked records stay parked: %s\n", error.what());
            taken.clear();
            lines.SetText(old);
            for (const QByteArray &line : record)
                lines.Add(line);
        }
    }
    SafeWriteLocked(path, target, lines.Text(), steps);
    if (parked)
        parked->Remove(taken);
}

} // namespace

void AppendSummary(const QString &path, const QList<QByteArray> &record, IFileSteps &steps)
{
    Append(path, record, steps, nullptr, {});
}

void AppendSummary(const QString &path, const QList<QByteArray> &record, IFileSteps &steps,
    const TParkedRecords &parked, const QString &resultsPath)
{
    Append(path, record, steps, &parked, resultsPath);
}
