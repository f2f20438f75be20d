// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/FailingFileSteps.h"

#include <cerrno>

// Touches errno only for a listed step. Callers that still run the real step must ask afterwards,
// or the real call could overwrite the errno set here.
bool TFailingFileSteps::fails(FileStep step) const
{
    if (!m_failing.contains(step))
        return false;
    errno = m_error;
    return true;
}

// The test comes first, so a failing step never reaches the real one and leaves nothing locked.
bool TFailingFileSteps::Lock(const QString &target)
{
    return !fails(FileStep::Lock) && Real().Lock(target);
}

IFileSteps::Opened TFailingFileSteps::Open(const QString &path)
{
    return fails(FileStep::Open) ? Opened::Failed : Real().Open(path);
}

bool TFailingFileSteps::Read(QByteArray &bytes)
{
    return !fails(FileStep::Read) && Real().Read(bytes);
}

QString TFailingFileSteps::CreateTemp(const QString &target)
{
    // A null name is how a failed creation is reported.
    return fails(FileStep::CreateTemp) ? QString() : Real().CreateTemp(target);
}

bool TFailingFileSteps::Write(const QByteArray &bytes)
{
    if (!m_failing.contains(FileStep::Write))
        return Real().Write(bytes);
    // Of 5 bytes, 2 are written. The result of this partial write does not matter, as the step is
    // reported as failed either way.
    Real().Write(bytes.left(bytes.size() / 2));
    // Always false here, since Write is listed; called last for its errno.
    return !fails(FileStep::Write);
}

bool TFailingFileSteps::Sync()
{
    return !fails(FileStep::Sync) && Real().Sync();
}

bool TFailingFileSteps::Close()
{
    // The file is closed all the same, as a close that reports an error still closes.
    const bool closed = Real().Close();
    // Asked after the real close so that errno ends up as the chosen error.
    return !fails(FileStep::Close) && closed;
}

bool TFailingFileSteps::Rename(const QString &temp, const QString &target)
{
    return !fails(FileStep::Rename) && Real().Rename(temp, target);
}

bool TFailingFileSteps::SyncDir(const QString &dir)
{
    return !fails(FileStep::SyncDir) && Real().SyncDir(dir);
}

bool TFailingFileSteps::RenameBack(const QString &temp, const QString &target)
{
    return !fails(FileStep::RenameBack) && Real().RenameBack(temp, target);
}
