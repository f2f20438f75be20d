// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

// The one audio device of the process, shared by the service and every player so that it
// closes only when the last of them is gone, whatever the order of destruction at exit.
// After RestAfter of silence it closes, so that no thread wakes to mix silence, and the next
// play opens it again; every mixer call goes through here, under one lock, for that reason.
class SdlAudioDevice
{
public:
    static std::shared_ptr<SdlAudioDevice> Acquire(std::chrono::milliseconds restAfter);

    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;
    ~SdlAudioDevice();

    /// Decodes a file for this device; null with SDL's error set.
    Mix_Chunk *Load(const std::string &fileName);
    void Free(Mix_Chunk *chunk);
    int TakeChannel();
    void ReleaseChannel(int channel);
    /// Starts chunk on channel, opening the device first if it rests; false with the error.
    bool Play(int channel, Mix_Chunk *chunk, std::string &error);
    bool IsPlaying(int channel, Mix_Chunk *chunk);
    /// Closes the device soon, off the caller's thread; the next play opens it again.
    void Rest();
    bool IsOpen();

private:
    using Clock = std::chrono::steady_clock;

    explicit SdlAudioDevice(std::chrono::milliseconds restAfter);
    static bool OpenWith(const char *driver);
    bool Wake(std::string &error);
    void Sleep();
    void Watch();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_watcher;
    bool m_open = true;
    bool m_restNow = false;
    bool m_leaving = false;
    Clock::time_point m_quietSince = Clock::now();
    const std::chrono::milliseconds m_restAfter;
    int m_frequency = 0;
    Uint16 m_format = 0;
    int m_outputChannels = 0;
    std::vector<int> m_freeChannels;
    int m_channelCount = 0;
};

namespace {

constexpr int kFrequency = 22050;
constexpr int kOutputChannels = 2;
// 256 frames at 22,050 Hz mix every 11.6 ms: a click is heard about 6 ms later on average.
constexpr int kBufferFrames = 256;
constexpr int kChannelStep = 16;

void DropAlsaMessage(const char *, int, const char *, int, const char *, ...) { }

// Without a sound card ALSA prints a screenful of its own errors while SDL probes it; our one
// line says what matters. libasound is reached at run time, as SDL does, so it stays optional.
void SilenceAlsa()
{
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    if (auto setHandler
        = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(&DropAlsaMessage);
    // Kept loaded: the handler must stay valid while SDL uses the library.
}

[[noreturn]] void FailToOpen(const std::string &fileName, const std::string &what)
{
    throw ESoundOpenError("Cannot open sound file " + fileName + ": " + what);
}

} // namespace

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Acquire(std::chrono::milliseconds restAfter)
{
    static std::weak_ptr<SdlAudioDevice> current;
    if (auto device = current.lock())
        return device;
    std::shared_ptr<SdlAudioDevice> device(new SdlAudioDevice(restAfter));
    current = device;
    return device;
}

SdlAudioDevice::SdlAudioDevice(std::chrono::milliseconds restAfter)
    : m_restAfter(restAfter)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SilenceAlsa();
    if (!OpenWith(nullptr)) {
        if (!OpenWith("dummy"))
            throw ESoundOpenError(std::string("Cannot open the sound output: ") + SDL_GetError());
        static bool told = false;
        if (!told) {
            told = true;
            std::cerr << "vovedad: no sound device found, playing silently" << std::endl;
        }
    }
    // The chunks are decoded for this output; a device that opens again must match it.
    Mix_QuerySpec(&m_frequency, &m_format, &m_outputChannels);
    m_watcher = std::thread([this] { Watch(); });
}

// The default driver may initialise and still fail to open a device (no sound card), so
// both steps count; a failed attempt leaves SDL's audio shut down for the next one.
// The override beats an SDL_AUDIODRIVER naming a driver that does not work here.
bool SdlAudioDevice::OpenWith(const char *driver)
{
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        opened = Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames) == 0;
        if (!opened)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (driver)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
}

SdlAudioDevice::~SdlAudioDevice()
{
    {
        std::lock_guard lock(m_mutex);
        m_leaving = true;
    }
    m_changed.notify_all();
    m_watcher.join();
    if (m_open)
        Sleep();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// With the lock held.
bool SdlAudioDevice::Wake(std::string &error)
{
    if (m_open)
        return true;
    // The audio subsystem stays up while the device rests, on the driver it chose at first.
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames) != 0) {
        error = SDL_GetError();
        return false;
    }
    int frequency = 0, outputChannels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &outputChannels);
    if (frequency != m_frequency || format != m_format || outputChannels != m_outputChannels) {
        Mix_CloseAudio();
        error = "the sound output changed its format";
        return false;
    }
    Mix_AllocateChannels(m_channelCount);
    m_open = true;
    m_quietSince = Clock::now();
    m_changed.notify_all();
    return true;
}

// With the lock held. SDL lets the device play out two periods before it closes; a sound
// still playing stops.
void SdlAudioDevice::Sleep()
{
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    m_open = false;
    m_restNow = false;
}

// Looks once a period for silence while the device is open, and sleeps while it is closed.
void SdlAudioDevice::Watch()
{
    const auto period
        = std::min<std::chrono::milliseconds>(std::chrono::seconds(1), m_restAfter / 4);
    std::unique_lock lock(m_mutex);
    while (!m_leaving) {
        if (!m_open) {
            m_changed.wait(lock);
            continue;
        }
        if (!m_restNow)
            m_changed.wait_for(lock, period);
        if (m_leaving || !m_open)
            continue;
        const Clock::time_point now = Clock::now();
        if (!m_restNow && Mix_Playing(-1) > 0)
            m_quietSince = now;
        else if (m_restNow || now - m_quietSince >= m_restAfter)
            Sleep();
    }
}

Mix_Chunk *SdlAudioDevice::Load(const std::string &fileName)
{
    std::lock_guard lock(m_mutex);
    std::string error;
    if (!Wake(error)) {
        SDL_SetError("%s", error.c_str());
        return nullptr;
    }
    // Opened here and not by the mixer, which leaves the file open when it cannot tell what a
    // file of a few bytes holds.
    SDL_RWops *file = SDL_RWFromFile(fileName.c_str(), "rb");
    if (!file)
        return nullptr;
    Mix_Chunk *chunk = Mix_LoadWAV_RW(file, 0);
    const std::string why = chunk ? std::string() : SDL_GetError();
    SDL_RWclose(file);
    if (!chunk)
        SDL_SetError("%s", why.c_str());
    return chunk;
}

void SdlAudioDevice::Free(Mix_Chunk *chunk)
{
    std::lock_guard lock(m_mutex);
    Mix_FreeChunk(chunk);
}

int SdlAudioDevice::TakeChannel()
{
    std::lock_guard lock(m_mutex);
    if (m_freeChannels.empty()) {
        std::string error;
        if (!Wake(error))
            throw ESoundOpenError("Cannot open sound: " + error);
        const int grown = Mix_AllocateChannels(m_channelCount + kChannelStep);
        for (int channel = grown - 1; channel >= m_channelCount; --channel)
            m_freeChannels.push_back(channel);
        m_channelCount = grown;
    }
    if (m_freeChannels.empty())
        throw ESoundOpenError("Cannot open sound: no free mixer channel");
    const int channel = m_freeChannels.back();
    m_freeChannels.pop_back();
    return channel;
}

void SdlAudioDevice::ReleaseChannel(int channel)
{
    std::lock_guard lock(m_mutex);
    if (m_open)
        Mix_HaltChannel(channel);
    m_freeChannels.push_back(channel);
}

bool SdlAudioDevice::Play(int channel, Mix_Chunk *chunk, std::string &error)
{
    std::lock_guard lock(m_mutex);
    if (!Wake(error))
        return false;
    if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk)
        return true;
    m_quietSince = Clock::now();
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool SdlAudioDevice::IsPlaying(int channel, Mix_Chunk *chunk)
{
    std::lock_guard lock(m_mutex);
    return m_open && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
}

void SdlAudioDevice::Rest()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return;
        m_restNow = true;
    }
    m_changed.notify_all();
}

bool SdlAudioDevice::IsOpen()
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

SdlSoundService::SdlSoundService(std::chrono::milliseconds restAfter)
    : m_restAfter(restAfter)
{ }

SdlSoundService::~SdlSoundService() = default;

void SdlSoundService::Rest()
{
    if (m_device)
        m_device->Rest();
}

bool SdlSoundService::IsOpen() const
{
    return m_device && m_device->IsOpen();
}

std::unique_ptr<ISoundPlayer> SdlSoundService::Open(const std::string &fileName)
{
    namespace fs = std::filesystem;
    const fs::path path(fileName);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        FailToOpen(fileName, "file not found");
    if (fs::is_directory(status))
        FailToOpen(fileName, "it is a folder, not a file");
    // A named pipe or a device would be read until it ends, perhaps never: start-up would hang.
    if (!fs::is_regular_file(status))
        FailToOpen(fileName, "it is not a plain file");
    // Told apart before SDL reads the file, so that the message says plainly what is wrong.
    const std::uintmax_t size = fs::file_size(path, error);
    if (size == 0 && !error)
        FailToOpen(fileName, "the file is empty");
    if (size > MaxFileBytes && !error)
        FailToOpen(fileName,
            "the file is larger than " + std::to_string(MaxFileBytes / (1024 * 1024))
                + " MB, more than any sound of the game needs");

    if (!m_device)
        m_device = SdlAudioDevice::Acquire(m_restAfter);
    Mix_Chunk *chunk = m_device->Load(fileName);
    if (!chunk)
        FailToOpen(fileName, std::string("not a playable wave file (") + SDL_GetError() + ")");
    if (chunk->alen == 0) {
        m_device->Free(chunk);
        FailToOpen(fileName, "the file holds no sound");
    }
    int channel = -1;
    try {
        channel = m_device->TakeChannel();
    } catch (...) {
        m_device->Free(chunk);
        throw;
    }
    return std::unique_ptr<ISoundPlayer>(new SdlSoundPlayer(m_device, fileName, chunk, channel));
}

SdlSoundPlayer::SdlSoundPlayer(
    std::shared_ptr<SdlAudioDevice> device, std::string fileName, Mix_Chunk *chunk, int channel)
    : m_device(std::move(device))
    , m_fileName(std::move(fileName))
    , m_chunk(chunk)
    , m_channel(channel)
{ }

SdlSoundPlayer::~SdlSoundPlayer()
{
    // Halt before freeing: the mixer thread must not read a freed chunk.
    m_device->ReleaseChannel(m_channel);
    m_device->Free(m_chunk);
}

void SdlSoundPlayer::Play()
{
    if (IsPlaying())
        return;
    if (!m_device->Play(m_channel, m_chunk, m_playError))
        return;
    ++m_startCount;
}

bool SdlSoundPlayer::IsPlaying() const
{
    return m_device->IsPlaying(m_channel, m_chunk);
}

const std::string &SdlSoundPlayer::FileName() const
{
    return m_fileName;
}
