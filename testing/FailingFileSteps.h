// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testing/ForwardingFileSteps.h"

#include <QList>

#include <cerrno>

/// Passes every step to real except the failing ones, which fail with errno set to error; a
/// failing Write writes half its bytes first, as a full disk would.
class TFailingFileSteps final : public TForwardingFileSteps
{
public:
    TFailingFileSteps(IFileSteps &real, QList<FileStep> failing, int error = EIO)
        : TForwardingFileSteps(real)
        , m_failing(std::move(failing))
        , m_error(error)
    { }
    TFailingFileSteps(IFileSteps &real, FileStep failing, int error = EIO)
        : TFailingFileSteps(real, QList<FileStep> { failing }, error)
    { }
    /// Lets every step through until FailAt says which fails.
    explicit TFailingFileSteps(IFileSteps &real)
        : TFailingFileSteps(real, QList<FileStep> {})
    { }
    Q_DISABLE_COPY(TFailingFileSteps)

    /// The steps that fail from now on, with errno set to error; none lets every step through.
    void FailAt(QList<FileStep> failing, int error = EIO)
    {
        m_failing = std::move(failing);
        m_error = error;
    }

    bool Lock(const QString &target) override;
    Opened Open(const QString &path) override;
    bool Read(QByteArray &bytes) override;
    QString CreateTemp(const QString &target) override;
    bool Write(const QByteArray &bytes) override;
    bool Sync() override;
    bool Close() override;
    bool Rename(const QString &temp, const QString &target) override;
    bool SyncDir(const QString &dir) override;
    bool RenameBack(const QString &temp, const QString &target) override;

private:
    bool fails(FileStep step) const;

    QList<FileStep> m_failing;
    int m_error;
};
