// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsStore.h"

#include "results/FileSteps.h"
#include "results/Parked.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

#include <QFileInfo>

// Binds one results file to the steps that read and write it and, if given, to a store of parked
// records. Reads and appends use the path as given, while parked records are filed under the
// absolute path fixed here; Park and Append must use the same one, or a save would not find its
// records.
TResultsStore::TResultsStore(
    QString path, std::shared_ptr<IFileSteps> steps, std::shared_ptr<TParkedRecords> parked)
    : m_path(std::move(path))
    , m_absolutePath(QFileInfo(m_path).absoluteFilePath())
    , m_steps(std::move(steps))
    , m_parked(std::move(parked))
{ }

TStrings TResultsStore::Load() const
{
    TStrings lines;
    lines.LoadFromFile(m_path, *m_steps);
    return lines;
}

QByteArray TResultsStore::LoadBytes() const
{
    return LoadFile(m_path, *m_steps, false);
}

void TResultsStore::PrepareLoad() const
{
    m_steps->PrepareRead(m_path);
}

void TResultsStore::Append(const QList<QByteArray> &record) const
{
    if (m_parked)
        AppendSummary(m_path, record, *m_steps, *m_parked, m_absolutePath);
    else
        AppendSummary(m_path, record, *m_steps);
}

QString TResultsStore::Park(const QList<QByteArray> &record) const
{
    if (!m_parked)
        throw EParkError(QStringLiteral("no place to park records"));
    // A failure throws through, so the folder is returned only once the record is parked.
    m_parked->Park(m_absolutePath, record);
    return m_parked->Dir();
}
