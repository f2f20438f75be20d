// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/FileSteps.h"

/// Passes every step on to real. The doubles that watch or break a save derive from it and
/// override only the steps they change.
class TForwardingFileSteps : public IFileSteps
{
public:
    explicit TForwardingFileSteps(IFileSteps &real)
        : m_real(real)
    { }
    Q_DISABLE_COPY(TForwardingFileSteps)

    bool Lock(const QString &target) override;
    void Unlock() override;
    Opened Open(const QString &path) override;
    bool Read(QByteArray &bytes) override;
    void RemoveStale(const QString &target) override;
    QString CreateTemp(const QString &target) override;
    bool Write(const QByteArray &bytes) override;
    bool Sync() override;
    bool Close() override;
    bool Rename(const QString &temp, const QString &target) override;
    bool SyncDir(const QString &dir) override;
    bool RenameBack(const QString &temp, const QString &target) override;
    void Discard(const QString &temp) override;

protected:
    IFileSteps &Real() const { return m_real; }

private:
    IFileSteps &m_real;
};
