// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundPlayer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct Mix_Chunk;
class SdlAudioDevice;

/// Plays wave files through SDL2_mixer. Without a sound device it plays silently on SDL's
/// "dummy" driver, which still keeps time, so IsPlaying behaves as with a real device.
/// The device closes after restAfter of silence and opens again for the next sound.
class SdlSoundService : public ISoundService
{
public:
    explicit SdlSoundService(std::chrono::milliseconds restAfter = std::chrono::seconds(10));
    SdlSoundService(const SdlSoundService &) = delete;
    SdlSoundService &operator=(const SdlSoundService &) = delete;
    ~SdlSoundService() override;

    /// Opens the audio device on first use, then decodes the whole file at once.
    std::unique_ptr<ISoundPlayer> Open(const std::string &fileName) override;
    /// Files larger than this are refused before they are read: no cue needs more (a minute of
    /// CD-quality stereo is 10 MB, the game's own sounds are some 50 kB), and a wrong file
    /// named like a sound would be decoded whole, gigabytes and seconds, before the game starts.
    static constexpr std::uintmax_t MaxFileBytes = 8 * 1024 * 1024;
    /// Closes the device in the background now, as after a long silence.
    void Rest() override;
    /// Whether the device is open: after a play, and until it rests.
    bool IsOpen() const;

private:
    std::chrono::milliseconds m_restAfter;
    std::shared_ptr<SdlAudioDevice> m_device;
};

/// One decoded file on a mixer channel of its own, so different sounds can overlap.
class SdlSoundPlayer : public ISoundPlayer
{
public:
    SdlSoundPlayer(const SdlSoundPlayer &) = delete;
    SdlSoundPlayer &operator=(const SdlSoundPlayer &) = delete;
    ~SdlSoundPlayer() override;

    void Play() override;
    bool IsPlaying() const override;
    const std::string &FileName() const override;

    /// How many times Play has started the sound from its beginning.
    int StartCount() const { return m_startCount; }
    /// The mixer's text for the last Play that failed; empty while none has.
    const std::string &PlayError() const { return m_playError; }

private:
    friend class SdlSoundService;
    SdlSoundPlayer(std::shared_ptr<SdlAudioDevice> device, std::string fileName, Mix_Chunk *chunk,
        int channel);

    std::shared_ptr<SdlAudioDevice> m_device;
    std::string m_fileName;
    Mix_Chunk *m_chunk;
    int m_channel;
    int m_startCount = 0;
    std::string m_playError;
};
