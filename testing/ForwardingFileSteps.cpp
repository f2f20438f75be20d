// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/ForwardingFileSteps.h"

// Holds only a reference to the real steps, so they must outlive this object. Arguments and
// results pass through unchanged.
bool TForwardingFileSteps::Lock(const QString &target)
{
    return m_real.Lock(target);
}

// Neither the dying nor the failing double overrides this, RemoveStale or Discard, so these three
// reach the real steps whatever step was chosen to break.
void TForwardingFileSteps::Unlock()
{
    m_real.Unlock();
}

IFileSteps::Opened TForwardingFileSteps::Open(const QString &path)
{
    return m_real.Open(path);
}

// The caller's own buffer is handed on, so the real step fills it directly.
bool TForwardingFileSteps::Read(QByteArray &bytes)
{
    return m_real.Read(bytes);
}

void TForwardingFileSteps::RemoveStale(const QString &target)
{
    m_real.RemoveStale(target);
}

QString TForwardingFileSteps::CreateTemp(const QString &target)
{
    return m_real.CreateTemp(target);
}

bool TForwardingFileSteps::Write(const QByteArray &bytes)
{
    return m_real.Write(bytes);
}

bool TForwardingFileSteps::Sync()
{
    return m_real.Sync();
}

bool TForwardingFileSteps::Close()
{
    return m_real.Close();
}

bool TForwardingFileSteps::Rename(const QString &temp, const QString &target)
{
    return m_real.Rename(temp, target);
}

bool TForwardingFileSteps::SyncDir(const QString &dir)
{
    return m_real.SyncDir(dir);
}

bool TForwardingFileSteps::RenameBack(const QString &temp, const QString &target)
{
    return m_real.RenameBack(temp, target);
}

void TForwardingFileSteps::Discard(const QString &temp)
{
    m_real.Discard(temp);
}
