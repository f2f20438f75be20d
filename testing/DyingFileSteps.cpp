// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/DyingFileSteps.h"

#include <csignal>

// SIGKILL cannot be caught, so no destructor or cleanup code runs after a match; for any other
// step or moment this returns and the save goes on.
void TDyingFileSteps::dieAt(FileStep step, Moment moment) const
{
    if (step == m_step && moment == m_moment)
        ::raise(SIGKILL);
}

bool TDyingFileSteps::Lock(const QString &target)
{
    return around(FileStep::Lock, [&] { return Real().Lock(target); });
}

IFileSteps::Opened TDyingFileSteps::Open(const QString &path)
{
    return around(FileStep::Open, [&] { return Real().Open(path); });
}

bool TDyingFileSteps::Read(QByteArray &bytes)
{
    return around(FileStep::Read, [&] { return Real().Read(bytes); });
}

// Dying After leaves the temporary file made but its name never returned to the caller.
QString TDyingFileSteps::CreateTemp(const QString &target)
{
    return around(FileStep::CreateTemp, [&] { return Real().CreateTemp(target); });
}

bool TDyingFileSteps::Write(const QByteArray &bytes)
{
    return around(FileStep::Write, [&] {
        // Halfway is tested only here, so choosing it with another step never kills. Of 5 bytes, 5
        // / 2 = 2 reach the real file before the process dies.
        if (m_step == FileStep::Write && m_moment == Moment::Halfway) {
            Real().Write(bytes.left(bytes.size() / 2));
            dieAt(FileStep::Write, Moment::Halfway);
        }
        // Reached only when no halfway death is due, so the bytes are written once and in full.
        return Real().Write(bytes);
    });
}

bool TDyingFileSteps::Sync()
{
    return around(FileStep::Sync, [&] { return Real().Sync(); });
}

bool TDyingFileSteps::Close()
{
    return around(FileStep::Close, [&] { return Real().Close(); });
}

bool TDyingFileSteps::Rename(const QString &temp, const QString &target)
{
    return around(FileStep::Rename, [&] { return Real().Rename(temp, target); });
}

bool TDyingFileSteps::SyncDir(const QString &dir)
{
    return around(FileStep::SyncDir, [&] { return Real().SyncDir(dir); });
}

bool TDyingFileSteps::RenameBack(const QString &temp, const QString &target)
{
    return around(FileStep::RenameBack, [&] { return Real().RenameBack(temp, target); });
}
