// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/Strings.h"

#include <QAbstractListModel>
#include <QList>

// The lines of a text list as rows of a list view, decoded from Windows-1252 only when a row
// is drawn, so a long results file costs its bytes and hardly more. When a row is first asked
// for, it notes where every BlockLines-th line starts and finds the others by scanning on.
class TLinesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TLinesModel(TStrings lines, QObject *parent = nullptr);
    /// The lines a file's bytes read as, found only when the rows are first asked for: a list
    /// that is never opened costs the file's bytes and nothing more.
    explicit TLinesModel(QByteArray fileBytes, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    /// The raw bytes of row i, without its line end.
    QByteArrayView Line(int row) const;

    static constexpr int BlockLines = 256;
    /// A row shows some 40 characters: a longer line is decoded only this far for its row,
    /// so a line of hundreds of megabytes costs no more to show than a record's.
    static constexpr qsizetype ShownChars = 512;

private:
    /// Reads the file's bytes into lines and counts them, once.
    void Prepare() const;
    void IndexBlocks() const;

    mutable TStrings m_lines;
    mutable QByteArray m_fileBytes; ///< until Prepare has read them into m_lines
    mutable bool m_prepared = false;
    mutable QList<qsizetype> m_blockStarts; ///< where lines 0, BlockLines, 2 * BlockLines ... begin
    mutable int m_count = 0;
    mutable int m_lastRow = -1; ///< the row found last, for drawing rows one after another
    mutable qsizetype m_lastStart = 0;
};
