// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct DateLocale;
class IFileSteps;
class TParkedRecords;

// The results file: one four-line record per run, appended at exit and never trimmed.

/// The file the game keeps its results in: a name in its working directory, or an absolute
/// path. The build chooses it (CMake's VOVEDAD_RESULTS_FILE, Res.zub unless told otherwise).
inline const QString ResultsFileName = QStringLiteral(VOVEDAD_RESULTS_FILE);

/// The results file of a game started in folder: ResultsFileName in it, or ResultsFileName
/// itself when that is absolute.
QString ResultsFileIn(const QString &folder);

/// The fixed texts of a record: before the name, before the right and the wrong count, and the
/// whole last line.
inline const QString NameLead = QStringLiteral("Resultat för: ");
inline const QString RightLead = QStringLiteral("Antal Rätt: ");
inline const QString WrongLead = QStringLiteral("   Antal Fel: ");
inline const QByteArray RecordEnd(" ");

/// The third line of a record: "Antal Rätt: <right>   Antal Fel: <wrong>".
QString CountsLine(int right, int wrong);

/// The record of one run in Windows-1252: the date (see RecordDate),
/// "Resultat för: " + name, the counts line (see CountsLine) and " ".
QList<QByteArray> SummaryRecord(
    const QDate &date, const QString &name, const QString &counts, const DateLocale &locale);

/// Loads path (missing, or a link to nothing: no lines), adds record and saves it safely beside
/// the file a link points to, holding the save lock throughout.
/// Throws EFOpenError, EFCreateError or EWriteError; the file is then as it was.
void AppendSummary(const QString &path, const QList<QByteArray> &record, IFileSteps &steps);
/// As AppendSummary, writing first, in their order, the records parked for the same file,
/// resultsPath (path made absolute when the game started), and then removing them.
void AppendSummary(const QString &path, const QList<QByteArray> &record, IFileSteps &steps,
    const TParkedRecords &parked, const QString &resultsPath);
