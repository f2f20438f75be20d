// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The results file read back as records, in file order. A record is four lines as the game
// writes them: a date (any text with a digit, since every computer writes its own locale's
// picture), the name line, the counts line and a single space. Lines are cut by the file's line
// rules (CR, LF or CR LF). A line that belongs to no whole record is skipped and counted: damage,
// a record torn at its end, text added by hand. Bytes are Windows-1252 and kept as they are; the
// texts are decoded only where they are shown or exported.

struct TRecord
{
    qsizetype date = 0; ///< where the date line starts in the file's bytes
    qsizetype name = 0; ///< where the name starts, after the name line's lead
    int dateLength = 0;
    int nameLength = 0;
    int right = 0;
    int wrong = 0;
    qsizetype line = 0; ///< the date line's number in the file, from 0
};

class TRecords
{
public:
    TRecords() = default;
    /// Reads every record of a results file's bytes.
    static TRecords Read(QByteArray bytes);

    const std::vector<TRecord> &Records() const { return m_records; }
    qsizetype Count() const { return qsizetype(m_records.size()); }
    const TRecord &operator[](qsizetype i) const { return m_records[std::size_t(i)]; }
    /// Lines of the file that belong to no whole record.
    qsizetype SkippedLines() const { return m_skipped; }
    qsizetype Lines() const { return m_lines; }
    const QByteArray &Bytes() const { return m_bytes; }

    QByteArrayView Date(const TRecord &r) const
    {
        return { m_bytes.constData() + r.date, r.dateLength };
    }
    QByteArrayView Name(const TRecord &r) const
    {
        return { m_bytes.constData() + r.name, r.nameLength };
    }

private:
    QByteArray m_bytes;
    std::vector<TRecord> m_records;
    qsizetype m_skipped = 0;
    qsizetype m_lines = 0;
};
