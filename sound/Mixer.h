// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

/// Samples ready for the output: interleaved stereo, 16-bit, at the output's rate. They must
/// stay in memory while any channel may still play them.
struct TMixSound
{
    const std::int16_t *frames = nullptr; ///< left and right interleaved
    std::size_t frameCount = 0;
};

/// Mixes the sounds started on its channels into the output. Render runs on the output's
/// mixing thread, which may be a sound server's real-time thread: it takes no lock, allocates
/// nothing and never waits. Every other call comes from one controlling thread at a time and
/// returns at once; what it asks takes effect at the next Render.
class TSoundMixer
{
public:
    static constexpr int Channels = 2;

    explicit TSoundMixer(int channelCount);
    TSoundMixer(const TSoundMixer &) = delete;
    TSoundMixer &operator=(const TSoundMixer &) = delete;

    int ChannelCount() const { return m_channelCount; }
    /// Plays sound on channel from its first frame, instead of what the channel played.
    void Start(int channel, const TMixSound *sound);
    void Halt(int channel);
    void HaltAll();
    /// Whether channel plays sound (or is about to): from Start until its last frame is mixed.
    bool IsPlaying(int channel, const TMixSound *sound) const;
    bool AnyPlaying() const;

    /// Fades everything to silence over frames, from the next Render on, and silence after it.
    void FadeOut(int frames);
    /// Frames rendered since FadeOut, silence included.
    int FadedFrames() const { return m_fadedFrames.load(); }
    /// Back to full volume, for an output that opens again.
    void ClearFade();

    /// On the mixing thread: the next frames of every playing channel, summed and clipped.
    void Render(std::int16_t *out, std::size_t frames);
    /// Returns once no Render begun before this call is still running: what was halted before
    /// may be freed then, whether or not the output still mixes.
    void WaitOutOfRender() const;

private:
    // What the controlling thread asks is published with `asked` last; the mixing thread
    // acknowledges it in `taken` and reports in `finished` the request whose sound it played to
    // the end. The rest belongs to the mixing thread alone.
    struct Channel
    {
        std::atomic<const TMixSound *> sound { nullptr };
        std::atomic<std::uint64_t> asked { 0 };
        std::atomic<std::uint64_t> finished { 0 };
        std::uint64_t taken = 0;
        const TMixSound *playing = nullptr;
        std::size_t position = 0;
    };

    const int m_channelCount;
    std::unique_ptr<Channel[]> m_channels;
    std::atomic<int> m_fadeFrames { 0 };
    std::atomic<int> m_fadedFrames { 0 };
    // Odd while Render runs. With `asked` it is read and written in one order for all threads,
    // so a Render that begins after a halt was published sees it.
    std::atomic<std::uint64_t> m_renders { 0 };
    // Requests are counted from here so that a fresh count never equals an old `finished`.
    std::uint64_t m_requests = 0;
};
