// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testing/ForwardingFileSteps.h"

/// Passes every step to real, and kills its own process with SIGKILL at one moment of one step,
/// as a power cut or a forced end would: the save stops there and nothing is tidied up.
class TDyingFileSteps final : public TForwardingFileSteps
{
public:
    enum class Moment
    {
        Before,
        Halfway, ///< a Write that has written half its bytes
        After
    };

    TDyingFileSteps(IFileSteps &real, FileStep step, Moment moment)
        : TForwardingFileSteps(real)
        , m_step(step)
        , m_moment(moment)
    { }
    Q_DISABLE_COPY(TDyingFileSteps)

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
    void dieAt(FileStep step, Moment moment) const;
    template <typename Step> auto around(FileStep step, Step run) const
    {
        dieAt(step, Moment::Before);
        const auto result = run();
        dieAt(step, Moment::After);
        return result;
    }

    FileStep m_step;
    Moment m_moment;
};
