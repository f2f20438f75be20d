// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SdlSound.h"

#include <memory>
#include <string>

class TSoundMixer;

/// Plays a mixer through PipeWire's own protocol, mixing on the stream's real-time thread
/// inside the server's processing cycle. SDL's PipeWire driver mixes on a thread of ordinary
/// priority that the real-time thread wakes each cycle, so a busy computer that wakes it late
/// leaves a gap in the cue; mixing in the cycle itself has nothing to wake.
class TPipeWireOutput
{
public:
    /// Connects to the user's PipeWire server and plays mixer on its default sink, in
    /// interleaved stereo 16-bit at rate, asking for cycles of latencyFrames. Null, with the
    /// reason in why, when no PipeWire server answers or it has no sink to play on (PipeWire
    /// running beside PulseAudio for screen sharing only).
    static std::unique_ptr<TPipeWireOutput> Open(TSoundMixer &mixer,
        const SdlSoundIdentity &identity, int rate, int latencyFrames, std::string &why);
    /// Whether the PipeWire output is the one to try first: SDL_AUDIODRIVER names it first, or
    /// names nothing.
    static bool Wanted();

    ~TPipeWireOutput();
    TPipeWireOutput(const TPipeWireOutput &) = delete;
    TPipeWireOutput &operator=(const TPipeWireOutput &) = delete;

    /// The server went away or refused the stream: nothing plays any more until it reopens.
    bool Broken() const;
    /// Takes the stream out of the server's processing and back in. A stream at rest costs the
    /// server and the game no wake-up, and keeps its links to the sink, so it is heard again
    /// within a cycle, where a new stream waits for the session manager to link it.
    void Rest();
    void Resume();

    struct Connection;

private:
    explicit TPipeWireOutput(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};
