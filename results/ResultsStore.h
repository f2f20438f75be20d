// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class IFileSteps;
class TParkedRecords;
class TStrings;

/// The results file: where it lives and the file steps every read and write of it goes
/// through. The game's is Res.zub in the working directory on the disk; tests choose another
/// folder and steps that fail. With a parked store, records that could not be written when a
/// game had to end wait there for the next save of the file.
class TResultsStore
{
public:
    TResultsStore() = default;
    /// The file's absolute place is taken now, at start-up: it names the file's parked records,
    /// and stays right when the game folder goes away under the game.
    TResultsStore(QString path, std::shared_ptr<IFileSteps> steps,
        std::shared_ptr<TParkedRecords> parked = nullptr);

    const QString &Path() const { return m_path; }
    const QString &AbsolutePath() const { return m_absolutePath; }
    IFileSteps &Steps() const { return *m_steps; }
    const std::shared_ptr<IFileSteps> &SharedSteps() const { return m_steps; }

    /// Every line of the file. Throws EFOpenError "Cannot open file <path>".
    TStrings Load() const;
    /// The file's bytes as read, for a list that finds their lines later. Throws as Load does.
    QByteArray LoadBytes() const;
    /// Makes the memory ready for the next load, beside the caller's work; reads nothing.
    void PrepareLoad() const;
    /// Adds record at the file's end (see AppendSummary), after the records parked for it.
    void Append(const QList<QByteArray> &record) const;
    /// Parks record for the next save of the file and returns the parked file's folder.
    /// Throws EParkError, also when the store has no parked store.
    QString Park(const QList<QByteArray> &record) const;

private:
    QString m_path;
    QString m_absolutePath;
    std::shared_ptr<IFileSteps> m_steps;
    std::shared_ptr<TParkedRecords> m_parked;
};
