// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/LinesModel.h"

#include "results/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

// Serves rows out of one block of text, locating each line by its line feeds. The constructors
// only store their input; rowCount, data and Line each go through Prepare, which reads and counts
// once. Line then jumps to the row's block and scans on. The const methods change these caches
// without a lock, so calls from several threads must not overlap.
TLinesModel::TLinesModel(TStrings lines, QObject *parent)
    : QAbstractListModel(parent)
    , m_lines(std::move(lines))
{ }

TLinesModel::TLinesModel(QByteArray fileBytes, QObject *parent)
    : QAbstractListModel(parent)
    , m_fileBytes(std::move(fileBytes))
{ }

void TLinesModel::Prepare() const
{
    if (m_prepared)
        return;
    m_prepared = true;
    // Null bytes mean the model was built from TStrings, whose lines must stay.
    if (!m_fileBytes.isNull())
        m_lines.SetText(std::exchange(m_fileBytes, QByteArray()));
    // The saved form ends every line with CR LF, so a line feed ends each line and only there.
    const QByteArray &text = m_lines.Text();
    const char *p = text.constData();
    const char *end = p + text.size();
    qsizetype count = 0;
    for (; (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
        ++count;
    // A list view counts its rows in int; lines past that are not shown.
    m_count = int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
}

void TLinesModel::IndexBlocks() const
{
    const QByteArray &text = m_lines.Text();
    const char *begin = text.constData();
    const char *end = begin + text.size();
    m_blockStarts.reserve(m_count / BlockLines + 1);
    int line = 0;
    // Stopping at m_count keeps memchr from returning null, as Prepare counted at least that many
    // line feeds.
    for (const char *p = begin; p < end && line < m_count; ++line) {
        if (line % BlockLines == 0)
            m_blockStarts.append(p - begin);
        p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))) + 1;
    }
}

int TLinesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    Prepare();
    return m_count;
}

QVariant TLinesModel::data(const QModelIndex &index, int role) const
{
    Prepare();
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count)
        return {};
    const QByteArrayView line = Line(index.row());
    // Windows-1252 has one byte per character, so this cut cannot split one.
    return FromCp1252(line.first(std::min(line.size(), ShownChars)));
}

QByteArrayView TLinesModel::Line(int row) const
{
    Prepare();
    if (m_blockStarts.isEmpty())
        IndexBlocks();
    const QByteArray &text = m_lines.Text();
    const char *begin = text.constData();
    const char *end = begin + text.size();
    int from = row - row % BlockLines;
    qsizetype start = m_blockStarts[row / BlockLines];
    // The last row found is a nearer start when it lies in the same block and not after row. Row
    // 600 is 88 line feeds past its block's start at 512, but only one past row 599.
    if (m_lastRow >= from && m_lastRow <= row) {
        from = m_lastRow;
        start = m_lastStart;
    }
    const char *p = begin + start;
    for (; from < row; ++from)
        p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))) + 1;
    m_lastRow = row;
    m_lastStart = p - begin;
    const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
    return QByteArrayView(p, lineEnd - 1 - p); // less the CR before the LF
}
