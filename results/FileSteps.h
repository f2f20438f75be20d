#pragma once

#include <QByteArray>
#include <QString>

// The file-system steps of a safe save: the new content goes to a temporary file beside the
// target, is synced, and then takes the target's place, so a failure at any step leaves the
// old file as it was. Tests replace the steps to make one of them fail.

enum class FileStep
{
    CreateTemp,
    Write,
    FlushAndSync,
    Rename,
    SyncDir
};

class IFileSteps
{
public:
    virtual ~IFileSteps() = default;

    /// Creates and opens a new empty file beside target; returns its path, or empty on failure.
    virtual QString CreateTemp(const QString &target) = 0;
    /// Appends bytes to the open temporary file.
    virtual bool Write(const QByteArray &bytes) = 0;
    /// Syncs the temporary file to disk and closes it.
    virtual bool FlushAndSync() = 0;
    /// Puts temp in target's place; an old target stays reachable under temp until Discard.
    virtual bool Rename(const QString &temp, const QString &target) = 0;
    virtual bool SyncDir(const QString &dir) = 0;
    /// Undoes a successful Rename: the old target (or its absence) comes back.
    virtual bool RenameBack(const QString &temp, const QString &target) = 0;
    /// Closes the temporary file if open and deletes whatever is left under its name.
    virtual void Discard(const QString &temp) = 0;
};

/// The real steps, on the local POSIX file system.
class TDiskFileSteps final : public IFileSteps
{
public:
    TDiskFileSteps() = default;
    ~TDiskFileSteps() override;
    Q_DISABLE_COPY(TDiskFileSteps)

    QString CreateTemp(const QString &target) override;
    bool Write(const QByteArray &bytes) override;
    bool FlushAndSync() override;
    bool Rename(const QString &temp, const QString &target) override;
    bool SyncDir(const QString &dir) override;
    bool RenameBack(const QString &temp, const QString &target) override;
    void Discard(const QString &temp) override;

private:
    enum class Swap
    {
        None,
        Exchanged,
        Moved,
        Replaced
    };

    int m_fd = -1;
    Swap m_swap = Swap::None;
};

/// Passes every step to real except one, which fails; a failing Write writes half its bytes
/// first, as a full disk would.
class TFailingFileSteps final : public IFileSteps
{
public:
    TFailingFileSteps(IFileSteps &real, FileStep failing)
        : m_real(real)
        , m_failing(failing)
    { }
    Q_DISABLE_COPY(TFailingFileSteps)

    QString CreateTemp(const QString &target) override;
    bool Write(const QByteArray &bytes) override;
    bool FlushAndSync() override;
    bool Rename(const QString &temp, const QString &target) override;
    bool SyncDir(const QString &dir) override;
    bool RenameBack(const QString &temp, const QString &target) override;
    void Discard(const QString &temp) override;

private:
    IFileSteps &m_real;
    FileStep m_failing;
};

/// Writes content to path through steps: temp, write, sync, rename, sync the folder.
/// Throws EFCreateError "Cannot create file <path>" or EWriteError "Stream write error";
/// on either the old file is untouched and no temporary file is left.
void SafeWrite(const QString &path, const QByteArray &content, IFileSteps &steps);
