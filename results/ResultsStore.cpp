// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsStore.h"

#include "results/ResultsFile.h"
#include "results/Strings.h"

TResultsStore::TResultsStore(QString path, std::shared_ptr<IFileSteps> steps)
    : m_path(std::move(path))
    , m_steps(std::move(steps))
{ }

TStrings TResultsStore::Load() const
{
    TStrings lines;
    lines.LoadFromFile(m_path, *m_steps);
    return lines;
}

void TResultsStore::Append(const QList<QByteArray> &record) const
{
    AppendSummary(m_path, record, *m_steps);
}
