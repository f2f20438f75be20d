// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the game and the baselines by bench_table: reports, as lines on the file
// descriptor in BENCH_REPORT_FD, when the first frame goes to the X server and how long each
// sound takes from the play call to the first non-silent samples handed to the device.
//
//   frame <ns>            CLOCK_MONOTONIC of the first image request (with BENCH_EXIT_AT_FRAME
//                         set, the program then ends at once: for profiling start-up alone)
//   play <ns> <latency>   a play call at <ns>, its first non-silent samples <latency> ns later;
//                         a play that opened the device counts from the opening. A program
//                         that mixes its sounds itself calls nothing at play: its play is the
//                         mouse release that started a sound (see MarkRelease)
//   close <ns>            how long closing the audio device took
//   late <ns> <gap>       a mixing round <ns> after the device opened came <gap> after the last
//   rounds <n> <late>     mixing rounds while it was open, and how many came more than two
//                         periods after the one before: a device holding two periods would
//                         have run dry
// The device is SDL2_mixer's, whose rounds are seen in its post-mix, or a PipeWire stream that
// the program itself connected, whose rounds are the buffers it queues.
//   handler <ns> <took>   a mouse press or release at <ns> took <took> ns to handle, all that
//                         the program did for it included
//   peak <kB>             at exit, the program's own peak resident size (VmHWM): what the
//                         kernel reports for a child also counts its parent's size before exec

#include <QEvent>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <pipewire/pipewire.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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
// The start of the latest opening of a device, whether or not a play used it.
std::atomic<std::int64_t> lastOpening { 0 };
// Set by the first Mix_PlayChannelTimed: the program plays through SDL2_mixer's channels.
std::atomic<bool> mixerPlays { false };
// Rounds handed to any device since the program started, never reset.
std::atomic<long long> allRounds { 0 };

// One device's mixing rounds.
struct Rounds
{
    std::atomic<bool> open { false };
    std::atomic<bool> sounding { false }; ///< its last round held sound
    std::atomic<std::int64_t> openedAt { 0 };
    std::atomic<std::int64_t> last { 0 };
    std::atomic<std::int64_t> period { 0 };
    std::atomic<long long> count { 0 };
    std::atomic<long long> late { 0 };

    void Open(std::int64_t periodNs)
    {
        last.store(0);
        openedAt.store(Now());
        count.store(0);
        late.store(0);
        sounding.store(false);
        period.store(periodNs);
        open.store(true);
    }

    void Close(std::int64_t took)
    {
        open.store(false);
        sounding.store(false);
        Report("close %lld\n", took);
        Report("rounds %lld %lld\n", count.load(), late.load());
    }

    // On the mixing thread, once a round, on the samples handed to the device.
    void Round(const std::uint8_t *samples, std::size_t bytes)
    {
        const std::int64_t now = Now();
        const std::int64_t previous = last.exchange(now);
        ++count;
        ++allRounds;
        if (previous && now - previous > 2 * period.load()) {
            ++late;
            Report("late %lld %lld\n", now - openedAt.load(), now - previous);
        }
        const std::int64_t played = pendingPlay.load();
        // A program playing through the mixer's channels needs no more than its pending play.
        if (!played && mixerPlays.load())
            return;
        bool sound = false;
        for (std::size_t i = 0; i < bytes && !sound; ++i)
            sound = samples[i] != 0;
        sounding.store(sound);
        if (!sound || !played)
            return;
        std::int64_t expected = played;
        if (pendingPlay.compare_exchange_strong(expected, 0))
            Report("play %lld %lld\n", played, now - played);
    }
};

Rounds sdlRounds; ///< SDL2_mixer's device
Rounds pipewireRounds; ///< the program's own PipeWire stream
std::atomic<pw_stream *> ownStream { nullptr };

// Runs on the audio thread after every mixing round, on the buffer handed to the device.
void PostMix(void *, Uint8 *stream, int len)
{
    sdlRounds.Round(stream, std::size_t(len > 0 ? len : 0));
}

void Opened(int result, int frequency, int chunksize)
{
    if (result != 0)
        return;
    sdlRounds.Open(std::int64_t(chunksize) * 1000000000 / frequency);
    // Looked up, not linked, so the hook also loads into a program without the mixer.
    using SetPostMix = void (*)(void (*)(void *, Uint8 *, int), void *);
    if (auto set = reinterpret_cast<SetPostMix>(dlsym(RTLD_DEFAULT, "Mix_SetPostMix")))
        set(&PostMix, nullptr);
}

void Opening()
{
    const std::int64_t now = Now();
    openStart.store(now);
    lastOpening.store(now);
}

// A program that mixes its sounds itself (the game) calls nothing when it plays one: it starts
// it in a button's click handler, on the mouse release. The start of that release's handling is
// the play's time, so the handler's work ahead of the play is counted too: the figure may be a
// little longer than the play's, never shorter. A release that plays nothing must not leave its
// mark for the next sound, and a sound must never be measured from a release after its own:
//  - a release while a device sounds is not marked: its samples, if any, could not be told from
//    what already plays (bench_table clicks the new-problem button while the cue still plays);
//  - an earlier mark still pending is kept, unless it played nothing: no device began to open
//    since it (a play opens the device at once when none is open), and either none is open or
//    three rounds have been handed since its handler returned, all silent (a play on an open
//    device is mixed into the next round). bench_table waits for a click's play line, or
//    500 ms, before the next click.
// An opening before the release is not counted, unlike for Mix_PlayChannelTimed: this program
// opens its device for the play, after the release, so that wait is already in the figure, and
// a device opened before the release (the decoding driver at start-up, an earlier play's) did
// not wait for this play.
struct Mark
{
    std::int64_t at = 0;
    long long roundsAtEnd = 0;
};
Mark mark; // the main thread's alone

bool Sounding()
{
    return (sdlRounds.open.load() && sdlRounds.sounding.load())
        || (pipewireRounds.open.load() && pipewireRounds.sounding.load());
}

bool PlayedNothing(const Mark &m)
{
    if (lastOpening.load() >= m.at)
        return false;
    const bool anyOpen = sdlRounds.open.load() || pipewireRounds.open.load();
    return !anyOpen || allRounds.load() - m.roundsAtEnd >= 3;
}

// Before the release's handling: whether it is marked as a play.
bool MarkRelease(std::int64_t start)
{
    if (mixerPlays.load() || Sounding())
        return false;
    std::int64_t pending = pendingPlay.load();
    if (pending && !(pending == mark.at && PlayedNothing(mark)))
        return false;
    if (!pendingPlay.compare_exchange_strong(pending, start))
        return false;
    mark.at = start;
    mark.roundsAtEnd = allRounds.load();
    return true;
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
    const bool marked = event->type() == QEvent::MouseButtonRelease && MarkRelease(start);
    const bool result = real(receiver, event);
    if (marked)
        mark.roundsAtEnd = allRounds.load();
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
    Opening();
    const int result = real(frequency, format, channels, chunksize);
    Opened(result, frequency, chunksize);
    return result;
}

int Mix_OpenAudioDevice(int frequency, Uint16 format, int channels, int chunksize,
    const char *device, int allowed_changes)
{
    static const auto real
        = Real<decltype(&Mix_OpenAudioDevice)>("Mix_OpenAudioDevice", "libSDL2_mixer-2.0.so.0");
    Opening();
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
    sdlRounds.Close(Now() - start);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks)
{
    static const auto real
        = Real<decltype(&Mix_PlayChannelTimed)>("Mix_PlayChannelTimed", "libSDL2_mixer-2.0.so.0");
    mixerPlays.store(true);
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

// PipeWire, for a program linked with libpipewire that calls it itself (the game); SDL's pipewire
// driver opens the library privately and calls it through pointers of its own, never through
// these. Only the stream the program connected is counted: a stream that libpipewire destroys
// inside is none of ours.

// The first call of every opening of a program's own output that can be seen from here, as it
// makes the thread the stream's events run on; the socket check and pw_init before it take
// microseconds.
pw_thread_loop *pw_thread_loop_new(const char *name, const spa_dict *props)
{
    static const auto real
        = Real<decltype(&pw_thread_loop_new)>("pw_thread_loop_new", "libpipewire-0.3.so.0");
    Opening();
    return real(name, props);
}

// The period is the one the stream asked for in node.latency ("256/22050"), as SDL2_mixer's
// chunk size and rate are for its device: the graph runs at the shortest period its nodes ask.
int pw_stream_connect(pw_stream *stream, enum pw_direction direction, uint32_t target_id,
    enum pw_stream_flags flags, const spa_pod **params, uint32_t n_params)
{
    static const auto real
        = Real<decltype(&pw_stream_connect)>("pw_stream_connect", "libpipewire-0.3.so.0");
    static const auto properties = Real<decltype(&pw_stream_get_properties)>(
        "pw_stream_get_properties", "libpipewire-0.3.so.0");
    long long frames = 0, rate = 0;
    if (const pw_properties *p = properties(stream))
        if (const char *latency = spa_dict_lookup(&p->dict, PW_KEY_NODE_LATENCY))
            if (std::sscanf(latency, "%lld/%lld", &frames, &rate) != 2 || frames <= 0 || rate <= 0)
                frames = rate = 0;
    // Without a period asked for, no round counts as late.
    pipewireRounds.Open(rate ? frames * 1000000000 / rate : INT64_MAX / 4);
    ownStream.store(stream);
    const int result = real(stream, direction, target_id, flags, params, n_params);
    if (result < 0) {
        ownStream.store(nullptr);
        pipewireRounds.open.store(false);
    }
    return result;
}

// On the stream's data thread, once a round: the samples just mixed, handed to the server.
int pw_stream_queue_buffer(pw_stream *stream, pw_buffer *buffer)
{
    static const auto real
        = Real<decltype(&pw_stream_queue_buffer)>("pw_stream_queue_buffer", "libpipewire-0.3.so.0");
    if (stream && stream == ownStream.load() && buffer && buffer->buffer
        && buffer->buffer->n_datas > 0) {
        const spa_data &d = buffer->buffer->datas[0];
        std::size_t offset = 0, size = 0;
        if (d.data && d.chunk && d.maxsize > 0) {
            offset = std::min<std::size_t>(d.chunk->offset % d.maxsize, d.maxsize);
            size = std::min<std::size_t>(d.chunk->size, d.maxsize - offset);
        }
        pipewireRounds.Round(static_cast<const std::uint8_t *>(d.data) + offset, size);
    }
    return real(stream, buffer);
}

// A quiet stream rests, out of the server's processing, and resumes for the next sound: the
// resumption is the opening a play waits for, and the rest no late round.
int pw_stream_set_active(pw_stream *stream, bool active)
{
    static const auto real
        = Real<decltype(&pw_stream_set_active)>("pw_stream_set_active", "libpipewire-0.3.so.0");
    if (!stream || stream != ownStream.load())
        return real(stream, active);
    if (active) {
        Opening();
        pipewireRounds.last.store(0);
        pipewireRounds.open.store(true);
    }
    const int result = real(stream, active);
    if (!active) {
        pipewireRounds.open.store(false);
        pipewireRounds.sounding.store(false);
    }
    return result;
}

void pw_stream_destroy(pw_stream *stream)
{
    static const auto real
        = Real<decltype(&pw_stream_destroy)>("pw_stream_destroy", "libpipewire-0.3.so.0");
    pw_stream *own = stream;
    if (!stream || !ownStream.compare_exchange_strong(own, nullptr)) {
        real(stream);
        return;
    }
    const std::int64_t start = Now();
    real(stream);
    pipewireRounds.Close(Now() - start);
}

} // extern "C"
