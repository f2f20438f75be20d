// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/SaveLock.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <future>

// The file-system steps of loading and safely saving the results file. A save holds the
// folder's save lock from the load until the new file is in place, so two games ending together
// both keep their records. The new content goes to a temporary file beside the target, is
// synced, and then takes the target's place, so a failure at any step leaves the old file as it
// was. Each step reports failure by returning false (or Opened::Failed) with errno set; tests
// pass steps of their own to make any of them fail.

enum class FileStep
{
    Lock,
    Open,
    Read,
    CreateTemp,
    Write,
    Sync,
    Close,
    Rename,
    SyncDir,
    RenameBack
};

class IFileSteps
{
public:
    enum class Opened
    {
        File,
        Missing,
        Failed
    };

    virtual ~IFileSteps() = default;

    /// Takes the save lock of target's folder, waiting a few seconds at most for another game.
    virtual bool Lock(const QString &target) = 0;
    virtual void Unlock() = 0;
    /// Opens path for reading without waiting on it; anything but a regular file is refused,
    /// a link too (the caller follows links by their rule, see FollowLinks).
    virtual Opened Open(const QString &path) = 0;
    /// Reads the opened file whole into bytes and closes it.
    virtual bool Read(QByteArray &bytes) = 0;
    /// Starts making the memory ready that the next Read takes path's bytes into, beside what
    /// the caller does meanwhile; path itself is neither opened nor read.
    virtual void PrepareRead(const QString &path) { Q_UNUSED(path); }
    /// Removes temporary files that earlier saves of target left behind and that provably
    /// belong to no live save; only under the lock.
    virtual void RemoveStale(const QString &target) = 0;
    /// Creates a new empty file for target's content, with target's mode and, where allowed, its
    /// owner and group; returns the name it will have beside target, or empty on failure.
    virtual QString CreateTemp(const QString &target) = 0;
    /// Appends bytes to the temporary file.
    virtual bool Write(const QByteArray &bytes) = 0;
    /// Syncs the temporary file's content to disk.
    virtual bool Sync() = 0;
    /// Closes the temporary file; one without a name yet gets the name CreateTemp returned.
    virtual bool Close() = 0;
    /// Puts temp in target's place; an old target stays reachable under temp until Discard.
    virtual bool Rename(const QString &temp, const QString &target) = 0;
    virtual bool SyncDir(const QString &dir) = 0;
    /// Undoes a successful Rename: the old target (or its absence) comes back. False where it
    /// cannot be undone (a folder without exchange), the new file then staying in place.
    virtual bool RenameBack(const QString &temp, const QString &target) = 0;
    /// Closes the temporary file if open and deletes whatever is left under its name.
    virtual void Discard(const QString &temp) = 0;
};

struct TDiskOptions
{
    /// How long a save waits for another game's save to finish.
    std::chrono::milliseconds lockWait { 5000 };
    /// Write through an unnamed temporary file where the file system has them.
    bool unnamedTemp = true;
    /// Swap the new file in by exchange where the file system has it, so the swap can be undone.
    bool exchange = true;
    /// See TLockOptions.
    std::chrono::seconds staleAge { 30 };
    int (*flock)(int fd, int operation) = nullptr;
    QByteArray host {};
};

/// The real steps, on the local POSIX file system.
class TDiskFileSteps final : public IFileSteps
{
public:
    explicit TDiskFileSteps(TDiskOptions options = {});
    ~TDiskFileSteps() override;
    Q_DISABLE_COPY(TDiskFileSteps)

    bool Lock(const QString &target) override;
    void Unlock() override;
    Opened Open(const QString &path) override;
    bool Read(QByteArray &bytes) override;
    void PrepareRead(const QString &path) override;
    void RemoveStale(const QString &target) override;
    QString CreateTemp(const QString &target) override;
    bool Write(const QByteArray &bytes) override;
    bool Sync() override;
    bool Close() override;
    bool Rename(const QString &temp, const QString &target) override;
    bool SyncDir(const QString &dir) override;
    bool RenameBack(const QString &temp, const QString &target) override;
    void Discard(const QString &temp) override;

    /// The save lock's file beside target, there only while a save runs.
    static QString LockFileOf(const QString &target);
    /// Whether name is one of the temporary files of a save of target.
    static bool IsTempOf(const QString &name, const QString &target);

private:
    enum class Swap
    {
        None,
        Exchanged,
        Moved,
        Replaced
    };

    TDiskOptions m_options;
    TFolderLock m_lock;
    std::future<QByteArray> m_room; ///< memory for the next Read, being made ready
    int m_readFd = -1;
    int m_fd = -1;
    bool m_unnamed = false; ///< m_fd has no name yet
    QByteArray m_tempPath;
    Swap m_swap = Swap::None;
};

/// Where a save of path goes: path itself, or the end of its chain of symbolic links, which may
/// not exist yet. Empty where a link on the way belongs neither to the running user nor to the
/// owner of the folder it is in: such a link is not followed, and the file counts as unusable.
QString FollowLinks(const QString &path);
/// As FollowLinks; throws EFOpenError "Cannot open file <path>" instead of giving nothing.
QString FollowLinksOrThrow(const QString &path);

/// Loads path through steps; a missing file gives no bytes when missingIsEmpty.
/// Throws EFOpenError "Cannot open file <path>".
QByteArray LoadFile(const QString &path, IFileSteps &steps, bool missingIsEmpty);
/// As LoadFile, for a caller that has followed path's links to target.
QByteArray LoadTarget(
    const QString &path, const QString &target, IFileSteps &steps, bool missingIsEmpty);

/// Writes content to path (to its link's target, the link staying) through steps, holding the
/// save lock: temp, write, sync, close, rename, sync the folder. Throws EFOpenError "Cannot open
/// file <path>" when the lock cannot be had, EFCreateError "Cannot create file <path>" or
/// EWriteError "Stream write error"; on any of them the old file is untouched and no temporary
/// file is left. Once the new file is in place for good the save has succeeded.
void SafeWrite(const QString &path, const QByteArray &content, IFileSteps &steps);
/// As SafeWrite, for a caller that already holds the lock of target, path's link target.
void SafeWriteLocked(
    const QString &path, const QString &target, const QByteArray &content, IFileSteps &steps);

/// Holds the save lock of a target for a scope. Throws EFOpenError when it cannot be had.
class TSaveLock
{
public:
    TSaveLock(IFileSteps &steps, const QString &path, const QString &target);
    ~TSaveLock();
    Q_DISABLE_COPY(TSaveLock)

private:
    IFileSteps &m_steps;
};
