// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// Records that could not be written when the game had to end (a signal, a logout, the display
// gone) wait here, in the player's own state folder, until a save to the same results file can
// take them. Each parked record is a file of its own, named by the moment it was parked so that
// the names keep the order, written to a hidden temporary file, synced and renamed into place,
// so a kill leaves it whole or not at all.
//
// Exactly once: before a save puts parked records into the results file, it writes into each
// parked file a claim, the length and SHA-256 of the content it is about to put in place; it
// removes the parked files after the rename. A parked file still there at the next save is
// already in the results file when that file begins with the claimed content (the file only ever
// grows at its end), and is then removed without being written again.
class TParkedRecords
{
public:
    struct Entry
    {
        QString file; ///< the parked file's name in the state folder
        QList<QByteArray> lines; ///< the record, in Windows-1252
        QByteArray claim; ///< "<length> <sha256 hex>" of a save that took it, or empty
    };

    /// A store in dir, created when the first record is parked.
    explicit TParkedRecords(QString dir);
    /// ${XDG_STATE_HOME:-~/.local/state}/vovedad
    static QString DefaultDir();
    const QString &Dir() const { return m_dir; }

    /// Parks record for the results file at resultsPath (absolute), durably.
    /// Throws EParkError naming the step that failed.
    void Park(const QString &resultsPath, const QList<QByteArray> &record) const;

    /// The records parked for resultsPath, oldest first.
    QList<Entry> For(const QString &resultsPath) const;
    /// Whether content, the results file as read, already holds what entry's claim put in.
    static bool IsIn(const Entry &entry, const QByteArray &content);
    /// Marks the entries as taken by a save that puts content in place; durable before it
    /// returns. Throws EParkError.
    void Claim(QList<Entry> &entries, const QByteArray &content) const;
    /// Removes the entries' files, once their records are in the results file for good.
    void Remove(const QList<Entry> &entries) const;

    /// The results files of parked records whose game folder is gone, one for each record.
    QStringList Stranded() const;

private:
    void write(const QString &name, const QString &resultsPath, const QList<QByteArray> &record,
        const QByteArray &claim) const;

    QString m_dir;
};

/// A parked record could not be written: "<step> <file>: <the system's reason>".
class EParkError : public std::runtime_error
{
public:
    explicit EParkError(const QString &reason)
        : std::runtime_error(reason.toStdString())
    { }
};
