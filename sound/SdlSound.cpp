#include "sound/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <vector>

// The one audio device of the process, shared by the service and every player so that it
// closes only when the last of them is gone, whatever the order of destruction at exit.
class SdlAudioDevice
{
public:
    static std::shared_ptr<SdlAudioDevice> Acquire();

    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;
    ~SdlAudioDevice();

    int TakeChannel();
    void ReleaseChannel(int channel);

private:
    SdlAudioDevice();
    static bool OpenWith(const char *driver);

    std::vector<int> m_freeChannels;
    int m_channelCount = 0;
};

namespace {

constexpr int kFrequency = 22050;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 512;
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

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Acquire()
{
    static std::weak_ptr<SdlAudioDevice> current;
    if (auto device = current.lock())
        return device;
    std::shared_ptr<SdlAudioDevice> device(new SdlAudioDevice);
    current = device;
    return device;
}

SdlAudioDevice::SdlAudioDevice()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SilenceAlsa();
    if (OpenWith(nullptr))
        return;
    if (!OpenWith("dummy"))
        throw ESoundOpenError(std::string("Cannot open the sound output: ") + SDL_GetError());
    static bool told = false;
    if (!told) {
        told = true;
        std::cerr << "vovedad: no sound device found, playing silently" << std::endl;
    }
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
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioDevice::TakeChannel()
{
    if (m_freeChannels.empty()) {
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
    Mix_HaltChannel(channel);
    m_freeChannels.push_back(channel);
}

SdlSoundService::~SdlSoundService() = default;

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
    // Told apart before SDL reads the file, so that the message says plainly what is wrong.
    if (fs::is_regular_file(status) && fs::file_size(path, error) == 0 && !error)
        FailToOpen(fileName, "the file is empty");

    if (!m_device)
        m_device = SdlAudioDevice::Acquire();
    Mix_Chunk *chunk = Mix_LoadWAV(fileName.c_str());
    if (!chunk)
        FailToOpen(fileName, std::string("not a playable wave file (") + SDL_GetError() + ")");
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        FailToOpen(fileName, "the file holds no sound");
    }
    int channel = -1;
    try {
        channel = m_device->TakeChannel();
    } catch (...) {
        Mix_FreeChunk(chunk);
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
    Mix_FreeChunk(m_chunk);
}

void SdlSoundPlayer::Play()
{
    if (IsPlaying())
        return;
    if (Mix_PlayChannel(m_channel, m_chunk, 0) < 0) {
        m_playError = SDL_GetError();
        return;
    }
    ++m_startCount;
}

bool SdlSoundPlayer::IsPlaying() const
{
    return Mix_Playing(m_channel) != 0 && Mix_GetChunk(m_channel) == m_chunk;
}

const std::string &SdlSoundPlayer::FileName() const
{
    return m_fileName;
}
