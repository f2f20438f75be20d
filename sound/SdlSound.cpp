// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSound.h"

#include "sound/Mixer.h"
#include "sound/PipeWireOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

// A decoded file with a few milliseconds of silence ahead of it in the same buffer. A sound
// server trims the first frames of a fresh stream, so the first sound after the output opened
// starts on that silence and is heard from its first sample.
struct SdlDecodedSound
{
    std::vector<std::int16_t> samples; ///< the lead-in silence, then the file's samples
    TMixSound intact; ///< the file's samples alone
    TMixSound leadIn; ///< the same with the silence ahead
};

// The one sound output of the process, shared by the service and every player so that it
// closes only when the last of them is gone, whatever the order of destruction at exit.
//
// Files are decoded by SDL2_mixer on SDL's silent driver, which opens at once, so that
// start-up never waits for a sound server or for ALSA's probing of a machine without a sound
// card. The sounds are mixed by a mixer of our own, which plays through PipeWire's own
// protocol where PipeWire has a sound output, and otherwise through SDL (PulseAudio, ALSA, or
// silently). The output is opened by a thread of its own at the first play, which is started
// as soon as it is open; after RestAfter of silence the thread closes it again, so that nothing
// wakes to mix silence. While that thread opens or closes the output (m_busy) no one else
// touches SDL; every call goes through here, under one lock.
class SdlAudioDevice
{
public:
    static std::shared_ptr<SdlAudioDevice> Acquire(
        std::chrono::milliseconds restAfter, const SdlSoundIdentity &identity);

    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;
    ~SdlAudioDevice();

    /// Decodes a file for the output; null with the reason in error.
    SdlDecodedSound *Load(const std::string &fileName, std::string &error);
    void Free(SdlDecodedSound *sound);
    int TakeChannel();
    void ReleaseChannel(int channel);
    /// Starts sound on channel now, or as soon as the output has opened; never waits for it.
    void Play(int channel, SdlDecodedSound *sound);
    bool IsPlaying(int channel, const SdlDecodedSound *sound);
    std::string PlayError(int channel);
    /// Closes the output soon, off the caller's thread, fading out what still plays.
    void Rest();
    bool IsOpen();

private:
    using Clock = std::chrono::steady_clock;
    enum class Output
    {
        Closed,
        Sdl, ///< SDL2_mixer open on SDL's output, our mixer hooked into it
        PipeWire
    };

    SdlAudioDevice(std::chrono::milliseconds restAfter, const SdlSoundIdentity &identity);
    static bool OpenWith(const char *driver);
    static void MixRound(void *self, Uint8 *stream, int length);
    bool Settled() const { return !m_busy && !m_restNow; }
    bool MixerOpen() const { return m_decoding || m_output == Output::Sdl; }
    void Start(int channel, const TMixSound *sound);
    void Work();
    void OpenOutput(std::unique_lock<std::mutex> &lock);
    void CloseOutput(std::unique_lock<std::mutex> &lock, bool forGood);
    void CloseDecoder(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Output m_output = Output::Closed;
    bool m_decoding = false; ///< SDL2_mixer open on the silent driver for decoding
    bool m_busy = false;
    bool m_restNow = false;
    bool m_leaving = false;
    bool m_silentOnly = false; ///< no real output opened once: the silent driver from then on
    std::vector<std::pair<int, SdlDecodedSound *>> m_pending;
    std::map<int, std::string> m_errors;
    Clock::time_point m_quietSince = Clock::now();
    Clock::time_point m_lastLoad = Clock::now();
    const std::chrono::milliseconds m_restAfter;
    const SdlSoundIdentity m_identity;
    std::vector<int> m_freeChannels; ///< released, to be taken again
    int m_channelCount = 0; ///< channels ever taken
    TSoundMixer m_mix;
    /// Open, or at rest while m_output is Closed, to be resumed by the next sound.
    std::unique_ptr<TPipeWireOutput> m_pipewire;
    std::atomic<bool> m_raised { false }; ///< SDL's mixing thread's priority, once per opening
    std::thread m_worker;
};

namespace {

constexpr int kFrequency = 22050;
constexpr int kOutputChannels = TSoundMixer::Channels;
constexpr int kFrameBytes = kOutputChannels * int(sizeof(Sint16));
// 256 frames at 22,050 Hz mix every 11.6 ms: a click is heard about 6 ms later on average.
constexpr int kBufferFrames = 256;
// More than any game opens sounds; each is a few bytes the mixer looks at every round.
constexpr int kMaxChannels = 256;
// What a fresh stream may lose, with room to spare: PulseAudio trims under a millisecond.
constexpr int kLeadInFrames = kFrequency * 5 / 1000;
// A few milliseconds are too short to hear as a fade and long enough to be no click.
constexpr int kFadeFrames = kFrequency * 5 / 1000;
// Silence mixed after the fade before the output closes: what the server still holds of the
// stream is dropped when it closes, and must be that silence, not the end of the fade.
constexpr int kTailFrames = 4 * kBufferFrames;
// The silent driver that decoded the files closes once no file was opened for this long.
constexpr std::chrono::milliseconds kDecodingLinger(250);

// SDL raises a mixing thread of its own (nice -20, or what rtkit allows), but its PipeWire
// driver, which SDL may still fall back on, mixes on the driver's loop thread, which it leaves
// at an ordinary priority. Ours gets what SDL's own would, or what the limits allow.
void RaiseMixingThread()
{
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) != 0)
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}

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

// The name, icon and role the desktop's volume mixer shows. SDL names the program and its
// stream; PulseAudio's client library (also PipeWire's PulseAudio service) takes the icon and
// the role only from the environment, where a user's own setting wins.
void Introduce(const SdlSoundIdentity &identity)
{
    if (!identity.appName.empty())
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, identity.appName.c_str());
    if (!identity.streamName.empty())
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, identity.streamName.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
    std::string properties = "media.role='game'";
    if (!identity.iconName.empty() && identity.iconName.find('\'') == std::string::npos)
        properties += " application.icon_name='" + identity.iconName + "'";
    setenv("PULSE_PROP", properties.c_str(), 0);
}

[[noreturn]] void FailToOpen(const std::string &fileName, const std::string &what)
{
    throw ESoundOpenError("Cannot open sound file " + fileName + ": " + what);
}

} // namespace

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Acquire(
    std::chrono::milliseconds restAfter, const SdlSoundIdentity &identity)
{
    static std::weak_ptr<SdlAudioDevice> current;
    if (auto device = current.lock())
        return device;
    std::shared_ptr<SdlAudioDevice> device(new SdlAudioDevice(restAfter, identity));
    current = device;
    return device;
}

SdlAudioDevice::SdlAudioDevice(
    std::chrono::milliseconds restAfter, const SdlSoundIdentity &identity)
    : m_restAfter(restAfter)
    , m_identity(identity)
    , m_mix(kMaxChannels)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Introduce(identity);
    SilenceAlsa();
    m_worker = std::thread([this] {
        Work();
        // SDL keeps its error text per thread and frees it only for threads of its own.
        SDL_TLSCleanup();
    });
}

// The default driver may initialise and still fail to open a device (no sound card), so
// both steps count; a failed attempt leaves SDL's audio shut down for the next one.
// The override beats an SDL_AUDIODRIVER naming a driver that does not work here. The output
// takes exactly the format the files are decoded for: SDL converts when a device wants another.
bool SdlAudioDevice::OpenWith(const char *driver)
{
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        opened = Mix_OpenAudioDevice(
                     kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames, nullptr, 0)
            == 0;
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
    m_worker.join();
    // Every player is gone, so nothing plays any more.
    m_pipewire.reset();
    if (MixerOpen()) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// On SDL's mixing thread, as SDL2_mixer's music: the whole round is ours, its channels idle.
void SdlAudioDevice::MixRound(void *self, Uint8 *stream, int length)
{
    auto *device = static_cast<SdlAudioDevice *>(self);
    if (!device->m_raised.exchange(true))
        RaiseMixingThread();
    device->m_mix.Render(
        reinterpret_cast<std::int16_t *>(stream), std::size_t(length / kFrameBytes));
}

void SdlAudioDevice::Work()
{
    const auto period
        = std::min<std::chrono::milliseconds>(std::chrono::seconds(1), m_restAfter / 4);
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (m_output != Output::Closed && m_mix.AnyPlaying())
            m_quietSince = now;
        if (m_restNow) {
            // A sound asked for since then opens the output again afterwards.
            if (m_output != Output::Closed || m_pipewire)
                CloseOutput(lock, true);
            if (m_decoding)
                CloseDecoder(lock);
            m_restNow = false;
            m_changed.notify_all();
        } else if (m_leaving) {
            return;
        } else if (m_pipewire && m_pipewire->Broken()) {
            // The server went away: what played is lost, the next sound opens whatever is there.
            CloseOutput(lock, true);
        } else if (!m_pending.empty() && m_output == Output::Closed) {
            OpenOutput(lock);
        } else if (m_output != Output::Closed && now - m_quietSince >= m_restAfter) {
            CloseOutput(lock, false);
        } else if (m_decoding && now - m_lastLoad >= kDecodingLinger) {
            CloseDecoder(lock);
        } else if (m_output != Output::Closed) {
            m_changed.wait_for(lock,
                m_decoding ? std::min<Clock::duration>(period, m_lastLoad + kDecodingLinger - now)
                           : Clock::duration(period));
        } else if (m_decoding) {
            m_changed.wait_until(lock, m_lastLoad + kDecodingLinger);
        } else {
            m_changed.wait(lock);
        }
    }
}

// With the lock held; opens the output without it, then starts what was asked meanwhile.
void SdlAudioDevice::OpenOutput(std::unique_lock<std::mutex> &lock)
{
    m_busy = true;
    const bool decoding = m_decoding;
    std::unique_ptr<TPipeWireOutput> pipewire = std::move(m_pipewire);
    lock.unlock();
    // SDL plays through one driver at a time: the silent one that decoded goes first.
    if (decoding) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_mix.ClearFade();
    m_raised = false;
    const bool resumed = pipewire != nullptr;
    if (resumed)
        pipewire->Resume();
    std::string why;
    if (!pipewire && !m_silentOnly && TPipeWireOutput::Wanted())
        pipewire = TPipeWireOutput::Open(m_mix, m_identity, kFrequency, kBufferFrames, why);
    bool opened = pipewire || (!m_silentOnly && OpenWith(nullptr));
    std::string error;
    if (!opened) {
        opened = OpenWith("dummy");
        if (!opened)
            error = std::string("Cannot open the sound output: ") + SDL_GetError();
        else if (!m_silentOnly) {
            m_silentOnly = true;
            static bool told = false;
            if (!told) {
                told = true;
                std::cerr << "vovedad: no sound device found, playing silently" << std::endl;
            }
        }
    }
    if (opened && !pipewire)
        Mix_HookMusic(&SdlAudioDevice::MixRound, this);
    lock.lock();
    m_busy = false;
    m_decoding = false;
    m_pipewire = std::move(pipewire);
    m_output = !opened ? Output::Closed : m_pipewire ? Output::PipeWire : Output::Sdl;
    for (const auto &[channel, sound] : m_pending) {
        // A stream taken up again is heard from its first frame; a new one may be trimmed.
        if (opened)
            Start(channel, resumed ? &sound->intact : &sound->leadIn);
        else
            m_errors[channel] = error;
    }
    m_pending.clear();
    m_quietSince = Clock::now();
    m_changed.notify_all();
}

// With the lock held; a sound still playing fades out, and the output closes without the lock.
// A PipeWire stream closes only forGood (the game ends, the server went away); otherwise it
// rests, to be resumed by the next sound.
void SdlAudioDevice::CloseOutput(std::unique_lock<std::mutex> &lock, bool forGood)
{
    const bool broken = m_pipewire && m_pipewire->Broken();
    const bool sounding = m_output != Output::Closed && m_mix.AnyPlaying() && !broken;
    m_busy = true;
    const Output output = m_output;
    std::unique_ptr<TPipeWireOutput> pipewire = std::move(m_pipewire);
    lock.unlock();
    if (sounding) {
        m_mix.FadeOut(kFadeFrames);
        // The silent driver and a server both mix in real time; a stalled one is not waited for.
        const auto deadline = Clock::now() + std::chrono::milliseconds(500);
        while (m_mix.FadedFrames() < kFadeFrames + kTailFrames && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_mix.HaltAll();
    if (output == Output::Sdl) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (pipewire && !forGood && !broken)
        pipewire->Rest();
    else
        pipewire.reset();
    m_mix.ClearFade();
    lock.lock();
    m_busy = false;
    m_output = Output::Closed;
    m_pipewire = std::move(pipewire);
    m_changed.notify_all();
}

// With the lock held: the silent driver the files were decoded on.
void SdlAudioDevice::CloseDecoder(std::unique_lock<std::mutex> &lock)
{
    m_busy = true;
    lock.unlock();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    lock.lock();
    m_busy = false;
    m_decoding = false;
    m_changed.notify_all();
}

// With the lock held, the output open.
void SdlAudioDevice::Start(int channel, const TMixSound *sound)
{
    m_quietSince = Clock::now();
    m_mix.Start(channel, sound);
}

SdlDecodedSound *SdlAudioDevice::Load(const std::string &fileName, std::string &error)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return Settled(); });
    if (!MixerOpen()) {
        if (!OpenWith("dummy")) {
            error = SDL_GetError();
            return nullptr;
        }
        m_decoding = true;
    }
    m_lastLoad = Clock::now();
    m_changed.notify_all();
    // Opened here and not by the mixer, which leaves the file open when it cannot tell what a
    // file of a few bytes holds.
    SDL_RWops *file = SDL_RWFromFile(fileName.c_str(), "rb");
    if (!file) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Chunk *chunk = Mix_LoadWAV_RW(file, 0);
    if (!chunk)
        error = SDL_GetError();
    SDL_RWclose(file);
    if (!chunk)
        return nullptr;
    auto *sound = new SdlDecodedSound;
    const std::size_t lead = std::size_t(kLeadInFrames) * kOutputChannels;
    const std::size_t frames = chunk->alen / kFrameBytes;
    sound->samples.assign(lead + frames * kOutputChannels, 0);
    std::memcpy(sound->samples.data() + lead, chunk->abuf, frames * kFrameBytes);
    sound->intact = { sound->samples.data() + lead, frames };
    sound->leadIn = { sound->samples.data(), kLeadInFrames + frames };
    Mix_FreeChunk(chunk);
    return sound;
}

void SdlAudioDevice::Free(SdlDecodedSound *sound)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return Settled(); });
    // Its channel was halted first; a round that began before may still be reading it.
    m_mix.WaitOutOfRender();
    delete sound;
}

int SdlAudioDevice::TakeChannel()
{
    std::lock_guard lock(m_mutex);
    if (m_freeChannels.empty()) {
        if (m_channelCount == m_mix.ChannelCount())
            throw ESoundOpenError("Cannot open sound: no free mixer channel");
        return m_channelCount++;
    }
    const int channel = m_freeChannels.back();
    m_freeChannels.pop_back();
    return channel;
}

void SdlAudioDevice::ReleaseChannel(int channel)
{
    std::unique_lock lock(m_mutex);
    // A rest under way fades the sound out; it is not cut short here.
    m_changed.wait(lock, [this] { return Settled(); });
    m_mix.Halt(channel);
    std::erase_if(m_pending, [channel](const auto &p) { return p.first == channel; });
    m_errors.erase(channel);
    m_freeChannels.push_back(channel);
}

void SdlAudioDevice::Play(int channel, SdlDecodedSound *sound)
{
    {
        std::lock_guard lock(m_mutex);
        m_errors.erase(channel);
        if (m_output != Output::Closed && Settled()) {
            if (!m_mix.IsPlaying(channel, &sound->intact)
                && !m_mix.IsPlaying(channel, &sound->leadIn))
                Start(channel, &sound->intact);
            return;
        }
        if (std::find(m_pending.begin(), m_pending.end(), std::pair(channel, sound))
            != m_pending.end())
            return;
        m_pending.emplace_back(channel, sound);
    }
    m_changed.notify_all();
}

bool SdlAudioDevice::IsPlaying(int channel, const SdlDecodedSound *sound)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[pendingChannel, pendingSound] : m_pending)
        if (pendingChannel == channel && pendingSound == sound)
            return true;
    if (m_output == Output::Closed || !Settled())
        return false;
    return m_mix.IsPlaying(channel, &sound->intact) || m_mix.IsPlaying(channel, &sound->leadIn);
}

std::string SdlAudioDevice::PlayError(int channel)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_errors.find(channel);
    return found == m_errors.end() ? std::string() : found->second;
}

void SdlAudioDevice::Rest()
{
    {
        std::lock_guard lock(m_mutex);
        // A sound asked for and not started yet is not started any more.
        m_pending.clear();
        if (m_output == Output::Closed && !m_decoding && !m_pipewire)
            return;
        m_restNow = true;
    }
    m_changed.notify_all();
}

bool SdlAudioDevice::IsOpen()
{
    std::lock_guard lock(m_mutex);
    return m_output != Output::Closed;
}

SdlSoundService::SdlSoundService(std::chrono::milliseconds restAfter, SdlSoundIdentity identity)
    : m_restAfter(restAfter)
    , m_identity(std::move(identity))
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
        m_device = SdlAudioDevice::Acquire(m_restAfter, m_identity);
    std::string why;
    SdlDecodedSound *sound = m_device->Load(fileName, why);
    if (!sound)
        FailToOpen(fileName, "not a playable wave file (" + why + ")");
    if (sound->intact.frameCount == 0) {
        m_device->Free(sound);
        FailToOpen(fileName, "the file holds no sound");
    }
    int channel = -1;
    try {
        channel = m_device->TakeChannel();
    } catch (...) {
        m_device->Free(sound);
        throw;
    }
    return std::unique_ptr<ISoundPlayer>(new SdlSoundPlayer(m_device, fileName, sound, channel));
}

SdlSoundPlayer::SdlSoundPlayer(std::shared_ptr<SdlAudioDevice> device, std::string fileName,
    SdlDecodedSound *sound, int channel)
    : m_device(std::move(device))
    , m_fileName(std::move(fileName))
    , m_sound(sound)
    , m_channel(channel)
{ }

SdlSoundPlayer::~SdlSoundPlayer()
{
    // Halt before freeing: the mixing thread must not read freed samples.
    m_device->ReleaseChannel(m_channel);
    m_device->Free(m_sound);
}

void SdlSoundPlayer::Play()
{
    if (IsPlaying())
        return;
    m_device->Play(m_channel, m_sound);
    ++m_startCount;
}

bool SdlSoundPlayer::IsPlaying() const
{
    return m_device->IsPlaying(m_channel, m_sound);
}

std::string SdlSoundPlayer::PlayError() const
{
    return m_device->PlayError(m_channel);
}

const std::string &SdlSoundPlayer::FileName() const
{
    return m_fileName;
}
