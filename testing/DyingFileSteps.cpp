#include "testing/DyingFileSteps.h"

#include <csignal>

void TDyingFileSteps::dieAt(FileStep step, Moment moment) const
{
    if (step == m_step && moment == m_moment)
        ::raise(SIGKILL);
}

bool TDyingFileSteps::Lock(const QString &target)
{
    return around(FileStep::Lock, [&] { return m_real.Lock(target); });
}

void TDyingFileSteps::Unlock()
{
    m_real.Unlock();
}

IFileSteps::Opened TDyingFileSteps::Open(const QString &path)
{
    return around(FileStep::Open, [&] { return m_real.Open(path); });
}

bool TDyingFileSteps::Read(QByteArray &bytes)
{
    return around(FileStep::Read, [&] { return m_real.Read(bytes); });
}

void TDyingFileSteps::RemoveStale(const QString &target)
{
    m_real.RemoveStale(target);
}

QString TDyingFileSteps::CreateTemp(const QString &target)
{
    return around(FileStep::CreateTemp, [&] { return m_real.CreateTemp(target); });
}

bool TDyingFileSteps::Write(const QByteArray &bytes)
{
    return around(FileStep::Write, [&] {
        if (m_step == FileStep::Write && m_moment == Moment::Halfway) {
            m_real.Write(bytes.left(bytes.size() / 2));
            dieAt(FileStep::Write, Moment::Halfway);
        }
        return m_real.Write(bytes);
    });
}

bool TDyingFileSteps::Sync()
{
    return around(FileStep::Sync, [&] { return m_real.Sync(); });
}

bool TDyingFileSteps::Close()
{
    return around(FileStep::Close, [&] { return m_real.Close(); });
}

bool TDyingFileSteps::Rename(const QString &temp, const QString &target)
{
    return around(FileStep::Rename, [&] { return m_real.Rename(temp, target); });
}

bool TDyingFileSteps::SyncDir(const QString &dir)
{
    return around(FileStep::SyncDir, [&] { return m_real.SyncDir(dir); });
}

bool TDyingFileSteps::RenameBack(const QString &temp, const QString &target)
{
    return around(FileStep::RenameBack, [&] { return m_real.RenameBack(temp, target); });
}

void TDyingFileSteps::Discard(const QString &temp)
{
    m_real.Discard(temp);
}
