// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

// Mixes sounds on a fixed number of channels, with one thread asking and another rendering. Start
// and Halt leave a numbered request in a channel; the next Render takes it up, adds the samples to
// the output and stores the number in finished when the sound ends, which is what IsPlaying
// compares. A fade is applied to the finished sum. Before a sound is freed, halt it and then call
// WaitOutOfRender. A negative channelCount gives no channels.
TSoundMixer::TSoundMixer(int channelCount)
    : m_channelCount(std::max(channelCount, 0))
    , m_channels(new Channel[std::size_t(m_channelCount)])
{ }

void TSoundMixer::Start(int channel, const TMixSound *sound)
{
    if (channel < 0 || channel >= m_channelCount)
        return;
    Channel &c = m_channels[channel];
    // The sound goes first, so a Render that sees the new number cannot find the older sound.
    c.sound.store(sound, std::memory_order_seq_cst);
    c.asked.store(++m_requests, std::memory_order_seq_cst);
}

void TSoundMixer::Halt(int channel)
{
    // A null sound is a request too: Render drops what it played and reports it finished at once.
    Start(channel, nullptr);
}

void TSoundMixer::HaltAll()
{
    for (int channel = 0; channel < m_channelCount; ++channel)
        Halt(channel);
}

bool TSoundMixer::IsPlaying(int channel, const TMixSound *sound) const
{
    if (channel < 0 || channel >= m_channelCount || !sound)
        return false;
    const Channel &c = m_channels[channel];
    return c.sound.load(std::memory_order_acquire) == sound
        && c.asked.load(std::memory_order_acquire) != c.finished.load(std::memory_order_acquire);
}

bool TSoundMixer::AnyPlaying() const
{
    for (int channel = 0; channel < m_channelCount; ++channel)
        if (IsPlaying(channel, m_channels[channel].sound.load(std::memory_order_acquire)))
            return true;
    return false;
}

void TSoundMixer::FadeOut(int frames)
{
    // Reset before the length is set, or Render could pair the new length with an old count and
    // start in mid-fade. The length is at least 1 because 0 means no fade.
    m_fadedFrames.store(0);
    m_fadeFrames.store(std::max(frames, 1));
}

void TSoundMixer::ClearFade()
{
    m_fadeFrames.store(0);
    m_fadedFrames.store(0);
}

void TSoundMixer::WaitOutOfRender() const
{
    const std::uint64_t renders = m_renders.load();
    if (renders % 2 == 0)
        return;
    // Any change will do: from 7, both 8 and 9 show that the Render seen here has ended, and a
    // later one sees the halt.
    while (m_renders.load() == renders)
        std::this_thread::yield();
}

void TSoundMixer::Render(std::int16_t *out, std::size_t frames)
{
    m_renders.fetch_add(1);
    std::fill(out, out + frames * Channels, std::int16_t(0));
    for (int index = 0; index < m_channelCount; ++index) {
        Channel &c = m_channels[index];
        const std::uint64_t asked = c.asked.load();
        // Numbers are compared, not sounds, so starting the same sound again rewinds it.
        if (asked != c.taken) {
            c.taken = asked;
            c.playing = c.sound.load();
            c.position = 0;
            if (!c.playing)
                c.finished.store(asked, std::memory_order_release);
        }
        if (!c.playing)
            continue;
        const std::size_t count = std::min(frames, c.playing->frameCount - c.position);
        const std::int16_t *from = c.playing->frames + c.position * Channels;
        // Added one sound at a time and clipped at each, as SDL's mixer does.
        for (std::size_t i = 0; i < count * Channels; ++i)
            out[i] = std::int16_t(std::clamp(out[i] + from[i], -32768, 32767));
        c.position += count;
        // A sound without frames ends here at once. The number stored is the one taken, so a Start
        // arriving meanwhile still counts as playing.
        if (c.position >= c.playing->frameCount) {
            c.playing = nullptr;
            c.finished.store(c.taken, std::memory_order_release);
        }
    }

    const int total = m_fadeFrames.load();
    if (total == 0) {
        m_renders.fetch_add(1);
        return;
    }
    int done = m_fadedFrames.load();
    // With total 4 the gains are 1, 0.85, 0.5, 0.15, then 0; the count carries over between calls
    // and runs on past total.
    for (std::size_t frame = 0; frame < frames; ++frame, ++done) {
        // A raised cosine: no corner at its start, none at its end.
        const double gain
            = done >= total ? 0.0 : 0.5 * (1.0 + std::cos(std::numbers::pi * done / total));
        for (int k = 0; k < Channels; ++k) {
            std::int16_t &sample = out[frame * Channels + std::size_t(k)];
            sample = std::int16_t(std::lround(sample * gain));
        }
    }
    m_fadedFrames.store(done);
    m_renders.fetch_add(1);
}
