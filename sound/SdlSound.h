// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundPlayer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class SdlAudioDevice;
struct SdlDecodedSound;

/// How the sound server lists the program's stream in the desktop's volume mixer.
struct SdlSoundIdentity
{
    std::string appName; ///< the program's name; empty: the server's default
    std::string iconName; ///< its icon in the icon theme; empty: none
    std::string streamName; ///< the stream's name; empty: SDL's default
};

/// Plays wave files through SDL2_mixer. Without a sound device it plays silently on SDL's
/// "dummy" driver, which still keeps time, so IsPlaying behaves as with a real device.
/// Files are decoded at once when opened, without waiting for the sound output: the output
/// opens off the caller's thread at the first play, closes after restAfter of silence and
/// opens again for the next sound, so Play never waits for it.
class SdlSoundService : public ISoundService
{
public:
    explicit SdlSoundService(std::chrono::milliseconds restAfter = std::chrono::seconds(10),
        SdlSoundIdentity identity = {});
    SdlSoundService(const SdlSoundService &) = delete;
    SdlSoundService &operator=(const SdlSoundService &) = delete;
    ~SdlSoundService() override;

    /// Decodes the whole file at once; throws ESoundOpenError when it cannot.
    std::unique_ptr<ISoundPlayer> Open(const std::string &fileName) override;
    /// Files larger than this are refused before they are read: no cue needs more (a minute of
    /// CD-quality stereo is 10 MB, the game's own sounds are some 50 kB), and a wrong file
    /// named like a sound would be decoded whole, gigabytes and seconds, before the game starts.
    static constexpr std::uintmax_t MaxFileBytes = 8 * 1024 * 1024;
    /// Closes the output in the background now, as after a long silence; a sound still
    /// playing fades out first.
    void Rest() override;
    /// Whether the output is open: from shortly after a play until it rests.
    bool IsOpen() const;

private:
    std::chrono::milliseconds m_restAfter;
    SdlSoundIdentity m_identity;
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
    /// The mixer's text for the last play that failed; empty while none has.
    std::string PlayError() const;

private:
    friend class SdlSoundService;
    SdlSoundPlayer(std::shared_ptr<SdlAudioDevice> device, std::string fileName,
        SdlDecodedSound *sound, int channel);

    std::shared_ptr<SdlAudioDevice> m_device;
    std::string m_fileName;
    SdlDecodedSound *m_sound; ///< the device's, freed through it
    int m_channel;
    int m_startCount = 0;
};
