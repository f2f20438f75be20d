// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the game and the baselines by bench_table: reports, as lines on the file
// descriptor in BENCH_REPORT_FD, when the first frame goes to the X server and how long each
// sound takes from the play call to the first non-silent samples handed to the device.
//
//   frame <ns>            CLOCK_MONOTONIC of the first image request (with BENCH_EXIT_AT_FRAME
//                         set, the program then ends at once: for profiling start-up alone)
//   play <ns> <latency>   a play call at <ns>, its first non-silent samples <latency> ns later;
//                         a play that opened the device counts from the opening
//   close <ns>            how long closing the audio device took
//   late <ns> <gap>       a mixing round <ns> after the device opened came <gap> after the last
//   rounds <n> <late>     mixing rounds while it was open, and how many came more than two
//                         periods after the one before: a device holding two periods would
//                         have run dry
//   handler <ns> <took>   a mouse press or release at <ns> took <took> ns to handle, all that
//                         the program did for it included
//   peak <kB>             at exit, the program's own peak resident size (VmHWM): what the
//                         kernel reports for a child also counts its parent's size before exec

#include <QEvent>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::int64_t Now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int ReportFd()
{
    static const int fd = [] {
        const char *value = std::getenv("BENCH_REPORT_FD");
        return value ? std::atoi(value) : -1;
    }();
    return fd;
}

void Report(const char *format, long long a, long long b = 0)
{
    if (ReportFd() < 0)
        return;
    char line[96];
    const int n = std::snprintf(line, sizeof line, format, a, b);
    if (n > 0 && write(ReportFd(), line, std::size_t(n)) < 0)
        return;
}

std::atomic<bool> framed { false };

void Framed()
{
    if (framed.exchange(true))
        return;
    Report("frame %lld\n", Now());
    // For profiling start-up alone.
    if (std::getenv("BENCH_EXIT_AT_FRAME"))
        _exit(0);
}

// The library's own function. A library that came with a plugin loaded privately is not in
// the global scope that RTLD_NEXT searches, so it is asked by name.
template <typename F> F Real(const char *name, const char *library)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        if (void *handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD))
            f = dlsym(handle, name);
    }
    if (!f)
        std::abort();
    return reinterpret_cast<F>(f);
}

std::atomic<std::int64_t> pendingPlay { 0 };
std::atomic<std::int64_t> openStart { 0 };
std::atomic<std::int64_t> openedAt { 0 };
std::atomic<std::int64_t> lastRound { 0 };
std::atomic<std::int64_t> period { 0 };
std::atomic<long long> rounds { 0 };
std::atomic<long long> lateRounds { 0 };

// Runs on the audio thread after every mixing round, on the buffer handed to the device.
void PostMix(void *, Uint8 *stream, int len)
{
    const std::int64_t now = Now();
    const std::int64_t last = lastRound.exchange(now);
    ++rounds;
    if (last && now - last > 2 * period.load()) {
        ++lateRounds;
        Report("late %lld %lld\n", now - openedAt.load(), now - last);
    }
    const std::int64_t played = pendingPlay.load();
    if (!played)
        return;
    for (int i = 0; i < len; ++i) {
        if (stream[i] != 0) {
            if (pendingPlay.exchange(0) == played)
                Report("play %lld %lld\n", played, now - played);
            return;
        }
    }
}

void Opened(int result, int frequency, int chunksize)
{
    if (result != 0)
        return;
    lastRound.store(0);
    openedAt.store(Now());
    rounds.store(0);
    lateRounds.store(0);
    period.store(std::int64_t(chunksize) * 1000000000 / frequency);
    // Looked up, not linked, so the hook also loads into a program without the mixer.
    using SetPostMix = void (*)(void (*)(void *, Uint8 *, int), void *);
    if (auto set = reinterpret_cast<SetPostMix>(dlsym(RTLD_DEFAULT, "Mix_SetPostMix")))
        set(&PostMix, nullptr);
}

// Runs at exit, after main has returned: nothing but exit is left to raise the peak.
__attribute__((destructor)) void ReportPeak()
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char status[4096];
    const ssize_t n = read(fd, status, sizeof status - 1);
    close(fd);
    if (n <= 0)
        return;
    status[n] = 0;
    if (const char *line = std::strstr(status, "VmHWM:"))
        Report("peak %lld\n", std::atoll(line + 6));
}

thread_local int handling = 0;

} // namespace

extern "C" {

// QCoreApplication::sendSpontaneousEvent, through which Qt's GUI library hands the window
// system's events to a window: the time spent on a mouse press or release, from its delivery
// to the handler's return. (Calls within Qt's core library are bound inside it.)
bool _ZN16QCoreApplication20sendSpontaneousEventEP7QObjectP6QEvent(QObject *receiver, QEvent *event)
{
    using Send = bool (*)(QObject *, QEvent *);
    static const auto real = Real<Send>(
        "_ZN16QCoreApplication20sendSpontaneousEventEP7QObjectP6QEvent", "libQt6Core.so.6");
    const bool mouse
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (!mouse || handling > 0)
        return real(receiver, event);
    ++handling;
    const std::int64_t start = Now();
    const bool result = real(receiver, event);
    Report("handler %lld %lld\n", start, Now() - start);
    --handling;
    return result;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t *c, uint8_t format, xcb_drawable_t drawable,
    xcb_gcontext_t gc, uint16_t width, uint16_t height, int16_t dst_x, int16_t dst_y,
    uint8_t left_pad, uint8_t depth, uint32_t data_len, const uint8_t *data)
{
    static const auto real = Real<decltype(&xcb_put_image)>("xcb_put_image", "libxcb.so.1");
    Framed();
    return real(
        c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
}

// From xcb/shm.h, left out so the hook builds without that header.
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *c, xcb_drawable_t drawable, xcb_gcontext_t gc,
    uint16_t total_width, uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
    uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
    uint8_t send_event, uint32_t shmseg, uint32_t offset)
{
    static const auto real
        = Real<decltype(&xcb_shm_put_image)>("xcb_shm_put_image", "libxcb-shm.so.0");
    Framed();
    return real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height,
        dst_x, dst_y, depth, format, send_event, shmseg, offset);
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t *c, xcb_drawable_t src_drawable,
    xcb_drawable_t dst_drawable, xcb_gcontext_t gc, int16_t src_x, int16_t src_y, int16_t dst_x,
    int16_t dst_y, uint16_t width, uint16_t height)
{
    static const auto real = Real<decltype(&xcb_copy_area)>("xcb_copy_area", "libxcb.so.1");
    Framed();
    return real(c, src_drawable, dst_drawable, gc, src_x, src_y, dst_x, dst_y, width, height);
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    static const auto real
        = Real<decltype(&Mix_OpenAudio)>("Mix_OpenAudio", "libSDL2_mixer-2.0.so.0");
    openStart.store(Now());
    const int result = real(frequency, format, channels, chunksize);
    Opened(result, frequency, chunksize);
    return result;
}

int Mix_OpenAudioDevice(int frequency, Uint16 format, int channels, int chunksize,
    const char *device, int allowed_changes)
{
    static const auto real
        = Real<decltype(&Mix_OpenAudioDevice)>("Mix_OpenAudioDevice", "libSDL2_mixer-2.0.so.0");
    openStart.store(Now());
    const int result = real(frequency, format, channels, chunksize, device, allowed_changes);
    Opened(result, frequency, chunksize);
    return result;
}

void Mix_CloseAudio(void)
{
    static const auto real
        = Real<decltype(&Mix_CloseAudio)>("Mix_CloseAudio", "libSDL2_mixer-2.0.so.0");
    const std::int64_t start = Now();
    real();
    Report("close %lld\n", Now() - start);
    Report("rounds %lld %lld\n", rounds.load(), lateRounds.load());
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks)
{
    static const auto real
        = Real<decltype(&Mix_PlayChannelTimed)>("Mix_PlayChannelTimed", "libSDL2_mixer-2.0.so.0");
    std::int64_t start = Now();
    // A device opened for this sound a moment ago: the wait counts from the opening.
    const std::int64_t opened = openStart.exchange(0);
    if (opened && start - opened < 1000000000)
        start = opened;
    const int result = real(channel, chunk, loops, ticks);
    if (result >= 0)
        pendingPlay.store(start);
    return result;
}

int Mix_PlayChannel(int channel, Mix_Chunk *chunk, int loops)
{
    return Mix_PlayChannelTimed(channel, chunk, loops, -1);
}

} // extern "C"
