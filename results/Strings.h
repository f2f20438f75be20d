// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class IFileSteps;

// A text list with the results file's line rules. Reading ends a line at CR, LF or CR LF
// (LF CR is two ends), a last line without an ending is a line, and every byte, 0 included,
// is kept; writing ends every line with CR LF. The list keeps its text in that saved form and
// finds its lines only when asked, so loading a long file, adding a record and saving it
// costs little more than copying the file. Not for use from several threads.
class TStrings
{
public:
    TStrings() = default;

    /// Reads the whole file through steps, and only then replaces the lines.
    /// Throws EFOpenError "Cannot open file <path>", leaving the lines as they were.
    void LoadFromFile(const QString &path, IFileSteps &steps);
    /// Replaces the file's content through a temporary file beside it (see SafeWrite).
    /// Throws EFCreateError or EWriteError, leaving the old file exactly as it was.
    void SaveToFile(const QString &path, IFileSteps &steps) const;

    /// Adds a line at the end; a line holding CR or LF adds the lines it reads as.
    void Add(QByteArrayView line);
    void Clear();
    qsizetype Count() const;
    QByteArray operator[](qsizetype i) const;
    QList<QByteArray> Lines() const;

    /// Replaces the lines by those read from bytes.
    void SetText(QByteArray bytes);
    /// The saved form: every line followed by CR LF.
    const QByteArray &Text() const { return m_text; }

    static QList<QByteArray> SplitLines(const QByteArray &bytes);
    static QByteArray JoinLines(const QList<QByteArray> &lines);

private:
    void AddOne(QByteArrayView line);
    void Index() const;
    qsizetype LengthOf(qsizetype i) const;

    QByteArray m_text; ///< always in the saved form
    mutable QList<qsizetype> m_starts; ///< where each line begins, once m_indexed
    mutable bool m_indexed = true;
};
