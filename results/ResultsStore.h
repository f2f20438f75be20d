// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class IFileSteps;
class TStrings;

/// The results file: where it lives and the file steps every read and write of it goes
/// through. The game's is Res.zub in the working directory on the disk; tests choose another
/// folder and steps that fail.
class TResultsStore
{
public:
    TResultsStore() = default;
    TResultsStore(QString path, std::shared_ptr<IFileSteps> steps);

    const QString &Path() const { return m_path; }
    IFileSteps &Steps() const { return *m_steps; }
    const std::shared_ptr<IFileSteps> &SharedSteps() const { return m_steps; }

    /// Every line of the file. Throws EFOpenError "Cannot open file <path>".
    TStrings Load() const;
    /// Adds record at the file's end (see AppendSummary).
    void Append(const QList<QByteArray> &record) const;

private:
    QString m_path;
    std::shared_ptr<IFileSteps> m_steps;
};
