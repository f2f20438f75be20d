// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/ResultsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

/// The results file of the game program started in a test's folder, where the game writes it:
/// the build's name in that folder, or the build's absolute path itself. An absolute one is one
/// file for every test that runs the game; CMake runs those tests one at a time (resource
/// results-file), and each leaves the file's folder as it found it, with nothing of the game's
/// in it. A file found there already is someone's results, or a killed test's, and is never
/// written: the test program stops at once.
class TGameResultsFile
{
public:
    explicit TGameResultsFile(const QString &gameFolder)
        : m_path(ResultsFileIn(gameFolder))
    {
        if (!Shared())
            return;
        const QStringList found = leftovers();
        if (!found.isEmpty())
            qFatal("%s is there already; the suite writes the results file %s only where none "
                   "is. Remove it if a killed test left it, or configure VOVEDAD_RESULTS_FILE "
                   "in an empty folder.",
                qPrintable(found.join(QStringLiteral(", "))), qPrintable(m_path));
        const QByteArray folder = QFile::encodeName(this->folder());
        struct stat st;
        if (::stat(folder.constData(), &st) != 0)
            qFatal("the results file's folder %s cannot be used", folder.constData());
        m_uid = st.st_uid;
        m_gid = st.st_gid;
        m_mode = st.st_mode & 07777;
    }
    ~TGameResultsFile()
    {
        if (!Shared())
            return;
        // The folder back as it was: the test may have handed it to a player, made it
        // read-only or taken it away.
        const QByteArray folder = QFile::encodeName(this->folder());
        if (!QFileInfo::exists(this->folder()))
            ::mkdir(folder.constData(), 0700);
        ::chmod(folder.constData(), 0700);
        clear();
        if (::chown(folder.constData(), m_uid, m_gid) != 0
            || ::chmod(folder.constData(), m_mode) != 0)
            qWarning("could not give %s back its owner and mode", folder.constData());
    }
    TGameResultsFile(const TGameResultsFile &) = delete;
    TGameResultsFile &operator=(const TGameResultsFile &) = delete;

    /// Whether the build named an absolute path, which every game writes, wherever it starts.
    static bool Shared() { return QDir::isAbsolutePath(ResultsFileName); }

    const QString &path() const { return m_path; }
    QString folder() const { return QFileInfo(m_path).path(); }

    /// Removes the file (or the folder a test put in its place) and what saves leave beside
    /// it: the lock, the lock of a takeover and temporary files.
    void clear() const
    {
        for (const QString &entry : leftovers()) {
            if (QFileInfo(entry).isDir() && !QFileInfo(entry).isSymLink())
                QDir(entry).removeRecursively();
            else
                QFile::remove(entry);
        }
    }

private:
    QStringList leftovers() const
    {
        const QString name = QFileInfo(m_path).fileName();
        const QDir dir(folder());
        QStringList found;
        for (const QString &entry : dir.entryList(
                 { name, '.' + name + ".lock", '.' + name + ".lock.break", '.' + name + ".*.tmp" },
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            found << dir.filePath(entry);
        return found;
    }

    QString m_path;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    mode_t m_mode = 0700;
};
