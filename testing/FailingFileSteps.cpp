#include "testing/FailingFileSteps.h"

#include <cerrno>

bool TFailingFileSteps::fails(FileStep step) const
{
    if (!m_failing.contains(step))
        return false;
    errno = m_error;
    return true;
}

bool TFailingFileSteps::Lock(const QString &target)
{
    return !fails(FileStep::Lock) && m_real.Lock(target);
}

void TFailingFileSteps::Unlock()
{
    m_real.Unlock();
}

IFileSteps::Opened TFailingFileSteps::Open(const QString &path)
{
    return fails(FileStep::Open) ? Opened::Failed : m_real.Open(path);
}

bool TFailingFileSteps::Read(QByteArray &bytes)
{
    return !fails(FileStep::Read) && m_real.Read(bytes);
}

void TFailingFileSteps::RemoveStale(const QString &target)
{
    m_real.RemoveStale(target);
}

QString TFailingFileSteps::CreateTemp(const QString &target)
{
    return fails(FileStep::CreateTemp) ? QString() : m_real.CreateTemp(target);
}

bool TFailingFileSteps::Write(const QByteArray &bytes)
{
    if (!m_failing.contains(FileStep::Write))
        return m_real.Write(bytes);
    m_real.Write(bytes.left(bytes.size() / 2));
    return !fails(FileStep::Write);
}

bool TFailingFileSteps::Sync()
{
    return !fails(FileStep::Sync) && m_real.Sync();
}

bool TFailingFileSteps::Close()
{
    // The file is closed all the same, as a close that reports an error still closes.
    const bool closed = m_real.Close();
    return !fails(FileStep::Close) && closed;
}

bool TFailingFileSteps::Rename(const QString &temp, const QString &target)
{
    return !fails(FileStep::Rename) && m_real.Rename(temp, target);
}

bool TFailingFileSteps::SyncDir(const QString &dir)
{
    return !fails(FileStep::SyncDir) && m_real.SyncDir(dir);
}

bool TFailingFileSteps::RenameBack(const QString &temp, const QString &target)
{
    return !fails(FileStep::RenameBack) && m_real.RenameBack(temp, target);
}

void TFailingFileSteps::Discard(const QString &temp)
{
    m_real.Discard(temp);
}
