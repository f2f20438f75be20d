// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

// Raised when a sound cannot be opened: its file is missing, empty or not playable, or no sound
// output or mixer channel is left for it.
class ESoundOpenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// One wave file, opened and decoded once, played asynchronously.
class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    /// Plays from the start after the end was reached; while still playing it just goes on.
    /// Errors on play are swallowed: the game carries on silently.
    virtual void Play() = 0;
    virtual bool IsPlaying() const = 0;
    virtual const std::string &FileName() const = 0;
};

/// Opens players; the game uses the SDL backend, tests a recording fake.
class ISoundService
{
public:
    virtual ~ISoundService() = default;
    /// Opens fileName relative to the working directory; throws ESoundOpenError on failure.
    virtual std::unique_ptr<ISoundPlayer> Open(const std::string &fileName) = 0;
    /// The game is ending: the sound output may close now, while the last work is done.
    /// A later play opens it again.
    virtual void Rest() { }
};
