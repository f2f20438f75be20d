// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundPlayer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/// Records what the windows do with their sounds, without a device and without timing.
/// A player starts "not playing"; a Play that starts it is logged in Started() and leaves it
/// "playing" until FinishAll() or Finish(); a Play while playing is ignored, like the real one.
/// Players may outlive the service; they keep logging into the same records.
class FakeSoundService : public ISoundService
{
public:
    FakeSoundService();
    FakeSoundService(const FakeSoundService &) = delete;
    FakeSoundService &operator=(const FakeSoundService &) = delete;
    ~FakeSoundService() override;

    /// Logs the name, then throws if FailOpen asked for it.
    std::unique_ptr<ISoundPlayer> Open(const std::string &fileName) override;

    /// Every Open asked for, in order, the failed ones included.
    std::vector<std::string> Opened() const;
    /// Makes Open(fileName) throw ESoundOpenError with message.
    void FailOpen(const std::string &fileName, const std::string &message);

    /// The file of every Play that started a sound, in order.
    std::vector<std::string> Started() const;
    /// Ends the playing of every player, so that the next Play starts again.
    void FinishAll();
    /// Ends the playing of the players of fileName only.
    void Finish(const std::string &fileName);
    /// Forgets the started sounds; Opened() and what is playing are kept.
    void ClearLog();
    /// Counts the calls; what plays is not changed.
    void Rest() override;
    int Rests() const;

    /// Shared by the service and its players; defined with them.
    struct Records;

private:
    std::shared_ptr<Records> m_records;
};
