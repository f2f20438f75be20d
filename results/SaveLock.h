// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <ctime>

// The save lock of a results file, which excludes games on other computers sharing the folder
// as well as games on this one. The exclusion is the exclusive creation of the lock file, which
// is atomic on local and network file systems alike (flock reaches no server through sshfs, nor
// through NFS without its lock service). The file names its holder: computer, boot, process
// and its start, and a token that also names the holder's temporary file. A lock is stale when
// its holder is provably dead (a process of this boot of this computer that is gone), or when
// it is older than any save takes, by the folder's own clock. A stale lock is removed, with its
// holder's temporary file, under a second, short-lived lock, so that two games recovering at
// once cannot both remove it and one of them a fresh lock taken meanwhile.

/// The name of the temporary file of a save of target whose holder has token.
QString TempFileOf(const QString &target, const QByteArray &token);

struct TLockOptions
{
    /// How long to wait for another game's save to finish.
    std::chrono::milliseconds wait { 5000 };
    /// An age no real save reaches: a lock that old, of a holder not provably alive, is stale.
    std::chrono::seconds staleAge { 30 };
    /// Takes the advisory lock that tells a live holder on this computer from a dead one; its
    /// failure never stops a save.
    int (*flock)(int fd, int operation) = nullptr;
    /// The computer's name as the lock file tells it; empty: the host name.
    QByteArray host {};
};

class TFolderLock
{
public:
    explicit TFolderLock(TLockOptions options);
    ~TFolderLock();
    Q_DISABLE_COPY(TFolderLock)

    /// Creates lockPath, waiting for a live holder and taking over a stale one; false with errno
    /// set when the wait ran out (EWOULDBLOCK) or the file cannot be created. A new lock file gets
    /// target's group and read-write bits, so every member of a group-shared folder can take it.
    bool Take(const QString &lockPath, const QString &target);
    /// Removes the lock file, if it is still the one this took.
    void Release();

    /// Names the holder's temporary file; new at each Take.
    const QByteArray &Token() const { return m_token; }
    /// When the lock was taken, by the folder's clock.
    std::time_t TakenAt() const { return m_takenAt; }
    std::chrono::seconds StaleAge() const { return m_options.staleAge; }

    /// The lock file's content for the running process, with token.
    QByteArray HolderText(const QByteArray &token) const;

private:
    bool RecoverStale(const QByteArray &path, const QByteArray &target);
    bool IsStale(const QByteArray &target, const QByteArray &text, std::time_t mtime) const;
    bool Break(const QByteArray &path, const QByteArray &target, const QByteArray &text);
    void RemoveDeadBreaker(const QByteArray &breaker, const QByteArray &target) const;

    TLockOptions m_options;
    int m_fd = -1;
    QByteArray m_path;
    QByteArray m_token;
    std::time_t m_takenAt = 0;
};
